// Lower-casing block kernels, SSE4.1 (16-byte blocks): the bodies of LowerSimd.h at this width.
#include "textkit/core/internal/Simd.h"
#include "textkit/unicode/internal/LowerKernelFns.h"
#include "textkit/unicode/internal/LowerSimd.h"

namespace textkit::internal {

// Each function passes its arguments straight to the matching block template of LowerSimd.h,
// instantiated with Sse41Ops, and returns that template's result as it is. Nothing is checked or
// kept here, so whatever a template requires of lengths, buffers and tables falls on the caller of
// the function that wraps it.
std::size_t LowerAsciiSse41(const char* src, std::size_t n, char* dst) {
    return LowerAsciiBlocks<Sse41Ops>(src, n, dst);
}

std::size_t LowerWideSse41(const char* src, std::size_t n, char* dst) {
    return LowerWideBlocks<Sse41Ops>(src, n, dst);
}

std::size_t LowerTwoSse41(const char* src, std::size_t n, char* dst,
                          const LowerTwoTables* two_byte) {
    return LowerTwoBlocks<Sse41Ops>(src, n, dst, two_byte);
}

std::size_t LowerMixedSse41(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerMixedBlocks<Sse41Ops>(src, n, dst, t);
}

std::size_t LowerKeptSse41(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    return LowerKeptBlocks<Sse41Ops>(src, n, dst, t);
}

}  // namespace textkit::internal
