// AVX2 ASCII lower-casing kernel: 32-byte blocks, two per step while there is room.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textkit/strings/internal/LowerCaseKernels.h"

namespace textkit::internal {

namespace {

// x + ('\x80' - 'A') moves 'A'..'Z' to the 26 smallest signed byte values.
inline __m256i LowerBlock(__m256i x, __m256i shift, __m256i limit, __m256i bit) {
    const __m256i upper = _mm256_cmpgt_epi8(limit, _mm256_add_epi8(x, shift));
    return _mm256_or_si256(x, _mm256_and_si256(upper, bit));
}

}  // namespace

std::size_t LowerAsciiAvx2(const char* src, std::size_t n, char* dst) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i bit = _mm256_set1_epi8(0x20);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 64) with i + 64 <= n.
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LowerBlock(a, shift, limit, bit));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32),
                            LowerBlock(b, shift, limit, bit));
    }
    // Bounds: each step loads and stores [i, i + 32) with i + 32 <= n.
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_movemask_epi8(a) != 0) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LowerBlock(a, shift, limit, bit));
    }
    return i;
}

}  // namespace textkit::internal
