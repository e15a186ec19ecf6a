// textkit/codec/internal/Encodings.h: one description of each block encoding, the only place
// where the encodings differ.
//
// A description says how an encoding's groups are shaped, which alphabet it writes, its name,
// and which loops of the radix kernel table (RadixKernels.h) run it. Every function of
// BlockCodec.h works from it; adding an encoding is a row here (and its alphabet, kernels and
// tests), with no switch to extend.
#ifndef TEXTKIT_CODEC_INTERNAL_ENCODINGS_H
#define TEXTKIT_CODEC_INTERNAL_ENCODINGS_H

#include <cstddef>

#include "textkit/codec/BlockCodec.h"
#include "textkit/radix/internal/RadixAlphabet.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::internal {

// One encoding's shape: `groupChars` characters of `bits` bits each carry `groupBytes` bytes.
struct BlockTraits {
    Encoding encoding;
    const char* name;  // EncodingName
    unsigned bits;
    unsigned groupChars;
    unsigned groupBytes;
    bool padded;  // whether a short last group is filled up with "="
    const RadixAlphabet* alphabet;
    // The encoding's loops in a row of kRadixKernels.
    RadixEncodeFn RadixKernel::*encode;
    RadixDecodeFn RadixKernel::*decode;
};

// Every encoding, in the order of `textkit::Encoding`.
extern const BlockTraits kEncodings[5];

// The description of `encoding`, or null for a value outside the enumeration.
const BlockTraits* TraitsOf(Encoding encoding);

}  // namespace textkit::internal

#endif  // TEXTKIT_CODEC_INTERNAL_ENCODINGS_H
