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

// The code point that starts at text[i], decoded safely within text[0, end): U+FFFF (neither
// case-ignorable nor of a non-zero combining class: it ends every walk) for an ill-formed one,
// which only text not yet checked can hold.
std::uint32_t CodePointAt(std::string_view text, std::size_t i, std::size_t end) {
    const std::size_t len = SequenceAt(reinterpret_cast<const unsigned char*>(text.data()), i, end);
    if (len == 0 || len == kNone) return 0xFFFF;
    UChar32 c = 0;
    U8_NEXT_UNSAFE(text.data(), i, c);
    return static_cast<std::uint32_t>(c);
}

std::size_t PreviousBoundary(std::string_view text, std::size_t end) {
    std::size_t i = end - 1;
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k)
        --i;
    return i;
}

// The start of the last code point in text[from, end) for which `is` holds, or kNone.
template <typename Is>
std::size_t LastWhere(std::string_view text, std::size_t from, std::size_t end, Is is) {
    std::size_t seen = 0, found = kNone;
    for (std::size_t i = end; i > from;) {
        i = PreviousBoundary(text, i);
        if (i < from) break;
        ++seen;
        if (is(CodePointAt(text, i, end))) {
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

// The end of the last whole sequence of text[from, n): n, or the offset of a lead byte that
// the end cuts short. Ill-formed bytes count as whole (the mapping finds them).
std::size_t WholeEnd(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t i = n;
    while (i > from && n - i < 3 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) --i;
    if (i == from) return n;
    const unsigned lead = static_cast<unsigned char>(text[i - 1]);
    const std::size_t need = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
    return need > n - (i - 1) ? i - 1 : n;
}

// The offset of the first ill-formed sequence of text[from, n) (n: none), from a boundary;
// at the end of the text (`ended`) a sequence cut short is one, otherwise it is not.
std::size_t FirstFault(std::string_view text, std::size_t from, bool ended) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = from; i < n;) {
        const std::size_t len = SequenceAt(s, i, n);
        if (len == 0 || (len == kNone && ended)) return i;
        if (len == kNone) return n;
        i += len;
    }
    return n;
}

// True when `p` points into `s`'s characters.
bool Inside(const char* p, const std::string& s) {
    const auto a = reinterpret_cast<std::uintptr_t>(p),
               b = reinterpret_cast<std::uintptr_t>(s.data());
    return a >= b && a < b + s.size();
}

}  // namespace

LowerCaseStream::LowerCaseStream(const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    locale_ = id != nullptr ? id : "";
    rules_ = static_cast<std::uint8_t>(internal::LocaleLowerRules(locale_.c_str()));
}

// The end of the text whose lower-case form text[0, end) decides: all of it, unless a letter
// in it waits for what comes after the end (a capital sigma followed only by case-ignorable
// code points, a letter whose rule looks over the marks after it); then up to that letter.
std::size_t LowerCaseStream::DecidedEnd(std::string_view text, std::size_t end) const {
    std::size_t cut = end;
    if (solid_ != kNone && solid_ < cut && CodePointAt(text, solid_, end) == kCapitalSigma) {
        cut = solid_;
    }
    if (starter_ != kNone && starter_ < cut &&
        MarksDecide(CodePointAt(text, starter_, end), static_cast<LocaleRules>(rules_))) {
        cut = starter_;
    }
    return cut;
}

