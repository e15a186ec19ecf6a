// Base32 and Base32hex loops at 256 bits: 20 bytes <-> 32 characters per step. Built with
// -mavx2 and run only when the CPU check picked this tier; the loops are those of Base32Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base32Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base32EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    return Base32EncodeSimd<Avx2Ops>(in, n, out, alphabet);
}

std::size_t Base32DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base32DecodeSimd<Avx2Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
