// SSE4.1 lower-casing kernels: sixteen-byte blocks.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerKernelFns.h"

namespace textkit::internal {

std::size_t LowerAsciiSse41(const char* src, std::size_t n, char* dst) {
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

std::size_t LowerWideSse41(const char* src, std::size_t n, char* dst) {
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i bit = _mm_set1_epi8(0x20);
    const __m128i e3 = _mm_set1_epi8(static_cast<char>(0xE3));
    const __m128i span = _mm_set1_epi8(0xEF - 0xE3);
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i ea = _mm_set1_epi8(static_cast<char>(0xEA));
    const __m128i ed = _mm_set1_epi8(static_cast<char>(0xED));
    const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
    const __m128i bc = _mm_set1_epi8(static_cast<char>(0xBC));
    const __m128i a1 = _mm_set1_epi8(static_cast<char>(0xA1));
    const __m128i caps = _mm_set1_epi8(0xBA - 0xA1);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 16) with i + 16 <= n.
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_sub_epi8(x, e3);
        const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
        const __m128i excluded = _mm_or_si128(_mm_cmpeq_epi8(x, ea), _mm_cmpeq_epi8(x, ed));
        const auto lead =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(excluded, in_range)));
        const auto cont = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, c0), x80)));
        const auto ascii = ~static_cast<std::uint32_t>(_mm_movemask_epi8(x)) & 0xFFFFu;
        // Every byte is ASCII, a lead byte or a continuation byte, and the continuation bytes
        // are exactly the two after each lead byte (the first byte, a boundary, is none).
        if ((ascii | lead | cont) != 0xFFFFu) break;
        if (cont != (((lead << 1) | (lead << 2)) & 0xFFFFu)) break;
        // Full-width capitals: EF BC A1..BA.
        const auto lead_ef =
            lead & static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, ef)));
        const auto second_bc = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, bc)));
        const __m128i t = _mm_sub_epi8(x, a1);
        const auto third_cap =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, caps), t)));
        if ((lead_ef & (second_bc >> 1) & (third_cap >> 2)) != 0) break;
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(x, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(x, _mm_and_si128(upper, bit)));
        // A sequence cut by the block's end is left for the next step.
        i += (lead >> 15) != 0 ? 15 : ((lead >> 14) & 1) != 0 ? 14 : 16;
    }
    return i;
}

std::size_t LowerTwoSse41(const char* src, std::size_t n, char* dst, const LowerEntry* two_byte) {
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i bit = _mm_set1_epi8(0x20);
    const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i span = _mm_set1_epi8(0xDF - 0xC2);
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 16) with i + 16 <= n; the two-byte sequences
    // read lie inside that block.
    while (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_sub_epi8(x, c2);
        const auto lead =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, span), d)));
        const auto cont = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, c0), x80)));
        const auto ascii = ~static_cast<std::uint32_t>(_mm_movemask_epi8(x)) & 0xFFFFu;
        // Every byte is ASCII, a lead byte C2..DF or the continuation byte right after one.
        if ((ascii | lead | cont) != 0xFFFFu || cont != ((lead << 1) & 0xFFFFu)) break;
        // A sequence cut by the block's end is left for the next step.
        const std::size_t take = (lead >> 15) != 0 ? 15 : 16;
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(x, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(x, _mm_and_si128(upper, bit)));
        bool same_length = true;
        for (std::uint32_t m = take == 16 ? lead : lead & 0x7FFFu; m != 0; m &= m - 1) {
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
