// Portable Base2 loops: a byte (eight characters) at a time, eight characters read as one
// 64-bit word.
#include <cstdint>
#include <cstring>

#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base2EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet) {
    // In a local: the stores through `out` could otherwise change it, for all the compiler knows.
    const char(*const octets)[8] = alphabet.octets;
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 8 * i, octets[in[i]], 8);
    return n;
}

std::size_t Base2DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet) {
    // Character k of a byte is byte k of the little-endian word; less "0", every byte is 0 or
    // 1, and a multiply gathers those bits into the top byte: for the least significant bit
    // first, bit k of the result is character k; else character k is bit 7 - k.
    const std::uint64_t gather = alphabet.lsbFirst ? 0x0102040810204080ull : 0x8040201008040201ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, in + i, 8);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) w = __builtin_bswap64(w);
        w ^= 0x3030303030303030ull;  // "0" -> 0, "1" -> 1
        if ((w & 0xFEFEFEFEFEFEFEFEull) != 0) break;
        out[i / 8] = static_cast<unsigned char>((w * gather) >> 56);
    }
    return i;
}

}  // namespace textkit::internal
