// textkit/unicode/internal/LowerCase.h: the lower-casing entry point that the strings family's
// StringUtils::u_tolower calls down into (the unicode family needs nothing of strings).
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERCASE_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERCASE_H

#include <string>
#include <string_view>

namespace textkit::internal {

// ICU's full lower-casing of the UTF-8 `text` under `localeId` (null: ICU's default locale at
// the time of the call), with the kernel chosen for this CPU; an ill-formed text comes back
// unchanged. What StringUtils::u_tolower returns.
std::string LowerUtf8(std::string_view text, const char* localeId);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERCASE_H
