// Base16 and hexadecimal-text loops at 128 bits: 16 bytes <-> 32 characters per step. Built
// with -mssse3 -msse4.1 -mpopcnt and run only when the CPU check picked this tier; the loops
// are those of Base16Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base16Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              const RadixAlphabet& alphabet) {
    return Base16EncodeSimd<Sse41Ops>(in, n, out, alphabet);
}

std::size_t Base16DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              const RadixAlphabet& alphabet) {
    return Base16DecodeSimd<Sse41Ops>(in, n, out, alphabet);
}

std::size_t HexScanSse41(const char* in, std::size_t n, std::size_t* digits) {
    return HexScanSimd<Sse41Ops>(in, n, digits);
}

}  // namespace textkit::internal
