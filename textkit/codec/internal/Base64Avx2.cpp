// AVX2 Base64 bulk loops: 24 bytes <-> 32 characters per step, the 128-bit blocks of
// Base64Sse.h for inputs too short for one step. Compiled with -mavx2 and run only when the
// CPU has AVX2.
//
// The last step of a loop is moved back so that it ends with the last whole group, redoing a
// few groups already done, instead of leaving a tail to slower code: a 76-character line is
// then three steps. This is why `in` and `out` must not overlap.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textkit/codec/internal/Base64KernelFns.h"
#include "textkit/codec/internal/Base64Sse.h"

namespace textkit::internal {
namespace {

struct Avx2Consts {
    __m256i encodeOffsets;
    __m256i lowNibbleBits, highNibbleBits, decodeOffsets, char63;
};

Avx2Consts MakeAvx2Consts(const Sse41Consts& c) {
    return {_mm256_broadcastsi128_si256(c.encodeOffsets),
            _mm256_broadcastsi128_si256(c.lowNibbleBits),
            _mm256_broadcastsi128_si256(c.highNibbleBits),
            _mm256_broadcastsi128_si256(c.decodeOffsets), _mm256_broadcastsi128_si256(c.char63)};
}

// The 24 bytes in[0, 24) -> their 32 characters. Reads exactly in[0, 24): the low lane loads
// in[0, 16) and uses its first 12 bytes, the high lane loads in[8, 24) and uses its last 12.
inline __m256i EncodeBlock256(const unsigned char* in, const Avx2Consts& c) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    v = _mm256_shuffle_epi8(
        v, _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 5, 4, 6, 5, 8, 7, 9,
                            8, 11, 10, 12, 11, 14, 13, 15, 14));
    const __m256i t0 = _mm256_and_si256(v, _mm256_set1_epi32(0x0FC0FC00));
    const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
    const __m256i t2 = _mm256_and_si256(v, _mm256_set1_epi32(0x003F03F0));
    const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(t1, t3);
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(c.encodeOffsets, range));
}

inline void EncodeStep(const unsigned char* in, std::size_t p, char* out, const Avx2Consts& c) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p / 3 * 4), EncodeBlock256(in + p, c));
}

// Encodes the whole groups of in[0, end), end a multiple of 3 and at least 24.
inline void EncodeRun(const unsigned char* in, std::size_t end, char* out, const Avx2Consts& c) {
    std::size_t p = 0;
    for (; p + 48 <= end; p += 48) {
        EncodeStep(in, p, out, c);
        EncodeStep(in, p + 24, out, c);
    }
    if (p + 24 <= end) {
        EncodeStep(in, p, out, c);
        p += 24;
    }
    if (p < end) EncodeStep(in, end - 24, out, c);
}

struct DecodedBlock {
    __m256i bytes;  // 24 bytes in bytes 0-23 (meaningful for the valid groups)
    bool valid;     // all 32 characters are in the alphabet
    __m256i bits;   // nonzero bytes mark the characters outside the alphabet
};

inline DecodedBlock DecodeBlock256(const char* in, const Avx2Consts& c) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(s, 4), _mm256_set1_epi8(0x0F));
    const __m256i lo = _mm256_and_si256(s, _mm256_set1_epi8(0x0F));
    const __m256i loBits = _mm256_shuffle_epi8(c.lowNibbleBits, lo);
    const __m256i hiBits = _mm256_shuffle_epi8(c.highNibbleBits, hi);
    const __m256i moved = _mm256_and_si256(_mm256_cmpeq_epi8(s, c.char63), _mm256_set1_epi8(8));
    const __m256i values =
        _mm256_add_epi8(s, _mm256_shuffle_epi8(c.decodeOffsets, _mm256_or_si256(hi, moved)));
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i packed = _mm256_shuffle_epi8(
        words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    DecodedBlock r;
    r.bytes = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    r.valid = _mm256_testz_si256(loBits, hiBits) != 0;
    r.bits = _mm256_and_si256(loBits, hiBits);
    return r;
}

inline void Store24(unsigned char* out, __m256i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

// Offset within the block of the first group holding a character outside the alphabet.
inline std::size_t FirstBadGroup(__m256i bits) {
    const auto ok = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256())));
    return static_cast<std::size_t>(__builtin_ctz(~ok)) / 4 * 4;
}

}  // namespace

std::size_t Base64EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             Base64Alphabet alphabet) {
    const Sse41Consts c128 = MakeSse41Consts(alphabet);
    const std::size_t end = n / 3 * 3;
    if (end >= 24) {
        EncodeRun(in, end, out, MakeAvx2Consts(c128));
    } else {
        EncodeTail128(in, 0, n, out, c128, alphabet);
    }
    return end;
}

std::size_t Base64EncodeLinesAvx2(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, Base64Alphabet alphabet) {
    const Sse41Consts c128 = MakeSse41Consts(alphabet);
    const Avx2Consts c = MakeAvx2Consts(c128);
    const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
    for (std::size_t l = 0; l < lines; ++l) {
        if (lineBytes >= 24) {
            EncodeRun(in, lineBytes, out, c);
        } else {
            EncodeTail128(in, 0, lineBytes, out, c128, alphabet);
        }
        out[lineChars] = '\n';
        in += lineBytes;
        out += lineChars + 1;
    }
    return lines * lineBytes;
}

std::size_t Base64DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             Base64Alphabet alphabet) {
    const Sse41Consts c128 = MakeSse41Consts(alphabet);
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    if (n4 < 32) return DecodeTail128(in, 0, n, out, c128, alphabet);
    const Avx2Consts c = MakeAvx2Consts(c128);
    std::size_t i = 0;
    for (; i + 32 <= n4; i += 32) {  // reads in[i, i + 32)
        const DecodedBlock b = DecodeBlock256(in + i, c);
        const std::size_t o = i / 4 * 3;
        if (o + 32 <= outLimit) {  // the 8 bytes past the block's 24 are still inside out
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), b.bytes);
        } else {
            Store24(out + o, b.bytes);
        }
        if (!b.valid) return i + FirstBadGroup(b.bits);
    }
    if (i == n4) return n4;
    // The last 32 characters again, overlapping valid groups already done.
    const std::size_t s = n4 - 32;
    const DecodedBlock b = DecodeBlock256(in + s, c);
    Store24(out + s / 4 * 3, b.bytes);
    return b.valid ? n4 : s + FirstBadGroup(b.bits);
}

}  // namespace textkit::internal
