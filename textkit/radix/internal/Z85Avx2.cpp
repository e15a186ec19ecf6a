// Z85 decoding at 256 bits: 20 characters -> 16 bytes per step.
// Built with -mavx2 and run only when the CPU check picked this tier; the loops are
// those of Z85Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"
#include "textkit/radix/internal/Z85Simd.h"

namespace textkit::internal {

std::size_t Z85DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                          const RadixAlphabet& alphabet) {
    return Z85DecodeSimd<Avx2Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
