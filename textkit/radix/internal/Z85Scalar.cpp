// Portable Z85 loops: a group of four bytes (five characters) at a time.
#include <cstdint>

#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Z85EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
    // In locals: the stores through `out` could otherwise change them, for all the compiler
    // knows.
    const char* const chars = alphabet.chars;
    const char(*const pairs)[2] = alphabet.pairs;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, out += 5) {
        const std::uint32_t v = std::uint32_t{in[i]} << 24 | std::uint32_t{in[i + 1]} << 16 |
                                std::uint32_t{in[i + 2]} << 8 | in[i + 3];
        // v = d0 * 85^4 + (d1 d2) * 85^2 + (d3 d4), with two-digit pairs below 85^2.
        const std::uint32_t low = v % 7225;
        const std::uint32_t high = v / 7225;
        out[0] = chars[high / 7225];
        out[1] = pairs[high % 7225][0];
        out[2] = pairs[high % 7225][1];
        out[3] = pairs[low][0];
        out[4] = pairs[low][1];
    }
    return i;
}

std::size_t Z85DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet) {
    const unsigned char* const values = alphabet.values;
    std::size_t i = 0;
    for (; i + 5 <= n; i += 5, out += 4) {
        std::uint64_t v = 0;
        unsigned bad = 0;
        for (int k = 0; k < 5; ++k) {
            const unsigned d = values[static_cast<unsigned char>(in[i + k])];
            bad |= d;
            v = v * 85 + d;
        }
        if ((bad & 0x80) != 0 || v > 0xFFFFFFFFu) break;  // kRadixInvalid; values are below 85
        out[0] = static_cast<unsigned char>(v >> 24);
        out[1] = static_cast<unsigned char>(v >> 16);
        out[2] = static_cast<unsigned char>(v >> 8);
        out[3] = static_cast<unsigned char>(v);
    }
    return i;
}

}  // namespace textkit::internal
