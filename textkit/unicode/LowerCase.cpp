// The lower-casing entry point behind StringUtils::u_tolower.
#include "textkit/unicode/internal/LowerCase.h"

#include "textkit/unicode/internal/LowerRoute.h"

namespace textkit::internal {

std::string LowerUtf8(std::string_view text, const char* localeId) {
    return LowerWith(ActiveLowerKernel(), text, localeId);
}

}  // namespace textkit::internal
