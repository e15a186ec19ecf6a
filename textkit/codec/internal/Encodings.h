// textkit/codec/internal/Encodings.h: one description of each block encoding, the only place
// where the encodings differ.
//
// A description says what DescribeEncoding tells callers (name, alphabet, group shape,
// padding, case rule), which family of code runs it, and which loops of the radix kernel table
// (RadixKernels.h) do its bulk work. Every function of BlockCodec.h works from it, and the
// tool builds its commands, options and help texts from DescribeEncoding: adding an encoding
// is a row here (and its alphabet, kernels and tests), with no switch to extend.
#ifndef TEXTKIT_CODEC_INTERNAL_ENCODINGS_H
#define TEXTKIT_CODEC_INTERNAL_ENCODINGS_H

#include <cstddef>

#include "textkit/codec/BlockCodec.h"
#include "textkit/radix/internal/RadixAlphabet.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::internal {

// How an encoding turns bytes into characters.
enum class Family {
    Radix,   // a power-of-two alphabet, bits taken most significant first (RFC 4648)
    Base2,   // one character per bit, in the alphabet's bit order
    Z85,     // a group of four bytes as a number of five base-85 digits
    Base58,  // the whole input as one number (Base58.h)
};

// One encoding. For the Radix family `bits` characters of `info.groupChars` carry
// `info.groupBytes` bytes.
struct BlockTraits {
    EncodingInfo info;
    Family family;
    unsigned bits;  // per character, for the Radix family
    const RadixAlphabet* alphabet;
    // The encoding's loops in a row of kRadixKernels (null for Base58).
    RadixEncodeFn RadixKernel::*encode;
    RadixDecodeFn RadixKernel::*decode;
};

// Every encoding, in the order of `textkit::Encoding`.
inline constexpr BlockTraits kEncodings[] = {
    {{Encoding::Base16, "base16", "Base16", "RFC 4648 section 8", kBase16Chars, 1, 2, false, true,
      false},
     Family::Radix,
     4,
     &kBase16Alphabet,
     &RadixKernel::encode16,
     &RadixKernel::decode16},
    {{Encoding::Base32, "base32", "Base32", "RFC 4648 section 6", kBase32Chars, 5, 8, true, false,
      false},
     Family::Radix,
     5,
     &kBase32Alphabet,
     &RadixKernel::encode32,
     &RadixKernel::decode32},
    {{Encoding::Base32Hex, "base32hex", "Base32hex", "RFC 4648 section 7", kBase32HexChars, 5, 8,
      true, false, false},
     Family::Radix,
     5,
     &kBase32HexAlphabet,
     &RadixKernel::encode32,
     &RadixKernel::decode32},
    {{Encoding::Base64, "base64", "Base64", "RFC 4648 section 4", kBase64Chars, 3, 4, true, false,
      false},
     Family::Radix,
     6,
     &kBase64Alphabet,
     &RadixKernel::encode64,
     &RadixKernel::decode64},
    {{Encoding::Base64Url, "base64url", "Base64url", "RFC 4648 section 5", kBase64UrlChars, 3, 4,
      true, false, false},
     Family::Radix,
     6,
     &kBase64UrlAlphabet,
     &RadixKernel::encode64,
     &RadixKernel::decode64},
    {{Encoding::Base2Msbf, "base2msbf", "Base2", "a bit string, most significant bit first",
      kBase2Chars, 1, 8, false, false, false},
     Family::Base2,
     1,
     &kBase2MsbfAlphabet,
     &RadixKernel::encode2,
     &RadixKernel::decode2},
    {{Encoding::Base2Lsbf, "base2lsbf", "Base2", "a bit string, least significant bit first",
      kBase2Chars, 1, 8, false, false, false},
     Family::Base2,
     1,
     &kBase2LsbfAlphabet,
     &RadixKernel::encode2,
     &RadixKernel::decode2},
    {{Encoding::Z85, "z85", "Z85", "ZeroMQ RFC 32", kZ85Chars, 4, 5, false, false, true},
     Family::Z85,
     0,
     &kZ85Alphabet,
     &RadixKernel::encode85,
     &RadixKernel::decode85},
    {{Encoding::Base58, "base58", "Base58", "the Bitcoin alphabet", kBase58Chars, 0, 0, false,
      false, false},
     Family::Base58,
     0,
     &kBase58Alphabet,
     nullptr,
     nullptr},
};

// The description of `encoding`, or null for a value outside the enumeration.
const BlockTraits* TraitsOf(Encoding encoding);

}  // namespace textkit::internal

#endif  // TEXTKIT_CODEC_INTERNAL_ENCODINGS_H
