// The AVX-512 whitespace removal: 64 bytes per step, the digits packed together with one
// byte compression (VBMI2) and every byte checked with one byte permutation (VBMI).
// Built with the AVX-512 F, BW, VL, VBMI and VBMI2 flags and -mpopcnt.
#include <immintrin.h>

#include <cstdint>

#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {

namespace {

// Indexed by a byte's low six bits, the one hexadecimal digit or whitespace byte with those
// bits (no two share them), or that index plus one, which no byte with those bits equals. So a
// byte equals its entry exactly when it is a digit or one of " \t\r\n".
struct HexTextTable {
    char entry[64];
};

constexpr bool IsHexTextByte(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ' ' ||
           c == '\t' || c == '\r' || c == '\n';
}

constexpr HexTextTable MakeHexTextTable() {
    HexTextTable t{};
    for (int i = 0; i < 64; ++i) t.entry[i] = static_cast<char>(i + 1);
    for (int c = 0; c < 128; ++c) {
        if (IsHexTextByte(c)) t.entry[c & 63] = static_cast<char>(c);
    }
    return t;
}

alignas(64) constexpr HexTextTable kHexTextTable = MakeHexTextTable();

// acc with the bits set where a byte of v is neither a digit nor whitespace: it stays zero
// over good text. (The zero-masked permutation, with every lane on, is the plain one; GCC 12's
// header warns about the plain form.)
inline __m512i AddBadBytes(__m512i acc, __m512i v, __m512i table) {
    const __m512i entry = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, v, table);
    return _mm512_ternarylogic_epi64(acc, v, entry, 0xF6);  // acc | (v ^ entry)
}

}  // namespace

std::size_t CompactDigitsAvx512(const char* src, std::size_t n, char* dst) {
    const __m512i space = _mm512_set1_epi8(' ');
    const __m512i table = _mm512_load_si512(kHexTextTable.entry);
    __m512i bad = _mm512_setzero_si512();
    std::size_t i = 0, o = 0;
    // The compression goes to a register and a plain store, which is much faster than a
    // compressing store to memory.
    // Two blocks per step, so that the second compression need not wait for the first's count.
    // Reads src[i, i + 128) and writes dst[o, o + 128) at most, with o <= i: in bounds while
    // i + 128 <= n.
    for (; i + 128 <= n; i += 128) {
        const __m512i v0 = _mm512_loadu_si512(src + i);
        const __m512i v1 = _mm512_loadu_si512(src + i + 64);
        const __mmask64 d0 = _mm512_cmpgt_epu8_mask(v0, space);
        const __mmask64 d1 = _mm512_cmpgt_epu8_mask(v1, space);
        bad = AddBadBytes(AddBadBytes(bad, v0, table), v1, table);
        const __m512i p0 = _mm512_maskz_compress_epi8(d0, v0);
        const __m512i p1 = _mm512_maskz_compress_epi8(d1, v1);
        const std::size_t k0 = static_cast<std::size_t>(_mm_popcnt_u64(d0));
        _mm512_storeu_si512(dst + o, p0);
        _mm512_storeu_si512(dst + o + k0, p1);
        o += k0 + static_cast<std::size_t>(_mm_popcnt_u64(d1));
    }
    // Reads src[i, i + 64) and writes dst[o, o + 64): in bounds while i + 64 <= n.
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(src + i);
        const __mmask64 digits = _mm512_cmpgt_epu8_mask(v, space);
        bad = AddBadBytes(bad, v, table);
        _mm512_storeu_si512(dst + o, _mm512_maskz_compress_epi8(digits, v));
        o += static_cast<std::size_t>(_mm_popcnt_u64(digits));
    }
    // The tail: reads and writes only the n - i bytes left, through masks.
    if (i < n) {
        const __mmask64 left = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n - i));
        // The lanes past the end hold spaces, which are neither copied nor bad.
        const __m512i v = _mm512_mask_loadu_epi8(space, left, src + i);
        const __mmask64 digits = _mm512_cmpgt_epu8_mask(v, space);
        bad = AddBadBytes(bad, v, table);
        const std::size_t k = static_cast<std::size_t>(_mm_popcnt_u64(digits));
        _mm512_mask_storeu_epi8(dst + o, _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(k)),
                                _mm512_maskz_compress_epi8(digits, v));
        o += k;
    }
    return _mm512_test_epi64_mask(bad, bad) != 0 ? kCompactBadByte : o;
}

}  // namespace textkit::internal
