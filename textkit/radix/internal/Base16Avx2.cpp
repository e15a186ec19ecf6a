// Base16 and hexadecimal-text loops at 256 bits: 32 bytes <-> 64 characters per step. Built
// with -mavx2 -mpopcnt and run only when the CPU check picked this tier; the loops are those of
// Base16Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base16Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    return Base16EncodeSimd<Avx2Ops>(in, n, out, alphabet);
}

std::size_t Base16DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base16DecodeSimd<Avx2Ops>(in, n, out, alphabet);
}

std::size_t HexScanAvx2(const char* in, std::size_t n, std::size_t* digits) {
    return HexScanSimd<Avx2Ops>(in, n, digits);
}

}  // namespace textkit::internal
