// Base2 loops at 512 bits: 64 bytes <-> 512 characters per step. Built with
// -mavx512f -mavx512bw -mavx512vl -mavx512vbmi and run only when the CPU check picked this tier;
// the loops are those of Base2Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base2Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base2EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet) {
    return Base2EncodeSimd<Avx512Ops>(in, n, out, alphabet);
}

std::size_t Base2DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet) {
    return Base2DecodeSimd<Avx512Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
