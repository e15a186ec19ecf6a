// textkit/strings/internal/SearchKernelFns.h: the substring-search kernels, one group per
// instruction set (SearchScalar.cpp, SearchSse41.cpp, SearchAvx2.cpp, SearchAvx512.cpp on
// x86-64, SearchNeon.cpp on AArch64).
//
// Every kernel scans the haystack for two bytes of the needle at their offsets, the two that
// are rarest in typical text (see MakeSearchNeedle in SearchKernels.h), and compares the whole
// needle only where both match. A needle whose bytes are rare is then found at the speed of a
// byte scan, and one made of common letters does not stop at every common letter.
//
// This header is included by files built with wide instruction-set flags: it must stay free of
// templates, inline functions and standard-library containers.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELFNS_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELFNS_H

#include <cstddef>

namespace textkit::internal {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Needles longer than this are searched with the C library's memmem, whose time is linear in
// the haystack for any needle; the kernels' candidate checks could otherwise cost up to the
// needle's length at every position of an adversarial haystack.
constexpr std::size_t kLongNeedle = 256;

// A needle of at least one byte and the offsets of its two filter bytes.
// REQUIRES: size >= 1; rare < size and second < size; rare != second when size >= 2.
struct SearchNeedle {
    const char* bytes;
    std::size_t size;
    std::size_t rare;    // the byte the scan looks for
    std::size_t second;  // the byte that must match as well
    // The rare byte is rare enough in typical text that looking for it alone, with memchr,
    // beats the two-byte filter. The kernels fall back to the filter when it turns out common.
    bool scanRareByte;
};

// The position of the first occurrence of the needle in hay[0, n), or kNotFound.
std::size_t FindScalar(const char* hay, std::size_t n, const SearchNeedle& needle);
std::size_t FindSse41(const char* hay, std::size_t n, const SearchNeedle& needle);
std::size_t FindAvx2(const char* hay, std::size_t n, const SearchNeedle& needle);
std::size_t FindAvx512(const char* hay, std::size_t n, const SearchNeedle& needle);
std::size_t FindNeon(const char* hay, std::size_t n, const SearchNeedle& needle);

// The positions of the first matches of the needle in hay[0, n), left to right and without
// overlap (a match starts at or after the end of the one before), written to hits[0, k) for
// k <= cap; returns k. When k < cap there are no further matches; otherwise the search goes on
// from hits[cap - 1] + needle.size. Replacement uses it to find many close matches in one call.
// REQUIRES: cap >= 1
std::size_t FindAllScalar(const char* hay, std::size_t n, const SearchNeedle& needle,
                          std::size_t* hits, std::size_t cap);
std::size_t FindAllSse41(const char* hay, std::size_t n, const SearchNeedle& needle,
                         std::size_t* hits, std::size_t cap);
std::size_t FindAllAvx2(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap);
std::size_t FindAllAvx512(const char* hay, std::size_t n, const SearchNeedle& needle,
                          std::size_t* hits, std::size_t cap);
std::size_t FindAllNeon(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHKERNELFNS_H
