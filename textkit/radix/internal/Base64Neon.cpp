// Base64 loops with AArch64 NEON: 12 bytes <-> 16 characters per step, the loops of
// Base64Simd.h through NeonOps. Built on AArch64 only, without flags.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base64EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    Base64EncodeRun<NeonOps>(in, 0, n, out, Base64Consts<NeonOps>(alphabet.base64), alphabet);
    return n / 3 * 3;
}

std::size_t Base64EncodeLinesNeon(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet) {
    return Base64EncodeLinesSimd<NeonOps>(Base64EncodeNeon, in, n, out, lineBytes, alphabet);
}

std::size_t Base64DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base64DecodeSimd<NeonOps>(in, n, out, alphabet);
}

Base64LinesDecoded Base64DecodeLinesNeon(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    return Base64DecodeLinesSimd<NeonOps>(Base64DecodeNeon, in, n, out, lineChars, crlf, alphabet);
}

}  // namespace textkit::internal
