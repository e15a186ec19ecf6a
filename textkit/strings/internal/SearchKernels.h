// textkit/strings/internal/SearchKernels.h: the substring-search kernel table and the choice of
// a needle's filter bytes.
//
// The rows are ordered from the most to the least demanding; the last row needs nothing.
// Portable code only: the kernels themselves include SearchKernelFns.h.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H

#include <cstddef>

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/internal/SearchKernelFns.h"

namespace textkit::internal {

using FindFn = std::size_t (*)(const char* hay, std::size_t n, const SearchNeedle& needle);
using FindAllFn = std::size_t (*)(const char* hay, std::size_t n, const SearchNeedle& needle,
                                  std::size_t* hits, std::size_t cap);

struct SearchKernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    FindFn find;
    FindAllFn findAll;
};

inline constexpr SearchKernel kSearchKernels[] = {
#if defined(__x86_64__)
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi | kAvx2 | kBmi1, FindAvx512,
     FindAllAvx512},
    {"avx2", kAvx2 | kBmi1, FindAvx2, FindAllAvx2},
    {"sse41", kSsse3 | kSse41, FindSse41, FindAllSse41},
#elif defined(__aarch64__)
    {"neon", kNeon, FindNeon, FindAllNeon},
#endif
    {"scalar", 0, FindScalar, FindAllScalar},
};

// The row chosen for this CPU, once per process.
const SearchKernel& ActiveSearchKernel();

// The needle bytes[0, size) with its filter bytes chosen: the byte that is rarest in typical
// text (prose, markup, source code, UTF-8 of any script), and the rarest of the others with a
// different value (or, in a needle of one repeated byte, the last byte).
// REQUIRES: size >= 1
SearchNeedle MakeSearchNeedle(const char* bytes, std::size_t size);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H
