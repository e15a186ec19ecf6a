// Base2 loops with AArch64 NEON: 16 bytes <-> 128 characters per step, the loops of
// Base2Simd.h through NeonOps. Built on AArch64 only, without flags.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base2Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base2EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
    return Base2EncodeSimd<NeonOps>(in, n, out, alphabet);
}

std::size_t Base2DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet) {
    return Base2DecodeSimd<NeonOps>(in, n, out, alphabet);
}

}  // namespace textkit::internal
