// textkit/strings/StringUtils.h: stateless operations on byte strings.
//
// StringUtils groups trimming, splitting, key-value parsing, joining, prefix/suffix/substring
// tests, replacement and reversal; conversion between bytes and "0x" hexadecimal text; and full
// Unicode lower-casing of UTF-8 text through ICU.
//
// Text is std::string, a sequence of bytes; bytes are compared exactly, as unsigned values, with
// no locale and no case folding. Only u_tolower reads the text as UTF-8.
//
// Thread safety: every operation keeps its state in locals and may be called from any thread at
// any time, as long as no other thread modifies the same arguments during the call. u_tolower
// reads ICU's process-wide default locale (see there).
//
// Aliasing: an output parameter may be, or hold, one of the inputs (for example
// `split(&v, v[0], ',', false)`); the result is the same as with separate objects.
//
// Bad input: nothing here throws for any byte content, length or delimiter, except
// std::bad_alloc when memory runs out. Conversions that cannot be carried out return their input
// unchanged (fromHexString, u_tolower).
#ifndef TEXTKIT_STRINGS_STRINGUTILS_H
#define TEXTKIT_STRINGS_STRINGUTILS_H

#include <list>
#include <map>
#include <string>
#include <vector>

// ICU renames u_tolower to u_tolower_<version> (for example u_tolower_72); including its renaming
// header first makes the member below carry the same versioned name in the library and in every
// caller.
#include <unicode/urename.h>

#include "textkit/core/Export.h"

class TEXTKIT_EXPORT StringUtils {
  public:
    StringUtils() = delete;

    // ---- Trimming ---------------------------------------------------------------------------

    // `s` without its leading and trailing bytes that occur in `chars`.
    // An empty `chars` returns `s` unchanged; when every byte is in `chars` the result is "".
    // Example: trim("  a b \n", " \n") == "a b"
    static std::string trim(const std::string& s, const std::string& chars);

    // `s` without its trailing bytes that occur in `chars`; an empty `chars` returns `s`.
    // Example: trimEnd("abc  ", " ") == "abc"
    static std::string trimEnd(const std::string& s, const std::string& chars);

    // ---- Splitting and joining --------------------------------------------------------------

    // Replaces `*out` by the pieces of `s` between occurrences of `delimiter`, in order. Empty
    // pieces are kept and there is always at least one piece ("" gives {""}, "a," gives
    // {"a", ""}). With `trimParts`, each piece loses its leading and trailing " \t\r\n".
    // REQUIRES: out != nullptr
    // Example: split(&v, " a , b ", ',', true) gives {"a", "b"}
    static void split(std::vector<std::string>* out, const std::string& s, char delimiter,
                      bool trimParts);

    // Replaces `*out` by the elements of `parts` with one `delimiter` between neighbours.
    // An empty `parts` leaves `*out` exactly as it was (it is not cleared).
    // REQUIRES: out != nullptr
    // Example: join(&s, {"a", "b", "c"}, ',') gives "a,b,c"
    static void join(std::string* out, const std::list<std::string>& parts, char delimiter);

    // Replaces `out` by the key-value pairs of `s`: `s` is split on `pairDelimiter`, each piece
    // on `keyValueDelimiter`, all pieces trimmed of " \t\r\n". A piece that gives exactly two
    // parts sets out[key] = value (a later key overwrites an earlier one); a piece without the
    // delimiter, or with it more than once, is skipped.
    // Example: "host=a, port = 80,bad,x=y=z,host=b" with ',' and '=' gives
    //          {{"host", "b"}, {"port", "80"}}
    static void splitToKeyValueMap(const std::string& s, char pairDelimiter, char keyValueDelimiter,
                                   std::map<std::string, std::string>& out);

    // ---- Tests ------------------------------------------------------------------------------

    // True when `s` starts with `prefix`; an empty `prefix` gives true.
    static bool beginsWith(const std::string& s, const std::string& prefix);

    // True when `s` ends with `suffix`; an empty `suffix` gives true.
    static bool endsWith(const std::string& s, const std::string& suffix);

