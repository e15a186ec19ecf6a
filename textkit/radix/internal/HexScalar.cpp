// The portable hexadecimal kernel: one table lookup per byte. It does every call completely.
#include <cstring>

#include "textkit/radix/internal/HexKernels.h"
#include "textkit/radix/internal/HexTables.h"

namespace textkit::internal {

std::size_t HexEncodeScalar(const unsigned char* src, std::size_t n, char* dst) {
    for (std::size_t i = 0; i < n; ++i) {
        // The cast widens the byte before doubling; each entry is two characters, so byte 3 starts
        // at 6.
        std::memcpy(dst + 2 * i, &kHexPairs[2 * static_cast<std::size_t>(src[i])], 2);
    }
    return n;
}

std::size_t HexScanScalar(const char* src, std::size_t n, std::size_t* digits) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::uint8_t v = kHexValue[static_cast<unsigned char>(src[i])];
        // Digits map to 0 to 15; whitespace (0x10) passes uncounted, and any other byte (0xFF)
        // ends the scan.
        if (v < 16) {
            ++count;
        } else if (v != kHexWhitespace) {
            break;
        }
    }
    *digits += count;
    return i;
}

std::size_t HexDecodeScalar(const char* src, std::size_t n, unsigned char* dst) {
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const std::uint8_t hi = kHexValue[static_cast<unsigned char>(src[i])];
        const std::uint8_t lo = kHexValue[static_cast<unsigned char>(src[i + 1])];
        // Digit values fit in four bits, so the OR reaches 16 exactly when either is a mark;
        // whitespace stops decoding too. "4a" gives 4 << 4 | 10 = 0x4A.
        if ((hi | lo) >= 16) break;
        dst[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return i;
}

}  // namespace textkit::internal
