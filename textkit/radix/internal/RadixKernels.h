// textkit/radix/internal/RadixKernels.h: the raw loops of every radix codec, one row per
// instruction-set tier.
//
// The tolerant Base64 codec, the strict block codecs and the hexadecimal text operations all
// run on these loops. ActiveRadixKernel() picks the first row this CPU runs, once; tests call
// every supported row directly (ForEachSupportedKernel). Every row computes the same results
// (only decodeLines64 may stop at an earlier line on one row than on another): the rows differ
// in speed. A row may reuse a lower tier's loop for a family it has no faster loop for.
//
// The loops work on raw memory, know nothing of padding, line rules or tolerance, and take the
// alphabet as data (RadixAlphabets.h). They handle whole blocks from the start of their input
// and return how far they got; the portable code of each codec does the rest. None of them
// allocates, and `in` and `out` must not overlap.
//
// Encode loops: encode2 (1 byte -> 8 characters), encode16 (1 -> 2), encode32 (5 -> 8),
// encode64 (3 -> 4), encode85 (4 -> 5)
//     encode(in, n, out, alphabet) encodes the first k bytes of in[0, n), k a multiple of the
//     group size, and returns k; it reads only in[0, n) and writes exactly the k / group * chars
//     characters of those bytes. encode64 always takes every whole group (k = n / 3 * 3); the
//     others may leave up to a few blocks to the caller.
//
// Decode loops: decode2, decode16, decode32, decode64, decode85
//     decode(in, n, out, alphabet) decodes whole groups from the start of in[0, n) and stops
//     before the first block that holds a character outside the alphabet, or for decode85 a
//     group whose value is above 2^32 - 1 (it may stop earlier;
//     decode64 stops exactly at the first such group). It returns the characters consumed, a
//     multiple of the group size, all in the alphabet; out[0, consumed * bits / 8) then holds
//     their bytes. It reads only in[0, n) and writes only within out[0, n * bits / 8) (bytes
//     past the decoded ones may be scratch). "=", line ends and every byte above 127 are
//     outside every alphabet. decode16 reads digits in either case for either alphabet.
//
// encodeLines64(in, n, out, lineBytes, alphabet)
//     Encodes the whole lines of in[0, n): L = n / lineBytes lines of lineBytes bytes each
//     (lineBytes a positive multiple of 3; 57 bytes make a 76-character line), every line
//     followed by one line feed. Reads only in[0, n), writes exactly out[0, L * (lineBytes / 3
//     * 4 + 1)) and returns L * lineBytes. To put line feeds only between lines, pass n - 1 and
//     encode the last (possibly full) line with encode64.
//
// decodeLines64(in, n, out, lineChars, crlf, alphabet)
//     Decodes whole lines from the start of in[0, n): a line is lineChars characters (a
//     positive multiple of 4), every one in the alphabet, followed by a line feed or, when
//     `crlf`, by a carriage return and a line feed (each line on its own). Stops before the
//     first line that is not so, or whose end is not inside in[0, n) (it may stop earlier).
//     Returns {consumed, written}: the characters of the lines, line ends included, and the
//     lineChars / 4 * 3 bytes of each line, in out[0, written). Reads only in[0, n); writes only
//     within out[0, n / 4 * 3).
//
// scanHex(in, n, digits)
//     Scans in[0, n) from the start over whole blocks in which every byte is a hexadecimal
//     digit (either case) or one of " \t\r\n"; adds the number of digits among them to *digits
//     and returns how many bytes it scanned. It stops before the first block that holds any
//     other byte (or is incomplete).
#ifndef TEXTKIT_RADIX_INTERNAL_RADIXKERNELS_H
#define TEXTKIT_RADIX_INTERNAL_RADIXKERNELS_H

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

struct RadixKernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    RadixEncodeFn encode16;
    RadixDecodeFn decode16;
    HexScanFn scanHex;
    RadixEncodeFn encode32;
    RadixDecodeFn decode32;
    RadixEncodeFn encode64;
    Base64EncodeLinesFn encodeLines64;
    RadixDecodeFn decode64;
    Base64DecodeLinesFn decodeLines64;
    RadixEncodeFn encode2;
    RadixDecodeFn decode2;
    RadixEncodeFn encode85;
    RadixDecodeFn decode85;
};

// Most demanding first; the last row runs everywhere.
inline constexpr RadixKernel kRadixKernels[] = {
#if defined(__x86_64__)
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi | kPopcnt, Base16EncodeAvx512,
     Base16DecodeAvx512, HexScanAvx512, Base32EncodeAvx512, Base32DecodeAvx512, Base64EncodeAvx512,
     Base64EncodeLinesAvx512, Base64DecodeAvx512, Base64DecodeLinesAvx512, Base2EncodeAvx512,
     Base2DecodeAvx512, Z85EncodeAvx512, Z85DecodeAvx512},
    {"avx2", kAvx2 | kPopcnt, Base16EncodeAvx2, Base16DecodeAvx2, HexScanAvx2, Base32EncodeAvx2,
     Base32DecodeAvx2, Base64EncodeAvx2, Base64EncodeLinesAvx2, Base64DecodeAvx2,
     Base64DecodeLinesAvx2, Base2EncodeAvx2, Base2DecodeAvx2, Z85EncodeScalar, Z85DecodeAvx2},
    {"sse41", kSsse3 | kSse41 | kPopcnt, Base16EncodeSse41, Base16DecodeSse41, HexScanSse41,
     Base32EncodeSse41, Base32DecodeSse41, Base64EncodeSse41, Base64EncodeLinesSse41,
     Base64DecodeSse41, Base64DecodeLinesSse41, Base2EncodeSse41, Base2DecodeSse41, Z85EncodeScalar,
     Z85DecodeScalar},
#elif defined(__aarch64__)
    {"neon", kNeon, Base16EncodeNeon, Base16DecodeNeon, HexScanNeon, Base32EncodeNeon,
     Base32DecodeNeon, Base64EncodeNeon, Base64EncodeLinesNeon, Base64DecodeNeon,
     Base64DecodeLinesNeon, Base2EncodeNeon, Base2DecodeNeon, Z85EncodeScalar, Z85DecodeScalar},
#endif
    {"scalar", 0, Base16EncodeScalar, Base16DecodeScalar, HexScanScalar, Base32EncodeScalar,
     Base32DecodeScalar, Base64EncodeScalar, Base64EncodeLinesScalar, Base64DecodeScalar,
     Base64DecodeLinesScalar, Base2EncodeScalar, Base2DecodeScalar, Z85EncodeScalar,
     Z85DecodeScalar},
};

// The row this CPU runs, chosen on the first call and never changed.
const RadixKernel& ActiveRadixKernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_RADIXKERNELS_H
