// textkit/unicode/internal/LowerKernels.h: the table of lower-casing block kernels.
//
// One row per instruction set, most demanding first; ActiveLowerKernel() picks the first row
// this CPU runs, once. Every row gives the same output for what it claims; rows differ in how
// much they claim per call (the scalar row claims no blocks with bytes >= 0x80) and in speed.
// Tests run each supported row through LowerWith (ForEachSupportedKernel).
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERKERNELS_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERKERNELS_H

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/unicode/internal/LowerKernelFns.h"

namespace textkit::internal {

struct LowerKernel {
    const char* name;
    unsigned required;                                                     // CpuFeature bits
    std::size_t (*lower)(const char* src, std::size_t n, char* dst);       // ASCII blocks
    std::size_t (*lower_wide)(const char* src, std::size_t n, char* dst);  // ASCII + CJK blocks
    std::size_t (*lower_two)(const char* src, std::size_t n, char* dst,
                             const LowerTwoTables* two_byte);  // ASCII + two-byte blocks
    std::size_t (*lower_mixed)(const char* src, std::size_t n, char* dst,
                               const LowerKernelTables* t);  // blocks of every width
    std::size_t (*lower_kept)(const char* src, std::size_t n, char* dst,
                              const LowerKernelTables* t);  // blocks lower-casing keeps
};

// Most demanding first; the last row runs everywhere.
inline constexpr LowerKernel kLowerKernels[] = {
#if defined(__x86_64__)
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi, LowerAsciiAvx512, LowerWideAvx512,
     LowerTwoAvx512, LowerMixedAvx512, LowerKeptAvx512},
    {"avx2", kAvx2, LowerAsciiAvx2, LowerWideAvx2, LowerTwoAvx2, LowerMixedAvx2, LowerKeptAvx2},
    {"sse41", kSsse3 | kSse41, LowerAsciiSse41, LowerWideSse41, LowerTwoSse41, LowerMixedSse41,
     LowerKeptSse41},
#elif defined(__aarch64__)
    {"neon", kNeon, LowerAsciiNeon, LowerWideNeon, LowerTwoNeon, LowerMixedNeon, LowerKeptNeon},
#endif
    {"scalar", 0, LowerAsciiScalar, LowerWideScalar, LowerTwoScalar, LowerMixedScalar,
     LowerKeptScalar},
};

// The kernel this CPU runs, chosen on the first call and never changed.
const LowerKernel& ActiveLowerKernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERKERNELS_H
