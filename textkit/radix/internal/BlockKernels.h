// textkit/radix/internal/BlockKernels.h: the bulk loops of the Base16 and Base32 block codecs,
// one table per family, one file per instruction set.
//
// A bulk loop handles whole blocks from the start of its input and returns how far it got; the
// portable code in BlockCodec.cpp does the rest (the last groups, padding and, when a loop
// stops early, finding the exact fault).
//
// Encode loops: `std::size_t encode(const unsigned char* in, std::size_t n, char* out)` read
// only in[0, n), consume a multiple of the group size (5 bytes for Base32, 1 for Base16), write
// exactly the characters of the bytes they consumed and return the number of bytes consumed.
//
// Decode loops: `std::size_t decode(const char* in, std::size_t n, unsigned char* out)` read
// only in[0, n) and write only within out[0, n * bits / 8). They return the number of
// characters consumed, a multiple of the group size, all of them in the alphabet; out[0,
// consumed * bits / 8) then holds their decoding. A loop stops before the first block holding
// a character outside the alphabet (it may stop earlier).
#ifndef TEXTKIT_RADIX_INTERNAL_BLOCKKERNELS_H
#define TEXTKIT_RADIX_INTERNAL_BLOCKKERNELS_H

#include <cstddef>

#include "textkit/radix/internal/BlockKernelFns.h"
#include "textkit/core/internal/CpuFeatures.h"

namespace textkit::internal {

struct Base16Kernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    BulkEncodeFn encode;
    BulkDecodeFn decode;
};

struct Base32Kernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    BulkEncodeFn encode;
    BulkDecodeFn decode;
    BulkEncodeFn encodeHex;  // the Base32hex alphabet
    BulkDecodeFn decodeHex;
};

// Most demanding first; the last row runs everywhere.
inline constexpr Base16Kernel kBase16Kernels[] = {
    {"avx2", kAvx2, Base16EncodeAvx2, Base16DecodeAvx2},
    {"sse41", kSsse3 | kSse41, Base16EncodeSse41, Base16DecodeSse41},
    {"scalar", 0, Base16EncodeScalar, Base16DecodeScalar},
};

inline constexpr Base32Kernel kBase32Kernels[] = {
    {"avx2", kAvx2, Base32EncodeAvx2, Base32DecodeAvx2, Base32HexEncodeAvx2, Base32HexDecodeAvx2},
    {"sse41", kSsse3 | kSse41, Base32EncodeSse41, Base32DecodeSse41, Base32HexEncodeSse41,
     Base32HexDecodeSse41},
    {"scalar", 0, Base32EncodeScalar, Base32DecodeScalar, Base32HexEncodeScalar,
     Base32HexDecodeScalar},
};

// The kernels this CPU runs, chosen once.
const Base16Kernel& ActiveBase16Kernel();
const Base32Kernel& ActiveBase32Kernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BLOCKKERNELS_H
