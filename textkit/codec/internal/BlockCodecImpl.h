// textkit/codec/internal/BlockCodecImpl.h: the strict block codecs with the bulk loops passed
// in, so tests and benchmarks can run every kernel; and the plain reference implementation
// that they are checked against.
#ifndef TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H
#define TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H

#include <cstddef>

#include "textkit/codec/BlockCodec.h"
#include "textkit/radix/internal/Base64KernelFns.h"
#include "textkit/radix/internal/BlockCodecTables.h"
#include "textkit/radix/internal/BlockKernelFns.h"

namespace textkit::internal {

// The bulk loops one encoding uses: Base16 and Base32 ones (BlockKernels.h has their
// contract), or for Base64 and Base64url those of the Base64 kernels with their alphabet
// (Base64Kernels.h). Any may be null: the portable code then does all the work.
struct BulkLoops {
    BulkEncodeFn encode = nullptr;
    BulkDecodeFn decode = nullptr;
    Base64EncodeFn encode64 = nullptr;
    Base64DecodeFn decode64 = nullptr;
    Base64Alphabet alphabet = Base64Alphabet::kStandard;
};

// The traits of `encoding`, or null for a value outside the enumeration.
const BlockTraits* TraitsOf(Encoding encoding);

// The bulk loops of the kernels this CPU runs.
BulkLoops ActiveBulkLoops(Encoding encoding);

// Encode / Decode / Validate with the given bulk loops. `out` may be null in DecodeWith: the
// text is then only validated (the bulk loop writes to a scratch buffer).
std::size_t EncodeWith(const BlockTraits& traits, BulkLoops loops, const unsigned char* in,
                       std::size_t n, char* out, bool pad);
DecodeResult DecodeWith(const BlockTraits& traits, BulkLoops loops, const char* text, std::size_t n,
                        unsigned char* out, Padding padding);

// The reference: RFC 4648 read literally, a character and a bit at a time. Same contract as
// Encode and Decode; slow.
std::size_t ReferenceEncode(Encoding encoding, const unsigned char* in, std::size_t n, char* out,
                            bool pad);
DecodeResult ReferenceDecode(Encoding encoding, const char* text, std::size_t n, unsigned char* out,
                             Padding padding);

}  // namespace textkit::internal

#endif  // TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H
