// The AVX-512 whitespace removal: 64 bytes per step, the digits packed together with one
// byte compression (VBMI2). Built with the AVX-512 F, BW, VL, VBMI and VBMI2 flags and -mpopcnt.
#include <immintrin.h>

#include <cstdint>

#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {

std::size_t CompactDigitsAvx512(const char* src, std::size_t n, char* dst) {
    const __m512i space = _mm512_set1_epi8(' ');
    std::size_t i = 0, o = 0;
    // Reads src[i, i + 64) and writes dst[o, o + 64) with o <= i: in bounds while i + 64 <= n.
    // The compression goes to a register and a plain store, which is much faster than a
    // compressing store to memory.
    // Two blocks per step, so that the second compression need not wait for the first's count.
    // Reads src[i, i + 128) and writes dst[o, o + 128) at most: in bounds while i + 128 <= n.
    for (; i + 128 <= n; i += 128) {
        const __m512i v0 = _mm512_loadu_si512(src + i);
        const __m512i v1 = _mm512_loadu_si512(src + i + 64);
        const __mmask64 d0 = _mm512_cmpgt_epu8_mask(v0, space);
        const __mmask64 d1 = _mm512_cmpgt_epu8_mask(v1, space);
        const __m512i p0 = _mm512_maskz_compress_epi8(d0, v0);
        const __m512i p1 = _mm512_maskz_compress_epi8(d1, v1);
        const std::size_t k0 = static_cast<std::size_t>(_mm_popcnt_u64(d0));
        _mm512_storeu_si512(dst + o, p0);
        _mm512_storeu_si512(dst + o + k0, p1);
        o += k0 + static_cast<std::size_t>(_mm_popcnt_u64(d1));
    }
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(src + i);
        const __mmask64 digits = _mm512_cmpgt_epu8_mask(v, space);
        _mm512_storeu_si512(dst + o, _mm512_maskz_compress_epi8(digits, v));
        o += static_cast<std::size_t>(_mm_popcnt_u64(digits));
    }
    // The tail: reads and writes only the n - i bytes left, through masks.
    if (i < n) {
        const __mmask64 left = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n - i));
        const __m512i v = _mm512_maskz_loadu_epi8(left, src + i);
        const __mmask64 digits = _mm512_mask_cmpgt_epu8_mask(left, v, space);
        const std::size_t k = static_cast<std::size_t>(_mm_popcnt_u64(digits));
        _mm512_mask_storeu_epi8(dst + o, _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(k)),
                                _mm512_maskz_compress_epi8(digits, v));
        o += k;
    }
    return o;
}

}  // namespace textkit::internal
