// StringUtils::u_tolower: ICU's full lower-casing of UTF-8 text.
#include "textkit/strings/StringUtils.h"

#include <string>

#include "textkit/unicode/internal/LowerRoute.h"

std::string StringUtils::u_tolower(const std::string& text) {
    using namespace textkit::internal;
    // The null locale id makes this the same call as the two-argument overload given a null
    // localeId.
    return LowerWith(ActiveLowerKernel(), text, nullptr);
}

std::string StringUtils::u_tolower(const std::string& text, const char* localeId) {
    using namespace textkit::internal;
    // LowerCaseStream::Emit lower-cases its pieces through this same call, so streamed and
    // whole-text results rest on one routine.
    return LowerWith(ActiveLowerKernel(), text, localeId);
}
