// The portable whitespace removal: every byte is stored, and the output advances past digits
// only, so the loop has no branch on the data.
#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {

std::size_t CompactDigitsScalar(const char* src, std::size_t n, char* dst) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = src[i];
        dst[o] = c;  // o <= i < n: inside dst
        o += static_cast<unsigned char>(c) > ' ' ? 1 : 0;
    }
    return o;
}

}  // namespace textkit::internal
