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

bool LowerSigmaInBlock(const unsigned char* s, std::size_t begin, std::size_t at, std::size_t end,
                       const LowerEntry* two_byte, char* out) {
    const auto code_point = [&](std::size_t k) -> std::uint32_t {
        return s[k] < 0x80 ? s[k] : ((s[k] & 0x1Fu) << 6) | (s[k + 1] & 0x3Fu);
    };
    if (at == begin) return false;
    // The code point before: ASCII, or a two-byte sequence (its continuation byte is >= 0x80).
    const std::size_t prev = s[at - 1] < 0x80 ? at - 1 : at - 2;
    if (prev < begin) return false;
    const unsigned before = two_byte[code_point(prev)].flags;
    if (before & LowerEntry::kIgnorable) return false;
    bool final_sigma = false;
    if (before & LowerEntry::kCased) {
        const std::size_t next = at + 2;
        if (next >= end || (s[next] >= 0x80 && next + 1 >= end)) return false;
        const unsigned after = two_byte[code_point(next)].flags;
        if (after & LowerEntry::kIgnorable) return false;
        final_sigma = (after & LowerEntry::kCased) == 0;
    }
    out[0] = static_cast<char>(0xCF);
    out[1] = static_cast<char>(final_sigma ? 0x82 : 0x83);
    return true;
}

std::size_t LowerWideScalar(const char*, std::size_t, char*) { return 0; }

std::size_t LowerTwoScalar(const char*, std::size_t, char*, const LowerEntry*) { return 0; }

}  // namespace textkit::internal
