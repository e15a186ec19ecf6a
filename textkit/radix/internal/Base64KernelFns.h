// textkit/radix/internal/Base64KernelFns.h: declarations of the Base64 bulk loops, one set per
// instruction set (their contracts are in Base64Kernels.h). Plain declarations only, so the
// files built with wide instruction-set flags can include it.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64KERNELFNS_H
#define TEXTKIT_RADIX_INTERNAL_BASE64KERNELFNS_H

#include <cstddef>

namespace textkit::internal {

// The two alphabets of RFC 4648: section 4 ("+", "/") and section 5, URL- and file-name-safe
// ("-", "_"). Both share "A"-"Z", "a"-"z", "0"-"9" for the values 0 to 61.
enum class Base64Alphabet : unsigned char { kStandard = 0, kUrl = 1 };

using Base64EncodeFn = std::size_t (*)(const unsigned char* in, std::size_t n, char* out,
                                       Base64Alphabet alphabet);
using Base64EncodeLinesFn = std::size_t (*)(const unsigned char* in, std::size_t n, char* out,
                                            std::size_t lineBytes, Base64Alphabet alphabet);
using Base64DecodeFn = std::size_t (*)(const char* in, std::size_t n, unsigned char* out,
                                       Base64Alphabet alphabet);

// What a line decoding loop consumed (characters, line ends included) and wrote (bytes).
struct Base64LinesDecoded {
    std::size_t consumed;
    std::size_t written;
};
using Base64DecodeLinesFn = Base64LinesDecoded (*)(const char* in, std::size_t n,
                                                   unsigned char* out, std::size_t lineChars,
                                                   bool crlf, Base64Alphabet alphabet);

// The line decoding loop on top of a decode loop, one line at a time (Base64Scalar.cpp); the
// kernels use it for line lengths they have no special loop for.
Base64LinesDecoded Base64DecodeLinesWith(Base64DecodeFn decode, const char* in, std::size_t n,
                                         unsigned char* out, std::size_t lineChars, bool crlf,
                                         Base64Alphabet alphabet);

// Base64Avx512.cpp (-mavx512f -mavx512bw -mavx512vl -mavx512vbmi)
std::size_t Base64EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               Base64Alphabet alphabet);
std::size_t Base64EncodeLinesAvx512(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, Base64Alphabet alphabet);
std::size_t Base64DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               Base64Alphabet alphabet);
Base64LinesDecoded Base64DecodeLinesAvx512(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           Base64Alphabet alphabet);

// Base64Avx2.cpp (-mavx2)
std::size_t Base64EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             Base64Alphabet alphabet);
std::size_t Base64EncodeLinesAvx2(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, Base64Alphabet alphabet);
std::size_t Base64DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             Base64Alphabet alphabet);
Base64LinesDecoded Base64DecodeLinesAvx2(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf, Base64Alphabet alphabet);

// Base64Sse41.cpp (-mssse3 -msse4.1)
std::size_t Base64EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              Base64Alphabet alphabet);
std::size_t Base64EncodeLinesSse41(const unsigned char* in, std::size_t n, char* out,
                                   std::size_t lineBytes, Base64Alphabet alphabet);
std::size_t Base64DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              Base64Alphabet alphabet);
Base64LinesDecoded Base64DecodeLinesSse41(const char* in, std::size_t n, unsigned char* out,
                                          std::size_t lineChars, bool crlf,
                                          Base64Alphabet alphabet);

// Base64Scalar.cpp (portable)
std::size_t Base64EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               Base64Alphabet alphabet);
std::size_t Base64EncodeLinesScalar(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, Base64Alphabet alphabet);
std::size_t Base64DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               Base64Alphabet alphabet);
Base64LinesDecoded Base64DecodeLinesScalar(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           Base64Alphabet alphabet);

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64KERNELFNS_H
