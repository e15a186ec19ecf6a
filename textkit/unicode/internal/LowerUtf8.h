// textkit/unicode/internal/LowerUtf8.h: reading code points of UTF-8 text on the scalar paths
// of lower-casing. Portable code only (not for files built with instruction-set flags).
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERUTF8_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERUTF8_H

#include <cstddef>
#include <cstdint>

namespace textkit::internal {

// Decodes the well-formed UTF-8 sequence at s[i] (REQUIRES: i < n). Returns its length, or 0
// when the bytes there are not well-formed.
inline std::size_t Decode(const unsigned char* s, std::size_t i, std::size_t n, std::uint32_t& cp) {
    const unsigned b0 = s[i];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 < 0xE0) {
        if (b0 < 0xC2 || n - i < 2) return 0;
        const unsigned b1 = s[i + 1] ^ 0x80u;
        if (b1 > 0x3F) return 0;
        cp = ((b0 & 0x1Fu) << 6) | b1;
        return 2;
    }
    if (b0 < 0xF0) {
        if (n - i < 3) return 0;
        const unsigned b1 = s[i + 1] ^ 0x80u, b2 = s[i + 2] ^ 0x80u;
        if ((b1 | b2) > 0x3F) return 0;
        cp = ((b0 & 0x0Fu) << 12) | (b1 << 6) | b2;
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return 3;
    }
    if (b0 > 0xF4 || n - i < 4) return 0;
    const unsigned b1 = s[i + 1] ^ 0x80u, b2 = s[i + 2] ^ 0x80u, b3 = s[i + 3] ^ 0x80u;
    if ((b1 | b2 | b3) > 0x3F) return 0;
    cp = ((b0 & 0x07u) << 18) | (b1 << 12) | (b2 << 6) | b3;
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
}

// The start of the code point that ends at s[end - 1], in text already checked up to `end`.
inline std::size_t PreviousStart(const unsigned char* s, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (s[i] & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERUTF8_H
