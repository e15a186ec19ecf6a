// Base32 and Base32hex loops with AArch64 NEON: 10 bytes <-> 16 characters per step, the
// loops of Base32Simd.h through NeonOps. Built on AArch64 only, without flags.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base32Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base32EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    return Base32EncodeSimd<NeonOps>(in, n, out, alphabet);
}

std::size_t Base32DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base32DecodeSimd<NeonOps>(in, n, out, alphabet);
}

}  // namespace textkit::internal
