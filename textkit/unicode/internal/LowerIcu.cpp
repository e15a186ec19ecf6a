// The ICU side of lower-casing: the locale check and the whole-text routes.
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "textkit/unicode/internal/LowerIcu.h"

#include "textkit/unicode/internal/LowerCut.h"

namespace textkit::internal {

std::u16string IcuLower16(const std::u16string& src, const char* localeId, bool& ok) {
    std::u16string out(src.size() * 3 + 4, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n =
        u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                     reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()),
                     localeId, &err);
    ok = U_SUCCESS(err) && n >= 0 && static_cast<std::size_t>(n) <= out.size();
    if (!ok) return {};
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// ---- Locales ------------------------------------------------------------------------------

namespace {

// Letters that the locales with their own rules lower-case otherwise than the root locale:
// I and I with dot above (Turkish, Azeri), I, J and I with ogonek before accents and the
// precomposed accented I (Lithuanian), plus sigma in both positions.
constexpr char16_t kLocaleProbe[] =
    u"I \u0130 I\u0307 i\u0307 \u00CC \u00CD \u0128 I\u0300 "
    u"J\u0301 \u012E\u0301 \u0399\u0301 A\u03A3 \u03A3";

bool SameAsRoot(const std::u16string& probe, const char* localeId) {
    bool ok_root = false, ok_locale = false;
    const std::u16string root = IcuLower16(probe, "", ok_root);
    const std::u16string here = IcuLower16(probe, localeId, ok_locale);
    return ok_root && ok_locale && root == here;
}

// The probe without the letters the Turkic rules concern (I, I with dot above, combining dot
// above), and without those the Lithuanian rules concern (I, J, I with ogonek, precomposed
// I with grave, acute, tilde).
constexpr char16_t kTurkicFree[] =
    u"i j \u00CC \u00CD \u0128 \u012E\u0301 \u0131 i\u0300 \u0399\u0301 A\u03A3 \u03A3";
constexpr char16_t kLithuanianFree[] =
    u"\u0130 i\u0307 i\u0300 j\u0301 \u0131 \u00C0 \u0399\u0301 A\u03A3 \u03A3";

LocaleRules ProbeLocale(const char* localeId) {
    if (SameAsRoot(kLocaleProbe, localeId)) return LocaleRules::kRoot;
    bool ok = false;
    if (IcuLower16(u"I", localeId, ok) == u"\u0131" && ok && SameAsRoot(kTurkicFree, localeId)) {
        return LocaleRules::kTurkic;
    }
    if (IcuLower16(u"\u00CC", localeId, ok) == u"i\u0307\u0300" && ok &&
        SameAsRoot(kLithuanianFree, localeId)) {
        return LocaleRules::kLithuanian;
    }
    return LocaleRules::kOwn;
}

}  // namespace

LocaleRules LocaleLowerRules(const char* localeId) {
    // ICU decides a locale's case rules from its id alone, so the answer for an id never
    // changes; remembering the last one per thread makes the check a string comparison.
    struct Cache {
        char id[64];
        std::size_t len = SIZE_MAX;
        LocaleRules rules = LocaleRules::kOwn;
    };
    thread_local Cache cache;
    const std::size_t len = std::strlen(localeId);
    if (len == cache.len && std::memcmp(cache.id, localeId, len) == 0) return cache.rules;
    const LocaleRules rules = ProbeLocale(localeId);
    if (len < sizeof cache.id) {
        std::memcpy(cache.id, localeId, len);
        cache.len = len;
        cache.rules = rules;
    }
    return rules;
}

// ---- Validation and the whole-text route --------------------------------------------------

bool IsWellFormedUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned b0 = s[i];
        if (b0 < 0x80) {
            ++i;
        } else if (b0 < 0xC2) {
            return false;  // continuation byte, or overlong two-byte form
        } else if (b0 < 0xE0) {
            if (n - i < 2 || (s[i + 1] & 0xC0) != 0x80) return false;
            i += 2;
        } else if (b0 < 0xF0) {
            if (n - i < 3) return false;
            const unsigned b1 = s[i + 1];
            const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
            if (b1 < lo || b1 > hi || (s[i + 2] & 0xC0) != 0x80) return false;
            i += 3;
        } else if (b0 < 0xF5) {
            if (n - i < 4) return false;
            const unsigned b1 = s[i + 1];
            const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;  // no overlong forms
            const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
            if (b1 < lo || b1 > hi || (s[i + 2] & 0xC0) != 0x80 || (s[i + 3] & 0xC0) != 0x80) {
                return false;
            }
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

// ICU's full lower-case form of the UTF-16 text `src`, into `lower` (resized to it). False on
// failure.
bool IcuLowerInto(const std::u16string& src, const char* localeId, std::u16string& lower) {
    // Lower-casing can make the text longer; ask for the size first when the guess is short.
    lower.assign(src.size() + src.size() / 2 + 8, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n =
        u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<int32_t>(lower.size()),
                     reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()),
                     localeId, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR && n > 0) {
        lower.assign(static_cast<std::size_t>(n), u'\0');
        err = U_ZERO_ERROR;
        n = u_strToLower(reinterpret_cast<UChar*>(lower.data()), n,
                         reinterpret_cast<const UChar*>(src.data()),
                         static_cast<int32_t>(src.size()), localeId, &err);
    }
    if (U_FAILURE(err) || n < 0 || static_cast<std::size_t>(n) > lower.size()) return false;
    lower.resize(static_cast<std::size_t>(n));
    return true;
}

// Appends the UTF-8 form of the UTF-16 text `s` to `out`. False on failure.
bool AppendUtf8(std::u16string_view s, std::string& out) {
    const auto* src = reinterpret_cast<const UChar*>(s.data());
    const auto n16 = static_cast<int32_t>(s.size());
    int32_t n8 = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &n8, src, n16, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return false;
    const std::size_t base = out.size();
    out.resize(base + static_cast<std::size_t>(n8));
    err = U_ZERO_ERROR;
    u_strToUTF8(out.data() + base, n8, &n8, src, n16, &err);
    return U_SUCCESS(err);
}

// The three-step round trip on text[begin, end), mapped between the frames that carry what
// the rules see of the text around it (see LowerCut.h); appends the piece's lower-case form to
// `out`. False on failure.
// False as well when ICU's int32_t counts cannot hold the piece or its lower-case form (which
// a piece of at most kMaxPiece bytes never reaches: at most three UTF-16 units for each).
bool LowerPieceWithIcu(std::string_view text, std::size_t begin, std::size_t end,
                       const LowerFrame& frame, const char* localeId, std::string& out) {
    const std::string_view piece = text.substr(begin, end - begin);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n16 = 0;
    const auto len8 = static_cast<int32_t>(piece.size());
    u_strFromUTF8(nullptr, 0, &n16, piece.data(), len8, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return false;
    std::u16string src = frame.before;
    const std::size_t at = src.size();
    src.resize(at + static_cast<std::size_t>(n16));
    err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(src.data() + at), n16, &n16, piece.data(), len8, &err);
    if (U_FAILURE(err)) return false;
    src += frame.after;

    std::u16string lower;
    std::size_t from = 0, to = 0;
    if (!IcuLowerInto(src, localeId, lower) || !frame.Strip(lower, &from, &to)) return false;
    return AppendUtf8(std::u16string_view(lower).substr(from, to - from), out);
}

// ICU counts in int32_t, and lower-casing may triple the UTF-16 length: longer texts are cut
// into pieces of at most this many bytes.
constexpr std::size_t kMaxPiece = std::size_t{1} << 28;
// The pieces the round trip takes by default: its UTF-16 copies and ICU's output are held for
// one piece at a time, so that a long text costs little memory beyond its own lower-case form
// (a piece is mapped between frames, which cost a few code points each).
constexpr std::size_t kRoundTripPiece = std::size_t{1} << 20;

// One call for a locale whose rules the cuts do not know (LocaleRules::kOwn, which no locale
// of ICU's has: a test checks them all), as far as ICU's counts reach.
std::string LowerWholeWithIcu(std::string_view text, const char* localeId) {
    std::string out;
    const LowerCutSides none;
    if (text.size() > static_cast<std::size_t>(INT32_MAX) - 8 ||
        !LowerPieceWithIcu(text, 0, text.size(), LowerFrame(none, none, LocaleRules::kRoot),
                           localeId, out)) {
        return std::string(text);
    }
    return out;
}

}  // namespace

