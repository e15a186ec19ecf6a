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
// fixed size, which costs less than a call at every candidate of a dense text.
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

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHMATCH_H
