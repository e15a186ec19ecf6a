// Base2 loops at 256 bits: 32 bytes <-> 256 characters per step. Built with
// -mavx2 and run only when the CPU check picked this tier; the loops are those of Base2Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base2Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base2EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
    return Base2EncodeSimd<Avx2Ops>(in, n, out, alphabet);
}

std::size_t Base2DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet) {
    return Base2DecodeSimd<Avx2Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