    // True when `part` occurs in `s`; an empty `part` gives true.
    static bool contains(const std::string& s, const std::string& part);

    // ---- Replacement and reversal -----------------------------------------------------------

    // A copy of `s` with every byte `from` replaced by `to`.
    // Example: replace("a.b.c", '.', '/') == "a/b/c"
    static std::string replace(const std::string& s, char from, char to);

    // A copy of `s` with the occurrences of `from`, found left to right without overlap,
    // replaced by `to`. Inserted text is never searched again, so a `to` that contains `from`
    // is inserted once per match. An empty `from` returns `s` unchanged. Linear in the size of
    // `s` and of the result.
    // Example: replace("aaa", "a", "aa") == "aaaaaa"
    static std::string replace(const std::string& s, const std::string& from,
                               const std::string& to);

    // The bytes of `s` in reverse order (a multi-byte UTF-8 sequence is reversed byte by byte).
    static std::string reverse(const std::string& s) { return std::string(s.rbegin(), s.rend()); }

    // ---- Hexadecimal text -------------------------------------------------------------------
    //
    // Hexadecimal text is "0x" (or "0X" on input) followed by two digits per byte, most
    // significant first. On input the digits may be of either case, the whitespace bytes
    // " \t\r\n" may stand anywhere after the prefix (even between the two digits of a byte) and
    // are ignored, and an odd number of digits reads as if a "0" stood before the first.

    // "0x" followed by two lower-case hexadecimal digits for each byte of `s`.
    // Example: toHexString("AB") == "0x4142"
    static std::string toHexString(const std::string& s);

    // True when `s` is hexadecimal text as above ("0x" alone is, with zero digits). When
    // `digitCount` is not null it is set to 0 first and then receives the number of digits
    // seen: all of them on success, those before the first bad byte on failure. A count above
    // INT_MAX is reported as INT_MAX. A null `digitCount` is allowed.
    // Example: isHexString("0x4g", &n) == false with n == 1
    static bool isHexString(const std::string& s, int* digitCount);

    // The bytes that the hexadecimal text `s` denotes; a copy of `s`, unchanged, when `s` is
    // not hexadecimal text (text without the "0x" prefix is never converted).
    // Example: fromHexString("0x141") == "\x01\x41", fromHexString("4142") == "4142"
    static std::string fromHexString(const std::string& s);

    // ---- Unicode lower-casing ---------------------------------------------------------------

    // The full Unicode lower-case form of the UTF-8 text `text`, by ICU's rules for ICU's
    // process-wide default locale at the time of the call (uloc_getDefault(); Turkish and Azeri
    // map "I" to dotless "ı", Lithuanian keeps dots over accented "i", and so on). Mappings
    // that change the length are applied ("İ" becomes "i" + U+0307 outside Turkic locales),
    // final sigma is handled, and the whole text is mapped, NUL bytes included (a NUL stays a
    // NUL). Text that is not well-formed UTF-8 (stray continuation bytes, overlong forms,
    // surrogates, truncated sequences, bytes above 0xF4) comes back unchanged, byte for byte.
    // Never throws, except std::bad_alloc.
    // Example: u_tolower("\xC3\x80B\xC3\x87") == "\xC3\xA0b\xC3\xA7" ("ÀBÇ" -> "àbç")
    //
    // Exported under ICU's versioned name (StringUtils::u_tolower_72 with ICU 72).
    static std::string u_tolower(const std::string& text);

    // As above, by the rules of the ICU locale `localeId` ("tr", "lt", "en_US", "" or "root"
    // for the root locale) instead of the default locale: the form to use where the result must
    // not depend on process-wide state. A null `localeId` means the default locale.
    // Example: u_tolower("DIYARBAKIR", "tr") == "d\xC4\xB1yarbak\xC4\xB1r" ("dıyarbakır")
    static std::string u_tolower(const std::string& text, const char* localeId);
};

#endif  // TEXTKIT_STRINGS_STRINGUTILS_H
