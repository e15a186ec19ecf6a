// textkit/unicode/internal/LowerIcu.h: the ICU side of lower-casing: how a locale's rules
// compare with the root locale's, and the whole-text routes through ICU.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERICU_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERICU_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textkit::internal {

// ---- Locales ------------------------------------------------------------------------------

// How ICU lower-cases under a locale, compared with the root locale. The locales with their own
// rules change only what Unicode's SpecialCasing lists for them; text without those letters
// maps as under the root locale.
enum class LocaleRules : std::uint8_t {
    kRoot,        // exactly as the root locale (every locale but the ones below)
    kTurkic,      // Turkish, Azeri: I, I with dot above, and combining dot above after I
    kLithuanian,  // I, J, I with ogonek before accents above; precomposed I with grave,
                  // acute, tilde
    kOwn,         // anything else: ask ICU for every text (ICU has no such locale; a
                  // test checks every locale it has)
};

// The rules of `localeId`, decided by asking ICU about the letters the locales with their own
// rules treat otherwise, and cached per thread for the last locale id seen.
// REQUIRES: localeId != nullptr
LocaleRules LocaleLowerRules(const char* localeId);

// ICU's full lower-case form of the UTF-16 text `src` under `localeId`. Empty, with `ok`
// false, on failure.
std::u16string IcuLower16(const std::u16string& src, const char* localeId, bool& ok);

// ---- Whole-text routes --------------------------------------------------------------------

// True when `text` is well-formed UTF-8 (Unicode's Table 3-7: no overlong forms, surrogates,
// code points above U+10FFFF or truncated sequences).
bool IsWellFormedUtf8(std::string_view text);

// The plain route: strict UTF-8 to UTF-16 conversion, u_strToLower with `localeId` and
// conversion back, on the whole text with explicit lengths (NUL bytes included). Returns the
// input unchanged when it is ill-formed or when ICU reports a failure.
// REQUIRES: localeId != nullptr ("" is the root locale)
// The text goes to ICU in pieces of at most 1 MiB (so that the UTF-16 copies stay small and
// ICU's int32_t counts hold any length), cut at any code point boundary and each mapped between
// frames that give ICU's rules the same answers as the text around it (see LowerCut.h), so
// that the result is the one call's for any length.
std::string LowerWithIcu(std::string_view text, const char* localeId);

// The same, in pieces of at most `max_piece` bytes (at most 256 MiB; at least one code point),
// so that tests can cut short texts as the public call cuts long ones.
std::string LowerWithIcu(std::string_view text, const char* localeId, std::size_t max_piece);

// The same result through ICU's UTF-8 case mapping (ucasemap_utf8ToLower), with a case map per
// thread kept for the last locale id seen; about twice as fast as the round trip.
// REQUIRES: localeId != nullptr
std::string LowerWithCaseMap(std::string_view text, const char* localeId);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERICU_H
