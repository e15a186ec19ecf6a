// textkit/strings/internal/CompactSimd.h: the whitespace removal of hexadecimal text at 128
// bits, written once over a 16-byte vector-ops type of textkit/core/internal/Simd.h (Sse41Ops,
// NeonOps). CompactAvx512.cpp has a body of its own: it packs with a byte compression.
//
// 16 bytes per step, each half of 8 packed by one byte shuffle whose pattern comes from a
// table indexed by that half's digit mask, and the bytes dropped checked with one more shuffle.
//
// Include only from a kernel file, after Simd.h. Everything here has internal linkage.
#ifndef TEXTKIT_STRINGS_INTERNAL_COMPACTSIMD_H
#define TEXTKIT_STRINGS_INTERNAL_COMPACTSIMD_H

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Simd.h"
#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {
namespace {

// For each 8-bit mask, the positions of its set bits, lowest first, then padding.
struct PackPatterns {
    std::uint8_t index[256][8];
};

constexpr PackPatterns MakePackPatterns() {
    PackPatterns t{};
    for (int mask = 0; mask < 256; ++mask) {
        int k = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((mask >> bit) & 1) t.index[mask][k++] = static_cast<std::uint8_t>(bit);
        }
        while (k < 8) t.index[mask][k++] = 0x80;  // a zero byte
    }
    return t;
}

alignas(64) constexpr PackPatterns kPackPatterns = MakePackPatterns();

// Packs the digits of the 8 bytes of `v` that start at byte `first` (0 or 8) and whose digit
// mask is `mask` into dst[0, 8); returns how many there were.
template <typename Ops>
inline std::size_t PackHalf(typename Ops::Vec v, unsigned mask, int first, char* dst) {
    typename Ops::Vec pattern = Ops::LoaduHalf(kPackPatterns.index[mask]);
    // Moves the padding (0x80) along too: it stays negative, so it still gives zero bytes.
    pattern = Ops::Add8(pattern, Ops::Set1(static_cast<char>(first)));
    Ops::StoreuHalf(dst, Ops::Shuffle8(v, pattern));
    return Ops::CountBits(mask);
}

template <typename Ops>
std::size_t CompactDigitsSimd(const char* src, std::size_t n, char* dst) {
    static_assert(Ops::kBytes == 16, "the pack patterns cover 8-byte halves of 16 bytes");
    using Vec = typename Ops::Vec;
    // Bytes above ' ' (unsigned) are the ones kept: max(v, '!') == v.
    const Vec above_space = Ops::Set1('!');
    // Indexed by a byte's low four bits, the whitespace byte with those bits, or 0xFF (which no
    // byte below 0x80 equals; bytes from 0x80 look up 0). So a byte equals its entry exactly
    // when it is one of " \t\r\n".
    const Vec whitespace =
        SetLane8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1);
    unsigned bad = 0;
    std::size_t i = 0, o = 0;
    // Reads src[i, i + 16) and writes dst[o, o + 16) at most, with o <= i: in bounds while
    // i + 16 <= n.
    for (; i + 16 <= n; i += 16) {
        const Vec v = Ops::Loadu(src + i);
        const auto kept = static_cast<unsigned>(Ops::CmpEqMask8(Ops::MaxU8(v, above_space), v));
        const auto spaces = static_cast<unsigned>(Ops::CmpEqMask8(Ops::Shuffle8(whitespace, v), v));
        bad |= ~(kept | spaces) & 0xFFFF;
        o += PackHalf<Ops>(v, kept & 0xFF, 0, dst + o);
        o += PackHalf<Ops>(v, kept >> 8, 8, dst + o);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        dst[o] = static_cast<char>(c);  // o <= i < n: inside dst
        o += c > ' ' ? 1 : 0;
        bad |= c < ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    return bad != 0 ? kCompactBadByte : o;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_COMPACTSIMD_H
