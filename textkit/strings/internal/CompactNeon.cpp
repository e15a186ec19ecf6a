// The AArch64 NEON whitespace removal: the 16-byte body of CompactSimd.h through NeonOps.
// Built on AArch64 only, without flags.
#include "textkit/core/internal/Simd.h"
#include "textkit/strings/internal/CompactKernelFns.h"
#include "textkit/strings/internal/CompactSimd.h"

namespace textkit::internal {

std::size_t CompactDigitsNeon(const char* src, std::size_t n, char* dst) {
    return CompactDigitsSimd<NeonOps>(src, n, dst);
}

}  // namespace textkit::internal
