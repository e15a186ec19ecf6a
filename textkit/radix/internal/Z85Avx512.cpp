// Z85 loops at 512 bits: 48 bytes -> 60 characters and 40 characters -> 32 bytes per step.
// Built with -mavx512f -mavx512bw -mavx512vl -mavx512vbmi and run only when the CPU check picked
// this tier; the loops are those of Z85Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"
#include "textkit/radix/internal/Z85Simd.h"

namespace textkit::internal {

std::size_t Z85EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
    return Z85EncodeSimd<Avx512Ops>(in, n, out, alphabet);
}

std::size_t Z85DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet) {
    return Z85DecodeSimd<Avx512Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