std::string LowerWithIcu(std::string_view text, const char* localeId) {
    return LowerWithIcu(text, localeId, kRoundTripPiece);
}

std::string LowerWithIcu(std::string_view text, const char* localeId, std::size_t max_piece) {
    if (!IsWellFormedUtf8(text)) return std::string(text);
    max_piece = max_piece < 1 ? 1 : max_piece > kMaxPiece ? kMaxPiece : max_piece;
    const LocaleRules rules = LocaleLowerRules(localeId);
    if (rules == LocaleRules::kOwn) return LowerWholeWithIcu(text, localeId);
    // Every code point boundary is a cut: each piece is at most max_piece bytes (or one code
    // point), mapped between the frames that its two cuts call for.
    LowerCutFinder finder(text);
    LowerCutSides begin = finder.At(0);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t cut = text.size();
        if (text.size() - at > max_piece) {
            cut = at + max_piece;
            while (cut > at && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            if (cut == at) {  // a piece shorter than its first code point: that code point
                cut = at + 1;
                while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    ++cut;
            }
        }
        const LowerCutSides end = finder.At(cut);
        if (!LowerPieceWithIcu(text, at, cut, LowerFrame(begin, end, rules), localeId, out)) {
            return std::string(text);
        }
        begin = end;
        at = cut;
    }
    return out;
}

