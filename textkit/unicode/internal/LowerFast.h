// textkit/unicode/internal/LowerFast.h: the fast path of lower-casing: block kernels for text
// of every width, the code point table for what they leave, and the context window
// (LowerContext.h) for the code points whose form depends on their neighbours.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERFAST_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERFAST_H

#include <cstddef>
#include <string_view>

#include "textkit/unicode/internal/LowerKernels.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

// Why a step of the fast path stopped.
enum class LowerStop {
    kDone,     // everything asked for is done
    kFull,     // the output has no room for the next step
    kInvalid,  // ill-formed UTF-8
    kContext,  // a code point that needs context (for the context window)
    kIcu,      // the text must go to ICU whole
};

// Where the fast path stands: bytes of input read, bytes of output written, and how much room
// the step that stopped with kFull asked for.
struct LowerProgress {
    std::size_t in = 0;
    std::size_t out = 0;
    std::size_t need = 0;
};

// Lower-cases text[p.in, end) into dst[p.out, cap), resumably: kFull when dst has no room left
// (p says where to go on and how much room the next step needs), kInvalid for ill-formed
// input, kIcu when the text must go to ICU whole, kDone at the end. `localeId` names the locale
// for the context windows; `rules` are its rules (LocaleLowerRules), not kOwn.
// REQUIRES: localeId != nullptr; dst does not overlap text.
LowerStop LowerFastPath(const LowerKernel& kernel, const LowerTable& table, LocaleRules rules,
                        const char* localeId, std::string_view text, char* dst, std::size_t cap,
                        LowerProgress& p);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERFAST_H
