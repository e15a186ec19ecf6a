// textkit/radix/internal/RadixAlphabet.h: an alphabet of the radix kernels, as the data the
// kernels read.
//
// Every radix loop (Base2, Base16 and hex digits, Base32, Base64, Z85) takes the alphabet it works
// in as a `const RadixAlphabet&`: the characters and their values, and the constants that the
// vector loops need, all worked out from the characters at compile time (RadixAlphabets.cpp). The
// alphabets themselves are in RadixAlphabets.h.
//
// Plain data only, so that files built with wide instruction-set flags may include it.
#ifndef TEXTKIT_RADIX_INTERNAL_RADIXALPHABET_H
#define TEXTKIT_RADIX_INTERNAL_RADIXALPHABET_H

#include <cstdint>

namespace textkit::internal {

// values[c] of a byte c outside the alphabet.
constexpr unsigned char kRadixInvalid = 0xFF;

// Base64Scalar's group tables: bit 24 set for a byte outside the alphabet.
constexpr std::uint32_t kBase64InvalidBit = 1u << 24;

// Base32 alphabets are two runs of consecutive characters: values 0 to split - 1 are first1,
// first1 + 1, ..., and values split to 31 are first2, first2 + 1, ...
struct Base32Runs {
    char first1;
    char first2;
    unsigned char split;
};

// The 16-byte tables of the Base64 vector loops (Base64Simd.h), indexed by a nibble.
struct Base64Lanes {
    // Encoding: character = value + encodeOffsets[range of the value] (see Base64Simd.h).
    std::int8_t encodeOffsets[16];
    // Decoding: a character is outside the alphabet when the bits its low and its high nibble
    // select have something in common.
    std::uint8_t lowNibbleBits[16];
    std::uint8_t highNibbleBits[16];
    // Decoding: value = character + decodeOffsets[high nibble], except for the character of
    // value 63, whose offset is at 8 + its high nibble.
    std::int8_t decodeOffsets[16];
    // The same with the character of value 63 at its high nibble - 1 instead, where no other
    // character has that high nibble (char63Below): that form takes one operation less.
    std::int8_t decodeOffsetsBelow[16];
    bool char63Below;
    char char63;
};

struct RadixAlphabet {
    const char* chars;  // the `radix` characters by value, then a NUL
    unsigned bits;      // bits per character: 1, 4, 5 or 6; 0 when radix is no power of two
    unsigned radix;     // the number of characters: 2, 16, 32, 58, 64 or 85
    // Base2: whether the first character of a byte stands for its least significant bit.
    bool lsbFirst;
    // The value of every byte, or kRadixInvalid. Base16 also reads "a"-"f" as 10-15.
    unsigned char values[256];
    // The two characters of every two-digit value (value = radix * first + second), first
    // one first (Base16, Base64 and Z85; null for the others).
    const char (*pairs)[2];
    // Base2: the eight characters of every byte, in the alphabet's bit order (null for the
    // others).
    const char (*octets)[8];
    // Z85: the characters by value, then zeros up to 128 bytes, for 128-entry vector lookups
    // (null for the others).
    const std::uint8_t* chars128;
    // Base64: the value of each byte at place k of a group, shifted into its bits of the
    // group's 24 (18 - 6k), or kBase64InvalidBit (null for the others).
    const std::uint32_t (*shifted)[256];
    Base32Runs base32;   // Base32 and Base32hex only
    Base64Lanes base64;  // Base64 and Base64url only
};

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_RADIXALPHABET_H
