#include "textkit/unicode/LowerCaseStream.h"

#include <unicode/uloc.h>
#include <unicode/utf8.h>

#include "textkit/unicode/internal/LowerCut.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerRoute.h"

namespace textkit {

namespace {

using internal::EndsMarkWalk;
using internal::IsCaseIgnorable;
using internal::LocaleRules;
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

// The start of the last code point in text[from, end) for which `is` holds, or kNone.
template <typename Is>
std::size_t LastWhere(std::string_view text, std::size_t from, std::size_t end, Is is) {
    std::size_t seen = 0, found = kNone;
    for (std::size_t i = end; i > from;) {
        i = PreviousBoundary(text, i);
        ++seen;
        if (is(CodePointAt(text, i))) {
            found = i;
            break;
        }
    }
    internal::AddLowerCutWork(seen);
    return found;
}

bool NotCaseIgnorable(std::uint32_t cp) { return !IsCaseIgnorable(cp); }

constexpr std::uint32_t kCapitalSigma = 0x03A3;

// True when `cp`, the last code point of the text so far for which EndsMarkWalk holds, waits
// for what follows the marks after it under `rules`: "I" under the Turkic rules (a dot above
// may follow), "I", "J" and "I" with ogonek under the Lithuanian ones (an accent above may).
bool MarksDecide(std::uint32_t cp, LocaleRules rules) {
    switch (rules) {
        case LocaleRules::kRoot:
            return false;
        case LocaleRules::kTurkic:
            return cp == 'I';
        case LocaleRules::kLithuanian:
        case LocaleRules::kOwn:  // no locale of ICU's: both rules' letters
            return cp == 'I' || cp == 'J' || cp == 0x012E;
    }
    return true;
}

}  // namespace

LowerCaseStream::LowerCaseStream(const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    locale_ = id != nullptr ? id : "";
    rules_ = static_cast<std::uint8_t>(internal::LocaleLowerRules(locale_.c_str()));
}

// The end of the text whose lower-case form is decided by pending_[0, end): all of it, unless
// a letter in it waits for what comes after the end (a capital sigma followed only by
// case-ignorable code points, a letter whose rule looks over the marks after it); then up to
// that letter.
std::size_t LowerCaseStream::DecidedEnd(std::size_t end) const {
    const std::string_view pending(pending_);
    std::size_t cut = end;
    if (solid_ != kNone && solid_ < cut && CodePointAt(pending, solid_) == kCapitalSigma) {
        cut = solid_;
    }
    if (starter_ != kNone && starter_ < cut &&
        MarksDecide(CodePointAt(pending, starter_), static_cast<LocaleRules>(rules_))) {
        cut = starter_;
    }
    return cut;
}

// Writes the lower-case form of pending_[0, cut) and drops it. No rule looks across `cut`
// from before it except towards the code point at `cut` itself (when it is there).
void LowerCaseStream::Emit(std::size_t cut, std::string* out) {
    const std::string_view pending(pending_);
    const char16_t after = cut < checked_ ? LowerStandIn(CodePointAt(pending, cut)) : u' ';
    // The piece between its stand-in letters maps as it does in place (see LowerCut.h): the
    // one before stands for the last code point before the piece that is not case-ignorable
    // (a dot above at its start cannot find an "I" behind it: the stream never cuts after
    // one that waits for the marks after it); both letters are ASCII and map to themselves.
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
    const std::size_t solid =
        solid_ != kNone && solid_ < cut ? solid_ : LastWhere(pending, 0, cut, NotCaseIgnorable);
    if (solid != kNone) before_ = LowerStandIn(CodePointAt(pending, solid));
    pending_.erase(0, cut);
    checked_ -= cut;
    solid_ = solid_ != kNone && solid_ >= cut ? solid_ - cut : kNone;
    starter_ = starter_ != kNone && starter_ >= cut ? starter_ - cut : kNone;
    written_ += cut;
}

// The text is ill-formed from pending_[at] on (at == checked_): lower-cases what is decided
// before it, copies the rest unchanged, and fails.
void LowerCaseStream::Fail(std::size_t at, std::string* out) {
    const std::size_t cut = DecidedEnd(at);
    if (cut > 0) Emit(cut, out);
    at -= cut;
    failed_ = true;
    fault_ = written_ + at;
    out->append(pending_);
    written_ += pending_.size();
    pending_.clear();
    checked_ = 0;
    solid_ = kNone;
    starter_ = kNone;
}

void LowerCaseStream::StartIfFinished() {
    if (!finished_) return;
    finished_ = false;
    failed_ = false;
    fault_ = 0;
}

// Moves checked_ over the whole, well-formed code points that follow it; solid_ to the last of
// them that is not case-ignorable and starter_ to the last that ends the marks' walks. Stops
// at the end, in front of a sequence that the end cuts short, or at an ill-formed one (failed_
// is then still false: the caller decides).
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
    const std::size_t solid = LastWhere(pending_, from, checked_, NotCaseIgnorable);
    if (solid != kNone) solid_ = solid;
    if (static_cast<LocaleRules>(rules_) != LocaleRules::kRoot) {
        const std::size_t starter = LastWhere(pending_, from, checked_, EndsMarkWalk);
        if (starter != kNone) starter_ = starter;
    }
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
    const std::size_t cut = DecidedEnd(checked_);
    if (cut > 0) Emit(cut, out);
    return true;
}

bool LowerCaseStream::Finish(std::string* out) {
    StartIfFinished();
    bool ok = !failed_;
    if (ok && checked_ < pending_.size()) {
        Fail(checked_, out);  // a sequence cut short by the end of the text
        ok = false;
    }
    if (ok && !pending_.empty()) Emit(pending_.size(), out);
    pending_.clear();
    checked_ = 0;
    solid_ = kNone;
    starter_ = kNone;
    written_ = 0;
    before_ = u' ';
    finished_ = true;
    return ok;
}

}  // namespace textkit
