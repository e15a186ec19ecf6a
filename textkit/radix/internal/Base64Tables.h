// textkit/radix/internal/Base64Tables.h: lookup tables of the Base64 bulk loops, indexed by
// alphabet (Base64Alphabet: 0 standard, 1 URL-safe). Plain data, defined in Base64Tables.cpp.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64TABLES_H
#define TEXTKIT_RADIX_INTERNAL_BASE64TABLES_H

#include <cstdint>

namespace textkit::internal {

// A value in `values` for a byte outside the alphabet.
constexpr unsigned char kBase64Invalid = 0xFF;

struct Base64Tables {
    char chars[2][64];             // the 64 characters of each alphabet, by 6-bit value
    unsigned char values[2][256];  // the 6-bit value of each byte, or kBase64Invalid
    char pairs[2][4096][2];        // the two characters of each 12-bit value, first one first
    // The value of each byte at each place k of a group, shifted into its bits of the group's
    // 24 (18 - 6k); kBase64InvalidBit for a byte outside the alphabet.
    std::uint32_t shifted[2][4][256];
};

constexpr std::uint32_t kBase64InvalidBit = 1u << 24;

extern const Base64Tables kBase64Tables;

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64TABLES_H