// Writes the lower-case form of text[0, cut); false, writing nothing, when that is not
// well-formed. No rule looks across `cut` from before it except towards the code point at
// `cut` itself when cut < end (a letter that waits, cased). When `owner` is given, text views
// all of *owner, and *owner holds text[cut, text.size()) afterwards; Emit may then take its
// buffer for the framed piece, so that a long held run is not copied (true returns only).
bool LowerCaseStream::Emit(std::string_view text, std::size_t cut, std::size_t end,
                           std::string* out, std::string* owner) {
    const std::string_view piece = text.substr(0, cut);
    // The piece maps as it does in place between stand-in letters (see LowerCut.h): one after
    // it for a letter that waits there, one before it when the text before it ends in a cased
    // letter and a capital sigma at the piece's start (after case-ignorable code points only)
    // looks back at it. A dot above at the piece's start cannot find an "I" behind it: the
    // stream never cuts after one that waits for the marks after it. Without either, the piece
    // maps alone, as it is.
    bool frame = cut < end;
    if (!frame && before_ == u'a') {
        std::size_t i = 0, seen = 0;
        std::uint32_t cp = 0;
        while (i < cut) {
            cp = CodePointAt(piece, i, cut);
            ++seen;
            if (!IsCaseIgnorable(cp)) break;
            i += static_cast<std::size_t>(U8_LENGTH(cp));
        }
        internal::AddLowerCutWork(seen);
        frame = i < cut && cp == kCapitalSigma;
    }
    // The stand-in for the text before the next piece, while text is still in place.
    const std::size_t solid =
        solid_ != kNone && solid_ < cut ? solid_ : LastWhere(text, 0, cut, NotCaseIgnorable);
    const char16_t before = solid != kNone ? LowerStandIn(CodePointAt(text, solid, cut)) : before_;
    bool well_formed = true;
    const auto& kernel = internal::ActiveLowerKernel();
    if (frame) {
        const char after =
            cut < end ? static_cast<char>(LowerStandIn(CodePointAt(text, cut, end))) : ' ';
        std::string framed;
        if (owner != nullptr) {
            // The piece is framed in the owner's buffer (checked first: it is not kept).
            if (!internal::IsWellFormedUtf8(piece)) return false;
            std::string rest(text.substr(cut));
            framed = std::move(*owner);
            *owner = std::move(rest);
            framed.resize(cut);
            framed.insert(framed.begin(), static_cast<char>(before_));
        } else {
            framed.reserve(cut + 2);
            framed += static_cast<char>(before_);
            framed.append(piece);
        }
        framed += after;
        std::string lower = internal::LowerWith(kernel, framed, locale_.c_str(), &well_formed);
        if (!well_formed) return false;
        if (lower.size() >= 2 && lower.front() == framed.front() && lower.back() == framed.back()) {
            lower.pop_back();
            lower.erase(0, 1);
        } else {
            lower.assign(framed, 1, cut);  // ICU failed: as u_tolower, the text unchanged
        }
        std::string().swap(framed);
        if (out->empty()) {
            *out = std::move(lower);
        } else {
            out->append(lower);
        }
    } else {
        std::string lower = internal::LowerWith(kernel, piece, locale_.c_str(), &well_formed);
        if (!well_formed) return false;
        if (out->empty()) {
            *out = std::move(lower);
        } else {
            out->append(lower);
        }
        if (owner != nullptr) owner->erase(0, cut);
    }
    before_ = before;
    written_ += cut;
    return true;
}

// text[0, at) is well-formed and text[at] starts an ill-formed sequence: writes what is
// decided before it lower-cased and the rest unchanged, or (endAtFault_) text[0, at) as the end
// of the text and nothing after it, and fails.
void LowerCaseStream::Fail(std::string_view text, std::size_t at, std::string* out) {
    if (endAtFault_) {
        const std::uint64_t before = written_;
        if (at > 0) Emit(text, at, at, out, text.data() == pending_.data() ? &pending_ : nullptr);
        failed_ = true;
        fault_ = before + at;
        pending_.clear();
        valid_ = 0;
        solid_ = kNone;
        starter_ = kNone;
        return;
    }
    solid_ = LastWhere(text, 0, at, NotCaseIgnorable);
    starter_ = static_cast<LocaleRules>(rules_) != LocaleRules::kRoot
                   ? LastWhere(text, 0, at, EndsMarkWalk)
                   : kNone;
    const std::size_t cut = DecidedEnd(text, at);
    if (cut > 0) Emit(text, cut, at, out, nullptr);
    failed_ = true;
    fault_ = written_ + (at - cut);
    out->append(text.substr(cut));
    written_ += text.size() - cut;
    pending_.clear();
    valid_ = 0;
    solid_ = kNone;
    starter_ = kNone;
}

void LowerCaseStream::StartIfFinished() {
    if (!finished_) return;
    finished_ = false;
    failed_ = false;
    fault_ = 0;
}

