// Base2 loops at 128 bits: 16 bytes <-> 128 characters per step. Built with
// -mssse3 -msse4.1 and run only when the CPU check picked this tier; the loops are those of
// Base2Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base2Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base2EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    return Base2EncodeSimd<Sse41Ops>(in, n, out, alphabet);
}

std::size_t Base2DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base2DecodeSimd<Sse41Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
