// StringUtils::u_tolower: ICU's full lower-casing of UTF-8 text, done by the unicode family.
#include <string>

#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/internal/LowerCase.h"

std::string StringUtils::u_tolower(const std::string& text) {
    return textkit::internal::LowerUtf8(text, nullptr);
}

std::string StringUtils::u_tolower(const std::string& text, const char* localeId) {
    return textkit::internal::LowerUtf8(text, localeId);
}