// Maps what `text` decides: `text` is pending_ itself or, when nothing is pending, a piece
// viewed where it is; text[0, valid_) is known to be well-formed, and solid_ and starter_ tell
// about it. Keeps the undecided rest in pending_. False on an ill-formed sequence.
bool LowerCaseStream::Process(std::string_view text, std::string* out) {
    const bool own = text.data() == pending_.data();
    const std::size_t n = text.size();
    const std::size_t whole = WholeEnd(text, valid_);
    // The last code point that is not case-ignorable, and the last that ends the marks'
    // walks: among the new code points, if any of them is one.
    const std::size_t solid = LastWhere(text, valid_, whole, NotCaseIgnorable);
    if (solid != kNone) solid_ = solid;
    if (static_cast<LocaleRules>(rules_) != LocaleRules::kRoot) {
        const std::size_t starter = LastWhere(text, valid_, whole, EndsMarkWalk);
        if (starter != kNone) starter_ = starter;
    }
    const std::size_t cut = DecidedEnd(text, whole);
    // The mapping checks text[0, cut); the rest is checked here (usually nothing or a few
    // bytes), so that the piece that holds a fault is the one that reports it.
    const std::size_t rest = cut > valid_ ? cut : valid_;
    bool ok = internal::IsWellFormedUtf8(text.substr(rest, whole - rest)) &&
              (whole == n ||
               SequenceAt(reinterpret_cast<const unsigned char*>(text.data()), whole, n) == kNone);
    bool emitted = false;
    if (ok && cut > 0) ok = emitted = Emit(text, cut, whole, out, own ? &pending_ : nullptr);
    if (!ok) {
        Fail(text, FirstFault(text, valid_, false), out);
        return false;
    }
    if (own) {
        if (!emitted) pending_.erase(0, cut);  // cut == 0
    } else {
        pending_.assign(text.substr(cut));
    }
    valid_ = whole - cut;
    solid_ = solid_ != kNone && solid_ >= cut ? solid_ - cut : kNone;
    starter_ = starter_ != kNone && starter_ >= cut ? starter_ - cut : kNone;
    return true;
}

bool LowerCaseStream::Update(std::string_view piece, std::string* out) {
    StartIfFinished();
    if (failed_) {
        if (!endAtFault_) out->append(piece.data(), piece.size());
        written_ += piece.size();
        return false;
    }
    // A piece that views *out's characters is copied first: writing may move them.
    if (!pending_.empty() || Inside(piece.data(), *out)) {
        if (pending_.size() > 64 || Inside(piece.data(), *out)) {
            pending_.append(piece.data(), piece.size());
            return Process(pending_, out);
        }
        // Join the short pending text with the piece's start, up to its first code point
        // boundary; what stays undecided after that takes the rest of the piece with it.
        std::size_t b = 0;
        while (b < piece.size() && b < 4 && (static_cast<unsigned char>(piece[b]) & 0xC0) == 0x80)
            ++b;
        pending_.append(piece.data(), b);
        if (!Process(pending_, out)) {
            if (!endAtFault_) out->append(piece.data() + b, piece.size() - b);
            written_ += piece.size() - b;
            return false;
        }
        piece.remove_prefix(b);
        if (!pending_.empty()) {
            pending_.append(piece.data(), piece.size());
            return Process(pending_, out);
        }
    }
    return piece.empty() || Process(piece, out);
}

bool LowerCaseStream::Finish(std::string* out) {
    StartIfFinished();
    bool ok = !failed_;
    if (ok && !pending_.empty()) {
        const std::size_t fault = FirstFault(pending_, valid_, true);
        if (fault < pending_.size()) {
            Fail(pending_, fault, out);  // a sequence cut short by the end of the text
            ok = false;
        } else {
            const std::size_t n = pending_.size();  // all of it checked and scanned
            Emit(pending_, n, n, out, &pending_);
        }
    }
    pending_.clear();
    valid_ = 0;
    solid_ = kNone;
    starter_ = kNone;
    written_ = 0;
    before_ = u' ';
    finished_ = true;
    return ok;
}

}  // namespace textkit
