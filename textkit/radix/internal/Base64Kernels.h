// textkit/radix/internal/Base64Kernels.h: the Base64 bulk loops shared by the tolerant text
// codec (Base64.h) and the strict block codecs (BlockCodec.h).
//
// One row per instruction set, most demanding first; ActiveBase64Kernel() picks the first row
// this CPU runs, once. Every row computes the same results (only decodeLines may stop at an
// earlier line on one row than on another): the loops differ in speed. Tests call each
// supported row directly (ForEachSupportedKernel).
//
// The loops work on raw memory and know nothing of padding or tolerance. encode and decode
// handle all the whole groups they are given (a wide loop finishes short inputs itself), so a
// caller needs portable code only for the last partial group and for the characters at which
// a decode loop stops. None of them allocates, and `in` and `out` must not overlap.
//
// encode(in, n, out, alphabet)
//     Encodes the n / 3 whole 3-byte groups of in[0, n) in the given alphabet, without padding.
//     Reads only in[0, n), writes exactly out[0, n / 3 * 4) and returns n / 3 * 3, the number
//     of bytes consumed. The last n % 3 bytes are left to the caller.
//
// encodeLines(in, n, out, lineBytes, alphabet)
//     Encodes the whole lines of in[0, n): L = n / lineBytes lines of lineBytes bytes each
//     (lineBytes a positive multiple of 3; 57 bytes make a 76-character line). Every line is
//     written as lineBytes / 3 * 4 characters followed by one line feed. Reads only in[0, n),
//     writes exactly out[0, L * (lineBytes / 3 * 4 + 1)) and returns L * lineBytes, the number
//     of bytes consumed. To put line feeds only between lines, pass n - 1 and encode the last
//     (possibly full) line with encode.
//
// decode(in, n, out, alphabet)
//     Decodes the 4-character groups of in[0, n) (groups start at 0, 4, 8, ...) up to the first
//     group that holds a character outside the alphabet. "=", carriage return, line feed,
//     every byte above 127 and every character of the other alphabet are outside it. Returns g,
//     the offset of that group, or n / 4 * 4 when every whole group is valid; g is a multiple
//     of 4 and out[0, g / 4 * 3) holds the 3 bytes of each group before it. Reads only
//     in[0, n); writes only within out[0, n / 4 * 3) (bytes past g / 4 * 3 may be scratch).
//     A caller that meets a character outside the alphabet at in[g, g + 4) decides what it
//     means: the tolerant codec skips or decodes it by its own rules and calls decode again
//     after it, a strict codec reports the exact offset.
//
// decodeLines(in, n, out, lineChars, crlf, alphabet)
//     Decodes whole lines from the start of in[0, n): a line is lineChars characters (a
//     positive multiple of 4), every one in the alphabet, followed by a line feed or, when
//     `crlf`, by a carriage return and a line feed (each line on its own). Stops before the
//     first line that is not so, or whose end is not inside in[0, n) (it may stop earlier).
//     Returns {consumed, written}: the characters of the lines, line ends included, and the
//     lineChars / 4 * 3 bytes of each line, in out[0, written). Reads only in[0, n); writes only
//     within out[0, n / 4 * 3).
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64KERNELS_H
#define TEXTKIT_RADIX_INTERNAL_BASE64KERNELS_H

#include <cstddef>

#include "textkit/radix/internal/Base64KernelFns.h"
#include "textkit/core/internal/CpuFeatures.h"

namespace textkit::internal {

struct Base64Kernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    Base64EncodeFn encode;
    Base64EncodeLinesFn encodeLines;
    Base64DecodeFn decode;
    Base64DecodeLinesFn decodeLines;
};

// Most demanding first; the last row runs everywhere.
inline constexpr Base64Kernel kBase64Kernels[] = {
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi, Base64EncodeAvx512,
     Base64EncodeLinesAvx512, Base64DecodeAvx512, Base64DecodeLinesAvx512},
    {"avx2", kAvx2, Base64EncodeAvx2, Base64EncodeLinesAvx2, Base64DecodeAvx2,
     Base64DecodeLinesAvx2},
    {"sse41", kSsse3 | kSse41, Base64EncodeSse41, Base64EncodeLinesSse41, Base64DecodeSse41,
     Base64DecodeLinesSse41},
    {"scalar", 0, Base64EncodeScalar, Base64EncodeLinesScalar, Base64DecodeScalar,
     Base64DecodeLinesScalar},
};

// The kernel this CPU runs, chosen on the first call and never changed.
const Base64Kernel& ActiveBase64Kernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64KERNELS_H
