// Portable Base16 and hexadecimal-text loops: a byte (or a character) at a time, through the
// alphabet's tables. They do every call completely.
#include <cstring>

#include "textkit/radix/internal/HexTables.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    // In a local: the stores through `out` could otherwise change it, for all the compiler knows.
    const char(*const pairs)[2] = alphabet.pairs;
    for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, pairs[in[i]], 2);
    return n;
}

std::size_t Base16DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    const unsigned char* const values = alphabet.values;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const unsigned hi = values[static_cast<unsigned char>(in[i])];
        const unsigned lo = values[static_cast<unsigned char>(in[i + 1])];
        if ((hi | lo) >= 16) break;
        out[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return i;
}

std::size_t HexScanScalar(const char* in, std::size_t n, std::size_t* digits) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::uint8_t v = kHexValue[static_cast<unsigned char>(in[i])];
        if (v < 16) {
            ++count;
        } else if (v != kHexWhitespace) {
            break;
        }
    }
    *digits += count;
    return i;
}

}  // namespace textkit::internal
