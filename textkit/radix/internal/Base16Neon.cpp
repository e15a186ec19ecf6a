// Base16 and hexadecimal-text loops with AArch64 NEON: 16 bytes <-> 32 characters per step,
// the loops of Base16Simd.h through NeonOps. NEON is part of AArch64, so no flag and no CPU
// check guard this file: it is built on AArch64 only.
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base16Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

std::size_t Base16EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    return Base16EncodeSimd<NeonOps>(in, n, out, alphabet);
}

std::size_t Base16DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base16DecodeSimd<NeonOps>(in, n, out, alphabet);
}

std::size_t HexScanNeon(const char* in, std::size_t n, std::size_t* digits) {
    return HexScanSimd<NeonOps>(in, n, digits);
}

}  // namespace textkit::internal
