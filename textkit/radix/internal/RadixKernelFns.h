// textkit/radix/internal/RadixKernelFns.h: the radix loops of every instruction-set tier, as
// plain declarations (their contracts are in RadixKernels.h). No templates and no inline
// functions: the files built with wide instruction-set flags include it.
#ifndef TEXTKIT_RADIX_INTERNAL_RADIXKERNELFNS_H
#define TEXTKIT_RADIX_INTERNAL_RADIXKERNELFNS_H

#include <cstddef>

#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {

// The one signature of the raw loops, for every radix; the alphabet is data.
using RadixEncodeFn = std::size_t (*)(const unsigned char* in, std::size_t n, char* out,
                                      const RadixAlphabet& alphabet);
using RadixDecodeFn = std::size_t (*)(const char* in, std::size_t n, unsigned char* out,
                                      const RadixAlphabet& alphabet);

// Base64 text in lines: encodeLines and decodeLines of RadixKernels.h.
struct Base64LinesDecoded {
    // Line ends count here but yield no bytes, so this cannot be worked out from `written` by the
    // 4 to 3 ratio alone. A 76-character line with its CRLF is 78 characters for 57 bytes.
    std::size_t consumed;  // characters, line ends included
    // Kept apart from `consumed` because input and output advance by different amounts.
    std::size_t written;   // bytes
};
using Base64EncodeLinesFn = std::size_t (*)(const unsigned char* in, std::size_t n, char* out,
                                            std::size_t lineBytes, const RadixAlphabet& alphabet);
using Base64DecodeLinesFn = Base64LinesDecoded (*)(const char* in, std::size_t n,
                                                   unsigned char* out, std::size_t lineChars,
                                                   bool crlf, const RadixAlphabet& alphabet);

// Hexadecimal text: digits and whitespace.
using HexScanFn = std::size_t (*)(const char* in, std::size_t n, std::size_t* digits);

// The line loops on top of an encode or a decode loop, one line at a time (Base64Scalar.cpp);
// the tiers use them for line lengths they have no loop of their own for.
std::size_t Base64EncodeLinesWith(RadixEncodeFn encode, const unsigned char* in, std::size_t n,
                                  char* out, std::size_t lineBytes, const RadixAlphabet& alphabet);
// The decode loop comes in as a pointer, so each tier can pass its own; the CPU must support
// whatever instructions that loop was built with. `alphabet` has the type that loop expects as its
// last argument.
Base64LinesDecoded Base64DecodeLinesWith(RadixDecodeFn decode, const char* in, std::size_t n,
                                         unsigned char* out, std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet);

// One group per family and tier, in <Family><Tier>.cpp, most demanding tier first.

// Base64Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
std::size_t Base64EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
// The line length is given in input bytes here and in characters on the decoding side: 57 bytes
// correspond to 76 characters.
std::size_t Base64EncodeLinesAvx512(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, const RadixAlphabet& alphabet);
// Has exactly the type RadixDecodeFn, so it can serve as the `decode` argument of
// Base64DecodeLinesWith. Changing one signature means changing the alias and every tier together.
std::size_t Base64DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);
// Returns two counts where the plain decoder returns one, so the two kinds of loop need separate
// function-pointer types.
Base64LinesDecoded Base64DecodeLinesAvx512(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           const RadixAlphabet& alphabet);

// Base16Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi -mpopcnt)
std::size_t Base16EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
// kBase16Alphabet and kHexAlphabet hold the same values for both letter cases, so for decoding the
// two describe the same text.
std::size_t Base16DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);
// Takes no alphabet, because the digits and the whitespace are the same for every caller. The
// total comes back through `digits`, apart from the return value.
std::size_t HexScanAvx512(const char* in, std::size_t n, std::size_t* digits);

// Base32Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
std::size_t Base32EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
// Eight characters carry 40 bits, which is five bytes. Only alphabets with 5 bits per character
// have base32 filled in; in the others it is all zeros.
std::size_t Base32DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);

// Base16Avx2.cpp (-mavx2 -mpopcnt)
std::size_t Base16EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
std::size_t Base16DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);
// HexKernels.h declares this function too, with the same parameter types, so both headers name one
// function and a change of signature has to be made in both.
std::size_t HexScanAvx2(const char* in, std::size_t n, std::size_t* digits);

// Base16Sse41.cpp (-mssse3 -msse4.1 -mpopcnt)
std::size_t Base16EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet);
std::size_t Base16DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet);
// The CPU needs POPCNT as well as SSSE3 and SSE4.1 here, because the whole file is built with all
// three flags.
std::size_t HexScanSse41(const char* in, std::size_t n, std::size_t* digits);

// Base16Scalar.cpp (portable)
std::size_t Base16EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
// Built without instruction-set flags, so it places no demand on the CPU.
std::size_t Base16DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);
std::size_t HexScanScalar(const char* in, std::size_t n, std::size_t* digits);

