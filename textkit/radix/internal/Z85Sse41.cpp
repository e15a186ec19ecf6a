// Z85 loops at 128 bits: 12 bytes -> 15 characters and 10 characters -> 8 bytes per step.
// Built with -mssse3 -msse4.1 and run only when the CPU check picked this tier; the loops are
// those of Z85Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"
#include "textkit/radix/internal/Z85Simd.h"

namespace textkit::internal {

std::size_t Z85EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                           const RadixAlphabet& alphabet) {
    return Z85EncodeSimd<Sse41Ops>(in, n, out, alphabet);
}

std::size_t Z85DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                           const RadixAlphabet& alphabet) {
    return Z85DecodeSimd<Sse41Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
