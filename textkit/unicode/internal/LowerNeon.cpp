// Lower-casing block kernels, AArch64 NEON (16-byte blocks): the bodies of LowerSimd.h through
// NeonOps. Built on AArch64 only, without flags.
#include "textkit/core/internal/Simd.h"
#include "textkit/unicode/internal/LowerKernelFns.h"
#include "textkit/unicode/internal/LowerSimd.h"

namespace textkit::internal {

std::size_t LowerAsciiNeon(const char* src, std::size_t n, char* dst) {
    return LowerAsciiBlocks<NeonOps>(src, n, dst);
}

std::size_t LowerWideNeon(const char* src, std::size_t n, char* dst) {
    return LowerWideBlocks<NeonOps>(src, n, dst);
}

std::size_t LowerTwoNeon(const char* src, std::size_t n, char* dst,
                         const LowerTwoTables* two_byte) {
    return LowerTwoBlocks<NeonOps>(src, n, dst, two_byte);
}

std::size_t LowerMixedNeon(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerMixedBlocks<NeonOps>(src, n, dst, t);
}

std::size_t LowerKeptNeon(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerKeptBlocks<NeonOps>(src, n, dst, t);
}

}  // namespace textkit::internal