// Base32Avx2.cpp (-mavx2)
std::size_t Base32EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
// The Base32 alphabets are built without the caseless option, so `values` marks 'a' to 'z' as
// kRadixInvalid, unlike in the Base16 alphabets.
std::size_t Base32DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);

// Base32Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base32EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet);
// The runs turn a character into a value by subtraction: in kBase32Alphabet 'C' is 'C' - first1 =
// 2, and '3' is '3' - first2 + split = 27.
std::size_t Base32DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet);

// Base32Scalar.cpp (portable)
std::size_t Base32EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
// The pad character '=' is in neither Base32 alphabet, so `values` marks it kRadixInvalid like any
// foreign byte.
std::size_t Base32DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);

// Base64Avx2.cpp (-mavx2)
std::size_t Base64EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
// For a line length without a loop of its own, Base64EncodeAvx2 fits the `encode` parameter of
// Base64EncodeLinesWith.
std::size_t Base64EncodeLinesAvx2(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet);
// alphabet.base64 offers two offset tables. decodeOffsets fits both Base64 alphabets, while
// decodeOffsetsBelow gives value 63 correctly only when char63Below is set, which holds for Base64
// and not for Base64url.
std::size_t Base64DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);
// A single `crlf` flag covers the whole call, so one call describes text with one kind of line
// end.
Base64LinesDecoded Base64DecodeLinesAvx2(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet);

// Base64Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base64EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet);
std::size_t Base64EncodeLinesSse41(const unsigned char* in, std::size_t n, char* out,
                                   std::size_t lineBytes, const RadixAlphabet& alphabet);
// The tables in alphabet.base64 have 16 entries because the SSSE3 byte shuffle looks up 16 bytes
// at once by a 4-bit index.
std::size_t Base64DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet);
Base64LinesDecoded Base64DecodeLinesSse41(const char* in, std::size_t n, unsigned char* out,
                                          std::size_t lineChars, bool crlf,
                                          const RadixAlphabet& alphabet);

// Base2Neon.cpp, Base16Neon.cpp, Base32Neon.cpp, Base64Neon.cpp (AArch64)
std::size_t Base2EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet);
// The same text gives different bytes under the two Base2 alphabets: "10000000" is 0x80 with the
// most significant bit first and 0x01 with lsbFirst.
std::size_t Base2DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet);
// The letter case of the output comes from the alphabet alone: byte 0xAB is "AB" in
// kBase16Alphabet and "ab" in kHexAlphabet.
std::size_t Base16EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
std::size_t Base16DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);
std::size_t HexScanNeon(const char* in, std::size_t n, std::size_t* digits);
// Five bytes make eight characters, so a length that is no multiple of five leaves a partial
// group.
std::size_t Base32EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
std::size_t Base32DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);
// Three bytes make four characters: 0x4D 0x61 0x6E is "TWFu" in both Base64 alphabets, which
// differ only in the characters for 62 and 63.
std::size_t Base64EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
std::size_t Base64EncodeLinesNeon(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet);
std::size_t Base64DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);
Base64LinesDecoded Base64DecodeLinesNeon(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet);

// Base64Scalar.cpp (portable)
std::size_t Base64EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet);
std::size_t Base64EncodeLinesScalar(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, const RadixAlphabet& alphabet);
// alphabet.shifted belongs to this loop: the four entries of a group OR together into its 24 bits,
// with bit 24 showing a foreign character. The tables have 256 entries, so a plain char must
// become unsigned before it is used as an index.
std::size_t Base64DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet);
Base64LinesDecoded Base64DecodeLinesScalar(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           const RadixAlphabet& alphabet);

// Base2Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
std::size_t Base2EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet);
// Eight characters make one byte, and only '0' and '1' have a value; every other byte is
// kRadixInvalid in `values`.
std::size_t Base2DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet);

// Base2Avx2.cpp (-mavx2)
std::size_t Base2EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet);
std::size_t Base2DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet);

// Base2Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base2EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet);
std::size_t Base2DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet);

// Base2Scalar.cpp (portable)
std::size_t Base2EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet);
// Needs alphabet.lsbFirst to place the bits, since `values` is identical in the two Base2
// alphabets.
std::size_t Base2DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet);

// Z85Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
std::size_t Z85EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet);
// Five characters make four bytes, but 85^5 is 4437053125 and 2^32 is 4294967296, so a group of
// valid characters can still be too large. "#####" is such a group, which a look-up in `values`
// alone does not reveal.
std::size_t Z85DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet);

// Z85Avx2.cpp (-mavx2): decoding only; the 128-entry look-up of the encoder's characters
// takes eight shuffles at this width, slower than the scalar loop, which the row takes.
std::size_t Z85DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                          const RadixAlphabet& alphabet);

// Z85Scalar.cpp (portable)
std::size_t Z85EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet);
// The first character of a group weighs most, 85^4 = 52200625, and the last weighs 1. '=' is an
// ordinary Z85 digit, not padding as in Base64.
std::size_t Z85DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet);

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_RADIXKERNELFNS_H
