// Lower-casing block kernels, AVX2 (32-byte blocks): the bodies of LowerSimd.h at this width.
#include "textkit/core/internal/Simd.h"
#include "textkit/unicode/internal/LowerKernelFns.h"
#include "textkit/unicode/internal/LowerSimd.h"

namespace textkit::internal {

// Nothing here tests the CPU: a caller must know that it and the operating system support AVX2
// before calling any of these kernels, or the process can stop on an illegal instruction.
std::size_t LowerAsciiAvx2(const char* src, std::size_t n, char* dst) {
    return LowerAsciiBlocks<Avx2Ops>(src, n, dst);
}

std::size_t LowerWideAvx2(const char* src, std::size_t n, char* dst) {
    return LowerWideBlocks<Avx2Ops>(src, n, dst);
}

std::size_t LowerTwoAvx2(const char* src, std::size_t n, char* dst,
                         const LowerTwoTables* two_byte) {
    return LowerTwoBlocks<Avx2Ops>(src, n, dst, two_byte);
}

std::size_t LowerMixedAvx2(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerMixedBlocks<Avx2Ops>(src, n, dst, t);
}

// Has the same signature as LowerMixedAvx2, so a mix-up of the two still compiles; only the block
// body differs.
std::size_t LowerKeptAvx2(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerKeptBlocks<Avx2Ops>(src, n, dst, t);
}

}  // namespace textkit::internal
