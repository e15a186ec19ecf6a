// The portable substring search: memchr for the rarer filter byte, then the other filter byte
// and the whole needle. Needles longer than kLongNeedle go to memmem.
#include <string.h>  // memmem

#include <cstring>

#include "textkit/strings/internal/SearchKernelFns.h"
#include "textkit/strings/internal/SearchMatch.h"

namespace textkit::internal {

std::size_t FindScalar(const char* hay, std::size_t n, const SearchNeedle& needle) {
    const std::size_t m = needle.size;
    if (m > n) return kNotFound;
    if (m > kLongNeedle) {
        const void* hit = memmem(hay, n, needle.bytes, m);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
    }
    const std::size_t starts = n - m + 1;
    // The rare byte of a match at start i lies at i + rare: scan that column.
    const char* const column = hay + needle.rare;
    const char rare = needle.bytes[needle.rare];
    const char second = needle.bytes[needle.second];
    std::size_t i = 0;
    while (i < starts) {
        const void* hit = std::memchr(column + i, rare, starts - i);
        if (hit == nullptr) return kNotFound;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - column);
        if (hay[i + needle.second] == second && SameBytes(hay + i, needle.bytes, m)) return i;
        ++i;
    }
    return kNotFound;
}

std::size_t FindAllScalar(const char* hay, std::size_t n, const SearchNeedle& needle,
                          std::size_t* hits, std::size_t cap) {
    std::size_t k = 0, at = 0;
    while (k < cap) {
        const std::size_t hit = FindScalar(hay + at, n - at, needle);
        if (hit == kNotFound) break;
        hits[k++] = at + hit;
        at += hit + needle.size;
    }
    return k;
}

}  // namespace textkit::internal
