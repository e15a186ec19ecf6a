// SSE2 ASCII lower-casing kernel: sixteen bytes at a time.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textkit/strings/internal/LowerCaseKernels.h"

namespace textkit::internal {

std::size_t LowerAsciiSse2(const char* src, std::size_t n, char* dst) {
    // x + ('\x80' - 'A') moves 'A'..'Z' to the 26 smallest signed byte values.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i bit = _mm_set1_epi8(0x20);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 16) with i + 16 <= n.
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(x) != 0) break;
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(x, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(x, _mm_and_si128(upper, bit)));
    }
    return i;
}

}  // namespace textkit::internal
