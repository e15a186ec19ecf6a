// Base32 and Base32hex loops at 512 bits: 40 bytes <-> 64 characters per step. Built with
// -mavx512f -mavx512bw -mavx512vl -mavx512vbmi and run only when the CPU check picked this
// tier; the loops are those of Base32Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base32Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base32EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    return Base32EncodeSimd<Avx512Ops>(in, n, out, alphabet);
}

std::size_t Base32DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    return Base32DecodeSimd<Avx512Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
