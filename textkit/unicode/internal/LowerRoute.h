// textkit/unicode/internal/LowerRoute.h: the route behind StringUtils::u_tolower.
//
// The public operation is exactly ICU's full lower-casing of the whole text under a locale; it
// reaches that result three ways, chosen per call:
//   - runs of ASCII, two-byte and three-byte text are lower-cased by SIMD kernels
//     (LowerKernels.h), under every locale whose lower-casing is the root locale's
//     (LocaleLowerRules);
//   - other code points are looked up in a table built once from ICU's own case data
//     (RootLowerTable), which holds every context-free mapping;
//   - the few code points whose mapping depends on their neighbours (final sigma) are decided
//     from the table or mapped by ICU on a small window that holds all the context ICU looks
//     at (LowerContext.h).
// Under the locales with their own rules (Turkish, Azeri, Lithuanian), text that holds none of
// the letters those rules concern takes the same fast path; other text goes whole to ICU's
// UTF-8 case mapping (LowerWithCaseMap), and text the fast path cannot finish to the UTF-16
// round trip (LowerWithIcu).
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERROUTE_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERROUTE_H

#include <string>
#include <string_view>

#include "textkit/unicode/internal/LowerKernels.h"

namespace textkit::internal {

// The lower-case form of `text` under `localeId` (null: ICU's default locale at the time of
// the call), with `kernel` for the blocks. The public operation passes the active kernel; tests
// pass each supported one.
std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERROUTE_H
