// Base16 and hexadecimal-text loops at 512 bits: 64 bytes <-> 128 characters per step. Built
// with -mavx512f -mavx512bw -mavx512vl -mavx512vbmi -mpopcnt and run only when the CPU check
// picked this tier; the loops are those of Base16Simd.h.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base16Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    return Base16EncodeSimd<Avx512Ops>(in, n, out, alphabet);
}

std::size_t Base16DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    return Base16DecodeSimd<Avx512Ops>(in, n, out, alphabet);
}

std::size_t HexScanAvx512(const char* in, std::size_t n, std::size_t* digits) {
    return HexScanSimd<Avx512Ops>(in, n, digits);
}

}  // namespace textkit::internal
