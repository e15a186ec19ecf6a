// textkit/radix/internal/Base58.h: Base58 as a big-number conversion, for the block codecs.
//
// The bytes after the leading zero bytes are one big-endian number, written in base 58 most
// significant digit first; each leading zero byte is one character of value 0 ("1" in the
// Bitcoin alphabet) before it. Decoding reverses it. No group structure: every character
// depends on every byte.
//
// The number is held in 32-bit limbs: base 58^5 while encoding, taking four bytes per step,
// and base 2^32 while decoding, taking five characters per step, so that each step is one
// multiply-add per limb. n bytes make about n / 3.66 limbs and n / 4 steps: time grows with
// the square of the length (about n^2 / 29 limb operations to encode, n^2 / 55 to decode).
// Up to 3 KiB of input the limbs are on the stack; longer inputs allocate them (and throw
// std::bad_alloc when that fails).
#ifndef TEXTKIT_RADIX_INTERNAL_BASE58_H
#define TEXTKIT_RADIX_INTERNAL_BASE58_H

#include <cstddef>

#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {

// The most characters Base58Encode writes for `bytes` bytes (SIZE_MAX when no buffer can hold
// them), and the most bytes Base58Decode writes for a text of `chars` characters of which the
// first `leading` have the value 0.
std::size_t Base58EncodedBound(std::size_t bytes);
std::size_t Base58DecodedBound(std::size_t chars, std::size_t leading);

// Writes the Base58 text of in[0, n) to out, which has room for Base58EncodedBound(n), and
// returns its length.
std::size_t Base58Encode(const unsigned char* in, std::size_t n, char* out,
                         const RadixAlphabet& alphabet);

struct Base58Decoded {
    bool ok;
    std::size_t offset;   // ok: n; else the first character outside the alphabet
    std::size_t written;  // ok: the bytes; else 0
};

// Decodes text[0, n) to out (room for Base58DecodedBound; null: only the length is worked out).
Base58Decoded Base58Decode(const char* text, std::size_t n, unsigned char* out,
                           const RadixAlphabet& alphabet);

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE58_H
