// AVX2 ASCII lower-casing kernel: 32-byte blocks, two per step while there is room.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerKernelFns.h"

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

std::size_t LowerWideAvx2(const char* src, std::size_t n, char* dst) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i bit = _mm256_set1_epi8(0x20);
    const __m256i e3 = _mm256_set1_epi8(static_cast<char>(0xE3));
    const __m256i span = _mm256_set1_epi8(0xEF - 0xE3);
    const __m256i c0 = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i x80 = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i ea = _mm256_set1_epi8(static_cast<char>(0xEA));
    const __m256i ed = _mm256_set1_epi8(static_cast<char>(0xED));
    const __m256i ef = _mm256_set1_epi8(static_cast<char>(0xEF));
    const __m256i bc = _mm256_set1_epi8(static_cast<char>(0xBC));
    const __m256i a1 = _mm256_set1_epi8(static_cast<char>(0xA1));
    const __m256i caps = _mm256_set1_epi8(0xBA - 0xA1);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 32) with i + 32 <= n.
    while (i + 32 <= n) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_sub_epi8(x, e3);
        const __m256i in_range = _mm256_cmpeq_epi8(_mm256_min_epu8(d, span), d);
        const __m256i excluded =
            _mm256_or_si256(_mm256_cmpeq_epi8(x, ea), _mm256_cmpeq_epi8(x, ed));
        const auto lead = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_andnot_si256(excluded, in_range)));
        const auto cont = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(x, c0), x80)));
        const auto ascii = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
        // Every byte is ASCII, a lead byte or a continuation byte, and the continuation bytes
        // are exactly the two after each lead byte (the first byte, a boundary, is none).
        if ((ascii | lead | cont) != 0xFFFFFFFFu) break;
        if (cont != ((lead << 1) | (lead << 2))) break;
        // Full-width capitals: EF BC A1..BA.
        const auto lead_ef =
            lead & static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, ef)));
        const auto second_bc =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, bc)));
        const __m256i t = _mm256_sub_epi8(x, a1);
        const auto third_cap = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(t, caps), t)));
        if ((lead_ef & (second_bc >> 1) & (third_cap >> 2)) != 0) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LowerBlock(x, shift, limit, bit));
        // A sequence cut by the block's end is left for the next step.
        i += (lead >> 31) != 0 ? 31 : ((lead >> 30) & 1) != 0 ? 30 : 32;
    }
    return i;
}

std::size_t LowerTwoAvx2(const char* src, std::size_t n, char* dst, const LowerEntry* two_byte) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i bit = _mm256_set1_epi8(0x20);
    const __m256i c2 = _mm256_set1_epi8(static_cast<char>(0xC2));
    const __m256i span = _mm256_set1_epi8(0xDF - 0xC2);
    const __m256i c0 = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i x80 = _mm256_set1_epi8(static_cast<char>(0x80));
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 32) with i + 32 <= n; the two-byte sequences
    // read lie inside that block.
    while (i + 32 <= n) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_sub_epi8(x, c2);
        const auto lead = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, span), d)));
        const auto cont = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(x, c0), x80)));
        const auto ascii = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
        // Every byte is ASCII, a lead byte C2..DF or the continuation byte right after one.
        if ((ascii | lead | cont) != 0xFFFFFFFFu || cont != (lead << 1)) break;
        // A sequence cut by the block's end is left for the next step.
        const std::size_t take = (lead >> 31) != 0 ? 31 : 32;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), LowerBlock(x, shift, limit, bit));
        bool same_length = true;
        for (std::uint32_t m = take == 32 ? lead : lead & 0x7FFFFFFFu; m != 0; m &= m - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(m));
            const LowerEntry& e = two_byte[((s[at] & 0x1Fu) << 6) | (s[at + 1] & 0x3Fu)];
            if (e.len == 2) {
                std::memcpy(dst + at, &e.bytes, 2);  // little-endian: first byte lowest
            } else if (!(e.flags & LowerEntry::kCapitalSigma) ||
                       !LowerSigmaInBlock(s, i, at, i + take, two_byte, dst + at)) {
                same_length = false;
                break;
            }
        }
        if (!same_length) break;
        i += take;
    }
    return i;
}

}  // namespace textkit::internal
