// textkit/strings/internal/CompactKernels.h: the table of whitespace-removal kernels for
// hexadecimal text, most demanding row first; the last row needs nothing.
#ifndef TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELS_H
#define TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELS_H

#include <cstddef>

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {

using CompactDigitsFn = std::size_t (*)(const char* src, std::size_t n, char* dst);

struct CompactKernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    CompactDigitsFn compact;
};

inline constexpr CompactKernel kCompactKernels[] = {
#if defined(__x86_64__)
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi | kAvx512Vbmi2 | kBmi2 | kPopcnt,
     CompactDigitsAvx512},
    {"sse41", kSsse3 | kSse41 | kPopcnt, CompactDigitsSse41},
#elif defined(__aarch64__)
    {"neon", kNeon, CompactDigitsNeon},
#endif
    {"scalar", 0, CompactDigitsScalar},
};

// The row chosen for this CPU, once per process.
const CompactKernel& ActiveCompactKernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELS_H
