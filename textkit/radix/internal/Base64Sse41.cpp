// Base64 loops at 128 bits: 12 bytes <-> 16 characters per step. Built with -mssse3 -msse4.1
// and run only when the CPU check picked this tier; the loops are those of Base64Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base64EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet) {
    Base64EncodeRun<Sse41Ops>(in, 0, n, out, Base64Consts<Sse41Ops>(alphabet.base64), alphabet);
    return n / 3 * 3;
}

std::size_t Base64EncodeLinesSse41(const unsigned char* in, std::size_t n, char* out,
                                   std::size_t lineBytes, const RadixAlphabet& alphabet) {
    return Base64EncodeLinesSimd<Sse41Ops>(Base64EncodeSse41, in, n, out, lineBytes, alphabet);
}

std::size_t Base64DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet) {
    return Base64DecodeSimd<Sse41Ops>(in, n, out, alphabet);
}

Base64LinesDecoded Base64DecodeLinesSse41(const char* in, std::size_t n, unsigned char* out,
                                          std::size_t lineChars, bool crlf,
                                          const RadixAlphabet& alphabet) {
    return Base64DecodeLinesSimd<Sse41Ops>(Base64DecodeSse41, in, n, out, lineChars, crlf,
                                           alphabet);
}

}  // namespace textkit::internal
