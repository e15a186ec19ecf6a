// The portable whitespace removal: every byte is stored, and the output advances past digits
// only, so the loop has no branch on the data; the bytes it drops are checked on the way.
#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {

std::size_t CompactDigitsScalar(const char* src, std::size_t n, char* dst) {
    std::size_t o = 0;
    bool bad = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        dst[o] = static_cast<char>(c);  // o <= i < n: inside dst
        o += c > ' ' ? 1 : 0;
        bad |= c < ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    return bad ? kCompactBadByte : o;
}

}  // namespace textkit::internal
