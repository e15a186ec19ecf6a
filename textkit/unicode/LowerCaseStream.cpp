#include "textkit/unicode/LowerCaseStream.h"

#include <unicode/uloc.h>
#include <unicode/utf8.h>

#include "textkit/unicode/internal/LowerCut.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerRoute.h"

namespace textkit {

namespace {

using internal::IsCaseIgnorable;
using internal::IsLowerCut;
using internal::LowerStandIn;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The length of the UTF-8 sequence at s[i]: its length when it is whole and well-formed, 0
// when it is ill-formed, kNone when it is the well-formed start of a sequence that s[i, n)
// cuts short.
std::size_t SequenceAt(const unsigned char* s, std::size_t i, std::size_t n) {
    const unsigned b0 = s[i];
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;  // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= n) return kNone;
        const unsigned b = s[i + k];
        if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    }
    return len;
}

std::uint32_t CodePointAt(std::string_view text, std::size_t i) {
    UChar32 c = 0;
    U8_NEXT_UNSAFE(text.data(), i, c);
    return static_cast<std::uint32_t>(c);
}

std::size_t PreviousBoundary(std::string_view text, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

// The start of the last code point in text[from, end) that is not case-ignorable, or kNone.
std::size_t LastSolid(std::string_view text, std::size_t from, std::size_t end) {
    for (std::size_t i = end; i > from;) {
        i = PreviousBoundary(text, i);
        if (!IsCaseIgnorable(CodePointAt(text, i))) return i;
    }
    return kNone;
}

// The largest code point boundary c <= at where IsLowerCut holds (0 when there is none).
std::size_t CutAtOrBefore(std::string_view text, std::size_t at, internal::LocaleRules rules) {
    for (std::size_t c = at; c > 0; c = PreviousBoundary(text, c)) {
        if (IsLowerCut(CodePointAt(text, c), rules)) return c;
    }
    return 0;
}

}  // namespace

LowerCaseStream::LowerCaseStream(const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    locale_ = id != nullptr ? id : "";
}

// Writes the lower-case form of pending_[0, cut) and drops it. The first code point from
// `cut` on that is not case-ignorable lies before context_end.
void LowerCaseStream::Emit(std::size_t cut, std::size_t context_end, std::string* out) {
    const std::string_view pending(pending_);
    char16_t after = u' ';
    for (std::size_t i = cut; i < context_end;) {
        const std::uint32_t cp = CodePointAt(pending, i);
        if (!IsCaseIgnorable(cp)) {
            after = LowerStandIn(cp);
            break;
        }
        i += static_cast<std::size_t>(U8_LENGTH(cp));
    }
    // The piece between its stand-in letters maps as it does in place (see LowerCut.h); both
    // letters are ASCII and map to themselves.
    std::string piece;
    piece.reserve(cut + 2);
    piece += static_cast<char>(before_);
    piece.append(pending_, 0, cut);
    piece += static_cast<char>(after);
    const std::string lower =
        internal::LowerWith(internal::ActiveLowerKernel(), piece, locale_.c_str());
    if (lower.size() >= 2 && lower.front() == piece.front() && lower.back() == piece.back()) {
        out->append(lower, 1, lower.size() - 2);
    } else {
        out->append(pending_, 0, cut);  // ICU failed: as u_tolower, the text unchanged
    }
    const std::size_t solid = LastSolid(pending, 0, cut);
    if (solid != kNone) before_ = LowerStandIn(CodePointAt(pending, solid));
    pending_.erase(0, cut);
    checked_ -= cut;
    solid_ = solid_ != kNone && solid_ >= cut ? solid_ - cut : kNone;
    written_ += cut;
}

// The text is ill-formed from pending_[at] on: lower-cases up to the last place before it
// where the stream could cut, copies the rest unchanged, and fails.
void LowerCaseStream::Fail(std::size_t at, std::string* out) {
    const std::string_view pending(pending_);
    const std::size_t solid = LastSolid(pending, 0, at);
    if (solid != kNone) {
        const std::size_t cut =
            CutAtOrBefore(pending, solid, internal::LocaleLowerRules(locale_.c_str()));
        if (cut > 0) Emit(cut, at, out);
        at -= cut;
    }
    failed_ = true;
    fault_ = written_ + at;
    out->append(pending_);
    written_ += pending_.size();
    pending_.clear();
    checked_ = 0;
    solid_ = kNone;
}

void LowerCaseStream::StartIfFinished() {
    if (!finished_) return;
    finished_ = false;
    failed_ = false;
    fault_ = 0;
}

// Moves checked_ over the whole, well-formed code points that follow it, and solid_ to the
// last of them that is not case-ignorable. Stops at the end, in front of a sequence that the
// end cuts short, or at an ill-formed one (failed_ is then still false: the caller decides).
void LowerCaseStream::Check() {
    const auto* s = reinterpret_cast<const unsigned char*>(pending_.data());
    const std::size_t n = pending_.size();
    const std::size_t from = checked_;
    // Most of the text in one pass: everything before the last sequence's lead byte.
    std::size_t tail = n;
    for (std::size_t k = 0; k < 3 && tail > from && (s[tail - 1] & 0xC0) == 0x80; ++k) --tail;
    if (tail > from && s[tail - 1] >= 0xC0) --tail;
    if (tail > from &&
        internal::IsWellFormedUtf8(std::string_view(pending_).substr(from, tail - from))) {
        checked_ = tail;
    }
    while (checked_ < n) {
        const std::size_t len = SequenceAt(s, checked_, n);
        if (len == kNone || len == 0) break;
        checked_ += len;
    }
    const std::size_t solid = LastSolid(pending_, from, checked_);
    if (solid != kNone) solid_ = solid;
}

bool LowerCaseStream::Update(std::string_view piece, std::string* out) {
    StartIfFinished();
    pending_.append(piece.data(), piece.size());  // first, as `piece` may view *out
    if (failed_) {
        out->append(pending_);
        written_ += pending_.size();
        pending_.clear();
        return false;
    }
    Check();
    if (checked_ < pending_.size() &&
        SequenceAt(reinterpret_cast<const unsigned char*>(pending_.data()), checked_,
                   pending_.size()) == 0) {
        Fail(checked_, out);
        return false;
    }
    // Write up to the last cut in front of a code point that is not case-ignorable: the
    // context of the text before the cut is then known.
    if (solid_ != kNone && solid_ > 0) {
        const std::size_t cut =
            CutAtOrBefore(pending_, solid_, internal::LocaleLowerRules(locale_.c_str()));
        if (cut > 0) Emit(cut, checked_, out);
    }
    return true;
}

bool LowerCaseStream::Finish(std::string* out) {
    StartIfFinished();
    bool ok = !failed_;
    if (ok && checked_ < pending_.size()) {
        Fail(checked_, out);  // a sequence cut short by the end of the text
        ok = false;
    }
    if (ok && !pending_.empty()) Emit(pending_.size(), pending_.size(), out);
    pending_.clear();
    checked_ = 0;
    solid_ = kNone;
    written_ = 0;
    before_ = u' ';
    finished_ = true;
    return ok;
}

}  // namespace textkit
