// Lower-casing block kernels, AVX-512 (64-byte blocks): the bodies of LowerSimd.h at this width.

#include "textkit/core/internal/Simd.h"
#include "textkit/unicode/internal/LowerKernelFns.h"
#include "textkit/unicode/internal/LowerSimd.h"

namespace textkit::internal {

// AVX-512 support in the CPU and the operating system must be known before the call; AVX2 support
// does not imply it. 100 bytes hold one whole 64-byte block and 36 over, against three 32-byte
// blocks and 4 over.
std::size_t LowerAsciiAvx512(const char* src, std::size_t n, char* dst) {
    return LowerAsciiBlocks<Avx512Ops>(src, n, dst);
}

std::size_t LowerWideAvx512(const char* src, std::size_t n, char* dst) {
    return LowerWideBlocks<Avx512Ops>(src, n, dst);
}

std::size_t LowerTwoAvx512(const char* src, std::size_t n, char* dst,
                           const LowerTwoTables* two_byte) {
    return LowerTwoBlocks<Avx512Ops>(src, n, dst, two_byte);
}

// `t` reaches the block body as given, with no null check on the way.
std::size_t LowerMixedAvx512(const char* src, std::size_t n, char* dst,
                             const LowerKernelTables* t) {
    return LowerMixedBlocks<Avx512Ops>(src, n, dst, t);
}

std::size_t LowerKeptAvx512(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerKeptBlocks<Avx512Ops>(src, n, dst, t);
}

}  // namespace textkit::internal
