// textkit/radix/internal/HexKernels.h: the fast kernels behind the hexadecimal text operations.
//
// Every kernel works on raw pointers and lengths, does whole blocks only and returns how far it
// got; the portable code in HexText.cpp does the head, the tail, the whitespace and the phase of
// an odd digit count. The rows are ordered from the most to the least demanding; the last row
// ("scalar") needs nothing and does every call completely.
//
// This header is included by files built with wide instruction-set flags: it must stay free of
// templates, inline functions and standard-library containers.
#ifndef TEXTKIT_RADIX_INTERNAL_HEXKERNELS_H
#define TEXTKIT_RADIX_INTERNAL_HEXKERNELS_H

#include <cstddef>

namespace textkit::internal {

// Writes two lower-case digits for each of the first k bytes of src[0, n) to dst[0, 2k) and
// returns k (a whole number of the kernel's blocks, at most n).
using HexEncodeFn = std::size_t (*)(const unsigned char* src, std::size_t n, char* dst);

// Scans src[0, n) from the start over whole blocks in which every byte is a hexadecimal digit or
// one of " \t\r\n"; adds the number of digits among them to *digits and returns how many bytes
// it scanned. It stops before the first block that holds any other byte (or is incomplete).
using HexScanFn = std::size_t (*)(const char* src, std::size_t n, std::size_t* digits);

// Converts src[0, k) to k / 2 bytes in dst, two digits per byte, where k is the length of the
// longest run of whole blocks at the start of src[0, n) that hold digits only; returns k (even).
using HexDecodeFn = std::size_t (*)(const char* src, std::size_t n, unsigned char* dst);

struct HexKernel {
    const char* name;
    unsigned required;  // CpuFeature bits
    HexEncodeFn encode;
    HexScanFn scan;
    HexDecodeFn decode;
};

// One group per instruction set, one file each (HexScalar.cpp, HexSsse3.cpp, HexAvx2.cpp).
std::size_t HexEncodeScalar(const unsigned char* src, std::size_t n, char* dst);
std::size_t HexScanScalar(const char* src, std::size_t n, std::size_t* digits);
std::size_t HexDecodeScalar(const char* src, std::size_t n, unsigned char* dst);

std::size_t HexEncodeSsse3(const unsigned char* src, std::size_t n, char* dst);
std::size_t HexScanSsse3(const char* src, std::size_t n, std::size_t* digits);
std::size_t HexDecodeSsse3(const char* src, std::size_t n, unsigned char* dst);

std::size_t HexEncodeAvx2(const unsigned char* src, std::size_t n, char* dst);
std::size_t HexScanAvx2(const char* src, std::size_t n, std::size_t* digits);
std::size_t HexDecodeAvx2(const char* src, std::size_t n, unsigned char* dst);

constexpr std::size_t kHexKernelCount = 3;
extern const HexKernel kHexKernels[kHexKernelCount];

// The row chosen for this CPU, once per process.
const HexKernel& ActiveHexKernel();

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_HEXKERNELS_H
