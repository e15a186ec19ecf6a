// tests/support/LowerReference.h: the plain definition of lower-casing that the tests, fuzz
// targets and benchmarks hold every route against.
#ifndef TEXTKIT_TESTS_SUPPORT_LOWERREFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_LOWERREFERENCE_H

#include <optional>
#include <string>
#include <string_view>

namespace textkit::test {

// True when `s` is well-formed UTF-8 by the Unicode standard's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool ReferenceWellFormedUtf8(std::string_view s);

// ICU's full lower-casing of the whole of `text` (NUL bytes included) under `locale` (null:
// ICU's default locale): UTF-8 to UTF-16, u_strToLower, back to UTF-8, with exact lengths.
// Nothing when `text` is not well-formed or ICU reports a failure.
std::optional<std::string> ReferenceLower(std::string_view text, const char* locale);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_LOWERREFERENCE_H
