// Scalar lower-casing kernels: eight ASCII bytes at a time in a 64-bit word.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerKernelFns.h"

namespace textkit::internal {

std::size_t LowerAsciiScalar(const char* src, std::size_t n, char* dst) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    // Bounds: the loop reads and writes src[i, i + 8) and dst[i, i + 8) with i + 8 <= n.
    for (; i + 8 <= n; i += 8) {
        // Byte order does not matter here: every step below works on each byte alone.
        std::uint64_t w;
        std::memcpy(&w, src + i, 8);
        if (w & kHigh) break;
        // Every byte is below 0x80, so none of these sums carries into its neighbour: a byte's
        // top bit is set in `ge_a` when it is >= 'A' and in `gt_z` when it is > 'Z'.
        const std::uint64_t ge_a = w + kOnes * (0x80 - 'A');
        const std::uint64_t gt_z = w + kOnes * (0x80 - 'Z' - 1);
        const std::uint64_t upper = (ge_a ^ gt_z) & kHigh;
        w |= upper >> 2;  // 0x80 >> 2 == 0x20, the case bit
        std::memcpy(dst + i, &w, 8);
    }
    return i;
}

std::size_t LowerWideScalar(const char*, std::size_t, char*) { return 0; }

std::size_t LowerTwoScalar(const char*, std::size_t, char*, const LowerTwoTables*) { return 0; }

std::size_t LowerMixedScalar(const char*, std::size_t, char*, const LowerKernelTables*) {
    return 0;
}

std::size_t LowerKeptScalar(const char*, std::size_t, char*, const LowerKernelTables*) { return 0; }

}  // namespace textkit::internal