std::string LowerWithCaseMap(std::string_view text, const char* localeId) {
    if (text.size() > kMaxPiece || !IsWellFormedUtf8(text)) return LowerWithIcu(text, localeId);
    // Opening a case map parses the locale id; keep the last one per thread.
    struct Cache {
        std::string id;
        std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map{nullptr, &ucasemap_close};
    };
    thread_local Cache cache;
    if (!cache.map || cache.id != localeId) {
        UErrorCode err = U_ZERO_ERROR;
        cache.map.reset(ucasemap_open(localeId, 0, &err));
        if (U_FAILURE(err)) cache.map.reset();
        cache.id = localeId;
    }
    if (!cache.map) return LowerWithIcu(text, localeId);

    const auto n = static_cast<int32_t>(text.size());
    std::string out;
    UErrorCode err = U_ZERO_ERROR;
    int32_t m = 0;
    out.resize_and_overwrite(text.size() + text.size() / 2 + 16, [&](char* dst, std::size_t cap) {
        m = ucasemap_utf8ToLower(cache.map.get(), dst, static_cast<int32_t>(cap), text.data(), n,
                                 &err);
        return U_SUCCESS(err) && m >= 0 && static_cast<std::size_t>(m) <= cap
                   ? static_cast<std::size_t>(m)
                   : std::size_t{0};
    });
    if (err == U_BUFFER_OVERFLOW_ERROR && m > 0) {
        err = U_ZERO_ERROR;
        out.resize_and_overwrite(static_cast<std::size_t>(m), [&](char* dst, std::size_t cap) {
            m = ucasemap_utf8ToLower(cache.map.get(), dst, static_cast<int32_t>(cap), text.data(),
                                     n, &err);
            return U_SUCCESS(err) && m >= 0 && static_cast<std::size_t>(m) <= cap
                       ? static_cast<std::size_t>(m)
                       : std::size_t{0};
        });
    }
    if (U_FAILURE(err)) return LowerWithIcu(text, localeId);
    return out;
}

}  // namespace textkit::internal
