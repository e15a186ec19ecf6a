// AVX2 Base32 and Base32hex bulk loops: 20 bytes <-> 32 characters per step. Built with
// -mavx2; runs only when the CPU check selected it.
//
// Encoding: each 128-bit lane spreads one group of five bytes over eight 16-bit words, one word
// per character: word k holds the two bytes that its five bits straddle, and a multiply-high
// by a per-word power of two moves the bits down.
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

// Pick patterns for Spread: word k (k = 0..7) of a lane takes bytes g+j+1 (low) and g+j
// (high) of the lane, with j = 5k / 8 and g where the lane's group starts; the last word has
// no second byte, so it takes zero.
#define TEXTKIT_BASE32_PICK(g)                                                                \
    (g) + 1, (g) + 0, (g) + 1, (g) + 0, (g) + 2, (g) + 1, (g) + 2, (g) + 1, (g) + 3, (g) + 2, \
        (g) + 4, (g) + 3, (g) + 4, (g) + 3, -128, (g) + 4

// The groups of x picked by `pick` -> their eight 5-bit values per lane, in 16-bit words.
inline __m256i Spread(__m256i x, __m256i pick) {
    // Character k starts 5k - 8j bits below the top of its word: shift right by 11 - that,
    // done as a multiply-high by 2^(16 - shift).
    const __m256i shift =
        _mm256_setr_epi16(1 << 5, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8, 1 << 5,
                          1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8);
    const __m256i w = _mm256_mulhi_epu16(_mm256_shuffle_epi8(x, pick), shift);
    return _mm256_and_si256(w, _mm256_set1_epi16(31));
}

inline std::size_t Encode(const unsigned char* in, std::size_t n, char* out, Base32Ranges r) {
    const __m256i split = _mm256_set1_epi8(static_cast<char>(r.split - 1));
    const __m256i base1 = _mm256_set1_epi8(r.first1);
    const __m256i delta = _mm256_set1_epi8(static_cast<char>(r.first2 - r.first1 - r.split));
    // After the lane permute below, lane 0 holds bytes 0-15 (groups 0 and 1 at 0 and 5) and
    // lane 1 bytes 8-23 (groups 2 and 3 at 2 and 7). `even` picks groups 0 | 2, `odd` 1 | 3,
    // so that packing them gives the characters of groups 0, 1 | 2, 3 in order.
    const __m256i even = _mm256_setr_epi8(TEXTKIT_BASE32_PICK(0), TEXTKIT_BASE32_PICK(2));
    const __m256i odd = _mm256_setr_epi8(TEXTKIT_BASE32_PICK(5), TEXTKIT_BASE32_PICK(7));
    std::size_t i = 0;
    std::size_t o = 0;
    // Reads in[i, i + 32), writes out[o, o + 32): inside the buffers while i + 32 <= n.
    for (; i + 32 <= n; i += 20, o += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        x = _mm256_permute4x64_epi64(x, 0x94);  // quarters 0 1 | 1 2
        const __m256i v = _mm256_packus_epi16(Spread(x, even), Spread(x, odd));
        const __m256i high = _mm256_and_si256(_mm256_cmpgt_epi8(v, split), delta);
        const __m256i c = _mm256_add_epi8(_mm256_add_epi8(v, base1), high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), c);
    }
    return i;
}

#undef TEXTKIT_BASE32_PICK

inline std::size_t Decode(const char* in, std::size_t n, unsigned char* out, Base32Ranges r) {
    const __m256i first1 = _mm256_set1_epi8(r.first1);
    const __m256i first2 = _mm256_set1_epi8(r.first2);
    const __m256i last1 = _mm256_set1_epi8(static_cast<char>(r.split - 1));
    const __m256i last2 = _mm256_set1_epi8(static_cast<char>(31 - r.split));
    const __m256i base2 = _mm256_set1_epi8(static_cast<char>(r.split));
    const __m256i pairs = _mm256_set1_epi16(0x0120);      // 32 * first + second
    const __m256i quads = _mm256_set1_epi32(0x00010400);  // 1024 * first pair + second pair
    // Per 64-bit group value (bits 0-39), its five bytes most significant first, both groups
    // of the lane packed into its first ten bytes.
    const __m256i order = _mm256_setr_epi8(4, 3, 2, 1, 0, 12, 11, 10, 9, 8, -1, -1, -1, -1, -1, -1,
                                           4, 3, 2, 1, 0, 12, 11, 10, 9, 8, -1, -1, -1, -1, -1, -1);
    std::size_t i = 0;
    std::size_t o = 0;
    // Reads in[i, i + 32). Writes out[o, o + 26) (two 16-byte stores, ten bytes of each are
    // data): inside out[0, n * 5 / 8) while i + 48 <= n, since then n * 5 / 8 >= o + 30.
    for (; i + 48 <= n; i += 32, o += 20) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d1 = _mm256_sub_epi8(c, first1);
        const __m256i d2 = _mm256_sub_epi8(c, first2);
        const __m256i in1 = _mm256_cmpeq_epi8(_mm256_min_epu8(d1, last1), d1);
        const __m256i in2 = _mm256_cmpeq_epi8(_mm256_min_epu8(d2, last2), d2);
        if (_mm256_movemask_epi8(_mm256_or_si256(in1, in2)) != -1) break;
        const __m256i v = _mm256_blendv_epi8(_mm256_add_epi8(d2, base2), d1, in1);
        const __m256i x = _mm256_madd_epi16(_mm256_maddubs_epi16(v, pairs), quads);
        // Each 64-bit half holds the first four characters' 20 bits in its low and the last
        // four's in its high 32 bits; join them into one 40-bit value (bits above are unused).
        const __m256i g = _mm256_or_si256(_mm256_slli_epi64(x, 20), _mm256_srli_epi64(x, 32));
        const __m256i bytes = _mm256_shuffle_epi8(g, order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 10),
                         _mm256_extracti128_si256(bytes, 1));
    }
    return i;
}

}  // namespace

std::size_t Base32EncodeAvx2(const unsigned char* in, std::size_t n, char* out) {
    return Encode(in, n, out, kStd);
}
std::size_t Base32DecodeAvx2(const char* in, std::size_t n, unsigned char* out) {
    return Decode(in, n, out, kStd);
}
std::size_t Base32HexEncodeAvx2(const unsigned char* in, std::size_t n, char* out) {
    return Encode(in, n, out, kHex);
}
std::size_t Base32HexDecodeAvx2(const char* in, std::size_t n, unsigned char* out) {
    return Decode(in, n, out, kHex);
}

}  // namespace textkit::internal
