// SSE4.1 Base32 and Base32hex bulk loops: 10 bytes <-> 16 characters per step. Built with
// -mssse3 -msse4.1; runs only when the CPU check selected it. The method is that of
// Base32Avx2.cpp, one group per register.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textkit/radix/internal/BlockKernelFns.h"

namespace textkit::internal {
namespace {

// The mapping of 5-bit values onto one alphabet, and back, as two ranges of characters.
struct Base32Ranges {
    char first1;  // values 0 .. split-1 are first1 ..
    char first2;  // values split .. 31 are first2 ..
    unsigned char split;
};

constexpr Base32Ranges kStd{'A', '2', 26};
constexpr Base32Ranges kHex{'0', 'A', 10};

// The five bytes at p -> their eight 5-bit values, one per 16-bit word. Reads p[0, 16).
__m128i Spread(const unsigned char* p) {
    // Word k takes bytes j+1 (low) and j (high) with j = 5k / 8; the last word has no second
    // byte, so it takes zero.
    const __m128i pick = _mm_setr_epi8(1, 0, 1, 0, 2, 1, 2, 1, 3, 2, 4, 3, 4, 3, -128, 4);
    // Character k starts 5k - 8j bits below the top of its word: shift right by 11 - that,
    // done as a multiply-high by 2^(16 - shift).
    const __m128i shift =
        _mm_setr_epi16(1 << 5, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8);
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i w = _mm_mulhi_epu16(_mm_shuffle_epi8(x, pick), shift);
    return _mm_and_si128(w, _mm_set1_epi16(31));
}

std::size_t Encode(const unsigned char* in, std::size_t n, char* out, Base32Ranges r) {
    const __m128i split = _mm_set1_epi8(static_cast<char>(r.split - 1));
    const __m128i base1 = _mm_set1_epi8(r.first1);
    const __m128i delta = _mm_set1_epi8(static_cast<char>(r.first2 - r.first1 - r.split));
    std::size_t i = 0;
    std::size_t o = 0;
    // Reads in[i, i + 21) (the second load starts at i + 5), writes out[o, o + 16): inside the
    // buffers while i + 21 <= n.
    for (; i + 21 <= n; i += 10, o += 16) {
        const __m128i v = _mm_packus_epi16(Spread(in + i), Spread(in + i + 5));
        const __m128i high = _mm_and_si128(_mm_cmpgt_epi8(v, split), delta);
        const __m128i c = _mm_add_epi8(_mm_add_epi8(v, base1), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), c);
    }
    return i;
}

std::size_t Decode(const char* in, std::size_t n, unsigned char* out, Base32Ranges r) {
    const __m128i first1 = _mm_set1_epi8(r.first1);
    const __m128i first2 = _mm_set1_epi8(r.first2);
    const __m128i last1 = _mm_set1_epi8(static_cast<char>(r.split - 1));
    const __m128i last2 = _mm_set1_epi8(static_cast<char>(31 - r.split));
    const __m128i base2 = _mm_set1_epi8(static_cast<char>(r.split));
    const __m128i pairs = _mm_set1_epi16(0x0120);      // 32 * first + second
    const __m128i quads = _mm_set1_epi32(0x00010400);  // 1024 * first pair + second pair
    // Per 64-bit group value (bits 0-39), its five bytes most significant first.
    const __m128i order = _mm_setr_epi8(4, 3, 2, 1, 0, 12, 11, 10, 9, 8, -1, -1, -1, -1, -1, -1);
    std::size_t i = 0;
    std::size_t o = 0;
    // Reads in[i, i + 16). Writes out[o, o + 16) (ten bytes of data): inside out[0, n * 5 / 8)
    // while i + 32 <= n, since then n * 5 / 8 >= o + 20.
    for (; i + 32 <= n; i += 16, o += 10) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d1 = _mm_sub_epi8(c, first1);
        const __m128i d2 = _mm_sub_epi8(c, first2);
        const __m128i in1 = _mm_cmpeq_epi8(_mm_min_epu8(d1, last1), d1);
        const __m128i in2 = _mm_cmpeq_epi8(_mm_min_epu8(d2, last2), d2);
        if (_mm_movemask_epi8(_mm_or_si128(in1, in2)) != 0xFFFF) break;
        const __m128i v = _mm_blendv_epi8(_mm_add_epi8(d2, base2), d1, in1);
        const __m128i x = _mm_madd_epi16(_mm_maddubs_epi16(v, pairs), quads);
        // Each 64-bit half: the first four characters' 20 bits low, the last four's high.
        const __m128i g = _mm_or_si128(_mm_slli_epi64(x, 20), _mm_srli_epi64(x, 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(g, order));
    }
    return i;
}

}  // namespace

std::size_t Base32EncodeSse41(const unsigned char* in, std::size_t n, char* out) {
    return Encode(in, n, out, kStd);
}
std::size_t Base32DecodeSse41(const char* in, std::size_t n, unsigned char* out) {
    return Decode(in, n, out, kStd);
}
std::size_t Base32HexEncodeSse41(const unsigned char* in, std::size_t n, char* out) {
    return Encode(in, n, out, kHex);
}
std::size_t Base32HexDecodeSse41(const char* in, std::size_t n, unsigned char* out) {
    return Decode(in, n, out, kHex);
}

}  // namespace textkit::internal
