// textkit/strings/internal/SearchMatch.h: the candidate test shared by the search kernels.
//
// Included by the portable and by the ISA kernel files; everything here has internal linkage,
// so each file keeps its own copy, built with its own flags.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHMATCH_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHMATCH_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace textkit::internal {
namespace {

// a[0, m) == b[0, m). Needles of up to 16 bytes are compared with two overlapping loads of a
// fixed size, which costs less than a call at every candidate of a dense text (whole words are
// only compared for equality, so byte order does not matter).
inline bool SameBytes(const char* a, const char* b, std::size_t m) {
    if (m >= 8) {
        if (m > 16) return std::memcmp(a, b, m) == 0;
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&a1, a + m - 8, 8);
        std::memcpy(&b1, b + m - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (m >= 4) {
        std::uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + m - 4, 4);
        std::memcpy(&b1, b + m - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    for (std::size_t i = 0; i < m; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// How many candidates of the rare byte alone may fail before the search switches to the
// two-byte filter: a fixed allowance plus one per this many bytes scanned.
constexpr std::size_t kRareByteAllowance = 16;
constexpr std::size_t kRareByteSpacing = 256;

// Finds matches among the start positions [*from, starts) of hay by scanning for the rare byte
// with memchr; calls found(at) for each match, which returns the next start position to look
// at, or `starts` to stop. Returns when the scan reaches `starts` or when the rare byte turns
// out too common for it; *from then holds the first start position not yet looked at.
template <typename Found>
inline void ScanRareByte(const char* hay, std::size_t starts, const SearchNeedle& needle,
                         std::size_t* from, Found&& found) {
    const char* const column = hay + needle.rare;
    const char rare = needle.bytes[needle.rare];
    const char second = needle.bytes[needle.second];
    const std::size_t begin = *from;
    std::size_t i = begin, misses = 0;
    while (i < starts) {
        const void* hit = std::memchr(column + i, rare, starts - i);
        if (hit == nullptr) {
            i = starts;
            break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - column);
        if (hay[i + needle.second] == second && SameBytes(hay + i, needle.bytes, needle.size)) {
            i = found(i);
        } else {
            ++i;
            if (++misses > kRareByteAllowance + (i - begin) / kRareByteSpacing) break;
        }
    }
    *from = i;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHMATCH_H
