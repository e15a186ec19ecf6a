// Portable Base32 and Base32hex loops: a group of five bytes (eight characters) at a time.
#include <cstdint>

#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base32EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    // In a local: the stores through `out` could otherwise change it, for all the compiler knows.
    const char* const chars = alphabet.chars;
    std::size_t i = 0;
    for (; i + 5 <= n; i += 5, out += 8) {
        const std::uint64_t v = std::uint64_t{in[i]} << 32 | std::uint64_t{in[i + 1]} << 24 |
                                std::uint64_t{in[i + 2]} << 16 | std::uint64_t{in[i + 3]} << 8 |
                                in[i + 4];
        for (int k = 0; k < 8; ++k) out[k] = chars[(v >> (35 - 5 * k)) & 31];
    }
    return i;
}

std::size_t Base32DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    const unsigned char* const values = alphabet.values;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8, out += 5) {
        std::uint64_t v = 0;
        unsigned bad = 0;
        for (int k = 0; k < 8; ++k) {
            const unsigned d = values[static_cast<unsigned char>(in[i + k])];
            bad |= d;
            v = v << 5 | (d & 31);
        }
        if (bad & 0x80) break;
        for (int k = 0; k < 5; ++k) out[k] = static_cast<unsigned char>(v >> (32 - 8 * k));
    }
    return i;
}

}  // namespace textkit::internal
