// textkit/radix/internal/BlockKernelFns.h: declarations of the Base16 and Base32 bulk loops
// (their contract is in BlockKernels.h). Plain declarations only, so the files built with wide
// instruction sets can include it.
#ifndef TEXTKIT_RADIX_INTERNAL_BLOCKKERNELFNS_H
#define TEXTKIT_RADIX_INTERNAL_BLOCKKERNELFNS_H

#include <cstddef>

namespace textkit::internal {

using BulkEncodeFn = std::size_t (*)(const unsigned char* in, std::size_t n, char* out);
using BulkDecodeFn = std::size_t (*)(const char* in, std::size_t n, unsigned char* out);

// Base16Avx2.cpp (-mavx2)
std::size_t Base16EncodeAvx2(const unsigned char* in, std::size_t n, char* out);
std::size_t Base16DecodeAvx2(const char* in, std::size_t n, unsigned char* out);
// Base16Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base16EncodeSse41(const unsigned char* in, std::size_t n, char* out);
std::size_t Base16DecodeSse41(const char* in, std::size_t n, unsigned char* out);
// Base16Scalar.cpp
std::size_t Base16EncodeScalar(const unsigned char* in, std::size_t n, char* out);
std::size_t Base16DecodeScalar(const char* in, std::size_t n, unsigned char* out);

// Base32Avx2.cpp (-mavx2)
std::size_t Base32EncodeAvx2(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32DecodeAvx2(const char* in, std::size_t n, unsigned char* out);
std::size_t Base32HexEncodeAvx2(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32HexDecodeAvx2(const char* in, std::size_t n, unsigned char* out);
// Base32Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base32EncodeSse41(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32DecodeSse41(const char* in, std::size_t n, unsigned char* out);
std::size_t Base32HexEncodeSse41(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32HexDecodeSse41(const char* in, std::size_t n, unsigned char* out);
// Base32Scalar.cpp
std::size_t Base32EncodeScalar(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32DecodeScalar(const char* in, std::size_t n, unsigned char* out);
std::size_t Base32HexEncodeScalar(const unsigned char* in, std::size_t n, char* out);
std::size_t Base32HexDecodeScalar(const char* in, std::size_t n, unsigned char* out);

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BLOCKKERNELFNS_H
