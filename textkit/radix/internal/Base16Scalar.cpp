// Portable Base16 bulk loops: a byte at a time, through the alphabet tables.
#include <cstdint>

#include "textkit/radix/internal/BlockCodecTables.h"
#include "textkit/radix/internal/BlockKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeScalar(const unsigned char* in, std::size_t n, char* out) {
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kBase16Alphabet[in[i] >> 4];
        out[2 * i + 1] = kBase16Alphabet[in[i] & 15];
    }
    return n;
}

std::size_t Base16DecodeScalar(const char* in, std::size_t n, unsigned char* out) {
    const std::int8_t* values = kBase16Traits.values;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const int hi = values[static_cast<unsigned char>(in[i])];
        const int lo = values[static_cast<unsigned char>(in[i + 1])];
        if ((hi | lo) < 0) break;
        out[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return i;
}

}  // namespace textkit::internal
