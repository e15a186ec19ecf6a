// Base32 and Base32hex loops at 128 bits: 10 bytes <-> 16 characters per step. Built with
// -mssse3 -msse4.1 and run only when the CPU check picked this tier; the loops are those of
// Base32Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base32Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base32EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet) {
    return Base32EncodeSimd<Sse41Ops>(in, n, out, alphabet);
}

std::size_t Base32DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet) {
    return Base32DecodeSimd<Sse41Ops>(in, n, out, alphabet);
}

}  // namespace textkit::internal
