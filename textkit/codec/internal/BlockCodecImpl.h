// textkit/codec/internal/BlockCodecImpl.h: the strict block codecs with the bulk loops passed
// in, so that tests and benchmarks can run every kernel row.
#ifndef TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H
#define TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H

#include <cstddef>

#include "textkit/codec/BlockCodec.h"
#include "textkit/codec/internal/Encodings.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::internal {

// The bulk loops one encoding runs on (RadixKernels.h has their contract), in the encoding's
// alphabet. Either may be null: the portable code then does all the work.
struct BulkLoops {
    RadixEncodeFn encode = nullptr;
    RadixDecodeFn decode = nullptr;
};

// The loops of `traits`'s encoding in `kernel`, or none for a null kernel.
BulkLoops LoopsOf(const BlockTraits& traits, const RadixKernel* kernel);

// Encode / Decode / Validate with the given bulk loops. `out` may be null in DecodeWith: the
// text is then only validated (the bulk loop writes to a scratch buffer).
std::size_t EncodeWith(const BlockTraits& traits, BulkLoops loops, const unsigned char* in,
                       std::size_t n, char* out, bool pad);
DecodeResult DecodeWith(const BlockTraits& traits, BulkLoops loops, const char* text, std::size_t n,
                        unsigned char* out, Padding padding);

}  // namespace textkit::internal

#endif  // TEXTKIT_CODEC_INTERNAL_BLOCKCODECIMPL_H
