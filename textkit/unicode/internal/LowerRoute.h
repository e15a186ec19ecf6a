// textkit/unicode/internal/LowerRoute.h: the route behind StringUtils::u_tolower.
//
// The public operation is exactly ICU's full lower-casing of the whole text under a locale; it
// reaches that result three ways, chosen per code point:
//   - blocks of text of any mix of widths are validated and lower-cased by SIMD kernels
//     (LowerKernels.h), under the root locale and the locales with the Turkic and Lithuanian
//     rules (LocaleLowerRules), which stop in front of the letters those rules concern;
//   - other code points are looked up in a table built once from ICU's own case data
//     (RootLowerTable), which holds every context-free mapping;
//   - the few code points whose mapping depends on their neighbours (final sigma, the Turkic
//     and Lithuanian letters) are decided from the table or mapped by ICU on a small window
//     that holds all the context ICU looks at (LowerContext.h).
// Under a locale with other rules of its own, text goes whole to ICU's UTF-8 case mapping
// (LowerWithCaseMap), and text the fast path cannot finish to the UTF-16 round trip
// (LowerWithIcu).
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

// The same, and *well_formed tells whether `text` is well-formed UTF-8 (the fast path finds out
// as it maps; an ill-formed text comes back unchanged), for LowerCaseStream, which then needs no
// pass of its own over the text. REQUIRES: well_formed != nullptr
std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId,
                      bool* well_formed);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERROUTE_H
