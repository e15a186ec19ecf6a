// The SSE4.1 whitespace removal: the 16-byte body of CompactSimd.h. Built with -mssse3
// -msse4.1 -mpopcnt.
#include "textkit/core/internal/Simd.h"
#include "textkit/strings/internal/CompactKernelFns.h"
#include "textkit/strings/internal/CompactSimd.h"

namespace textkit::internal {

std::size_t CompactDigitsSse41(const char* src, std::size_t n, char* dst) {
    return CompactDigitsSimd<Sse41Ops>(src, n, dst);
}

}  // namespace textkit::internal
