// textkit/strings/internal/SearchKernels.h: substring search for contains and replace.
//
// A search kernel finds the first occurrence of a needle of at least one byte in a haystack.
// The rows are ordered from the most to the least demanding; the last row needs nothing.
//
// This header is included by files built with wide instruction-set flags: it must stay free of
// templates, inline functions and standard-library containers.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H

#include <cstddef>

namespace textkit::internal {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Needles longer than this are searched with the C library's memmem, whose time is linear in
// the haystack for any needle; the kernels' candidate checks could otherwise cost up to the
// needle's length at every position of an adversarial haystack.
constexpr std::size_t kLongNeedle = 256;

// The position of the first occurrence of needle[0, m) in hay[0, n), or kNotFound.
// REQUIRES: m >= 1
using FindFn = std::size_t (*)(const char* hay, std::size_t n, const char* needle, std::size_t m);

// The positions of the first matches of needle[0, m) in hay[0, n), left to right and without
// overlap (a match starts at or after the end of the one before), written to hits[0, k) for
// k <= cap; returns k. When k < cap there are no further matches; otherwise the search goes on
// from hits[cap - 1] + m. Replacement uses it to find many close matches in one call.
// REQUIRES: m >= 1, cap >= 1
using FindAllFn = std::size_t (*)(const char* hay, std::size_t n, const char* needle, std::size_t m,
                                  std::size_t* hits, std::size_t cap);

struct SearchKernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    FindFn find;
    FindAllFn findAll;
};

// memchr for the first byte, then a comparison of the rest.
std::size_t FindScalar(const char* hay, std::size_t n, const char* needle, std::size_t m);
std::size_t FindAllScalar(const char* hay, std::size_t n, const char* needle, std::size_t m,
                          std::size_t* hits, std::size_t cap);
// Compares the first and the last byte of the needle with 32 positions at once.
std::size_t FindAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m);
std::size_t FindAllAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m,
                        std::size_t* hits, std::size_t cap);

constexpr std::size_t kSearchKernelCount = 2;
extern const SearchKernel kSearchKernels[kSearchKernelCount];

const SearchKernel& ActiveSearchKernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELS_H
