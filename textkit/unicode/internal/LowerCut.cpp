#include "textkit/unicode/internal/LowerCut.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace textkit::internal {

namespace {

thread_local std::uint64_t cut_work = 0;

// The code point that starts at text[i]. REQUIRES: well-formed text, i < text.size().
std::uint32_t CodePointAt(std::string_view text, std::size_t i) {
    UChar32 c = 0;
    U8_NEXT_UNSAFE(text.data(), i, c);
    return static_cast<std::uint32_t>(c);
}

// The start of the code point that ends at text[end - 1]. REQUIRES: 0 < end.
std::size_t PreviousBoundary(std::string_view text, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

// The first code point in text[from, size) for which `stop` holds: its offset (size: none).
template <typename Stop>
std::size_t WalkForward(std::string_view text, std::size_t from, Stop stop) {
    std::size_t i = from, seen = 0;
    while (i < text.size()) {
        const std::uint32_t cp = CodePointAt(text, i);
        ++seen;
        if (stop(cp)) break;
        i += static_cast<std::size_t>(U8_LENGTH(cp));
    }
    AddLowerCutWork(seen);
    return i;
}

// The last code point in text[from, end) for which `stop` holds: its offset (end: none).
template <typename Stop>
std::size_t WalkBackward(std::string_view text, std::size_t from, std::size_t end, Stop stop) {
    std::size_t seen = 0, found = end;
    for (std::size_t i = end; i > from;) {
        i = PreviousBoundary(text, i);
        ++seen;
        if (stop(CodePointAt(text, i))) {
            found = i;
            break;
        }
    }
    AddLowerCutWork(seen);
    return found;
}

bool NotCaseIgnorable(std::uint32_t cp) { return !IsCaseIgnorable(cp); }

constexpr char16_t kDotAbove = u'\u0307';
constexpr char16_t kAcute = u'\u0301';  // combining class 230, mapped to itself everywhere
// U+1D165 MUSICAL SYMBOL COMBINING STEM: combining class 216, neither cased nor
// case-ignorable; mapped to itself everywhere.
constexpr char16_t kStem[] = u"\U0001D165";

}  // namespace

std::uint64_t LowerCutWork() { return cut_work; }
void AddLowerCutWork(std::uint64_t code_points) { cut_work += code_points; }

char16_t LowerStandIn(std::uint32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED) ? u'a' : u' ';
}

bool IsCaseIgnorable(std::uint32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASE_IGNORABLE) != 0;
}

bool EndsMarkWalk(std::uint32_t cp) {
    const std::uint8_t ccc = u_getCombiningClass(static_cast<UChar32>(cp));
    return ccc == 0 || ccc == 230;
}

LowerCutSides LowerCutFinder::At(std::size_t cut) {
    LowerCutSides sides = sides_;  // what the walks backwards find when they reach last_
    const std::size_t solid = WalkBackward(text_, last_, cut, NotCaseIgnorable);
    if (solid < cut) sides.sigma_before = LowerStandIn(CodePointAt(text_, solid));
    const std::size_t mark = WalkBackward(text_, last_, cut, EndsMarkWalk);
    if (mark < cut) sides.i_before = CodePointAt(text_, mark) == 'I';
    // A walk forwards from the last cut crossed [last_, decided) without stopping: one from
    // `cut` inside that stretch ends where it did.
    if (!walked_ || cut > sigma_decided_) {
        sigma_decided_ = WalkForward(text_, cut, NotCaseIgnorable);
        sides.sigma_after =
            sigma_decided_ < text_.size() ? LowerStandIn(CodePointAt(text_, sigma_decided_)) : u' ';
    }
    if (!walked_ || cut > mark_decided_) {
        mark_decided_ = WalkForward(text_, cut, EndsMarkWalk);
        sides.mark_after = mark_decided_ < text_.size() ? CodePointAt(text_, mark_decided_) : 0;
    }
    walked_ = true;
    last_ = cut;
    sides_ = sides;
    return sides;
}

LowerFrame::LowerFrame(const LowerCutSides& begin, const LowerCutSides& end, LocaleRules rules) {
    // Before: a stand-in for final sigma; under the Turkic rules, when a dot above at the
    // piece's start would find "I" behind it, an "I" (cased, as the letter final sigma would
    // find), or "I" and a stem (not case-ignorable, not cased) when final sigma finds an
    // uncased letter first.
    if (rules == LocaleRules::kTurkic && begin.i_before) {
        before.assign(1, u'I');
        if (begin.sigma_before != u'a') before.append(kStem, 2);
    } else {
        before = std::u16string(1, begin.sigma_before);
    }
    // After: the code point the marks' walks end at, when the rules care about it, then the
    // stand-in for final sigma (the marks used are case-ignorable, so final sigma looks past
    // them as it would past the text's).
    const std::u16string sigma(1, end.sigma_after);
    if (rules == LocaleRules::kTurkic && end.mark_after == kDotAbove) {
        after = kDotAbove + sigma;
        // ICU drops the dot when "I" comes before it, which the frame before and the piece
        // reproduce exactly when the text in place has it.
        after_lower_ = end.i_before ? sigma : after;
    } else if (rules == LocaleRules::kLithuanian && end.mark_after != 0 &&
               u_getCombiningClass(static_cast<UChar32>(end.mark_after)) == 230) {
        after = kAcute + sigma;
        after_lower_ = after;
    } else {
        after = sigma;
        after_lower_ = sigma;
    }
}

bool LowerFrame::Strip(std::u16string_view lower, std::size_t* from, std::size_t* to) const {
    if (lower.size() < before.size() + after_lower_.size()) return false;
    // "I" becomes "i" or dotless "ı" by what follows it; everything else maps to itself.
    if (before[0] == u'I') {
        if (lower[0] != u'i' && lower[0] != u'\u0131') return false;
        if (lower.substr(1, before.size() - 1) != std::u16string_view(before).substr(1)) {
            return false;
        }
    } else if (lower.substr(0, before.size()) != before) {
        return false;
    }
    if (lower.substr(lower.size() - after_lower_.size()) != after_lower_) return false;
    *from = before.size();
    *to = lower.size() - after_lower_.size();
    return true;
}

}  // namespace textkit::internal
