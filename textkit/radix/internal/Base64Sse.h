// textkit/radix/internal/Base64Sse.h: the 128-bit Base64 blocks (12 bytes <-> 16 characters)
// used by the SSE4.1 kernel and by the tails of the AVX2 kernel.
//
// Include only from a file compiled with at least -mssse3 -msse4.1. Everything here has
// internal linkage, so each kernel file gets its own copy, compiled with that file's flags.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64SSE_H
#define TEXTKIT_RADIX_INTERNAL_BASE64SSE_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/radix/internal/Base64KernelFns.h"

namespace textkit::internal {
namespace {

// Encoding: the 6-bit values are turned into characters by adding an offset that depends on
// the value's range: 0-25 "A"-"Z", 26-51 "a"-"z", 52-61 "0"-"9", 62 and 63 the alphabet's last
// two characters. The range is found with a saturating subtraction and one comparison and
// becomes an index into a 16-entry table of offsets.
//
// Decoding: a character is valid when the bits that its low nibble and its high nibble select
// from two tables have nothing in common; its value is the character plus an offset chosen by
// its high nibble, with the alphabet's 63rd character (which shares a high nibble with others)
// moved to index 8 + high nibble.
struct Sse41Consts {
    __m128i encodeOffsets;
    __m128i lowNibbleBits, highNibbleBits, decodeOffsets, char63;
};

inline Sse41Consts MakeSse41Consts(Base64Alphabet alphabet) {
    Sse41Consts c;
    if (alphabet == Base64Alphabet::kUrl) {
        c.encodeOffsets =
            _mm_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, '-' - 62, '_' - 63, 65, 0, 0);
        // "-" is 0x2D, "_" is 0x5F; high nibbles 5 and 7 need their own bits (0x08, 0x20).
        c.lowNibbleBits = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                        0x13, 0x3B, 0x3B, 0x3A, 0x3B, 0x33);
        c.highNibbleBits = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x20, 0x10, 0x10,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
        c.decodeOffsets = _mm_setr_epi8(0, 0, 62 - '-', 52 - '0', -65, -65, -71, -71, 0, 0, 0, 0, 0,
                                        63 - '_', 0, 0);
        c.char63 = _mm_set1_epi8('_');
    } else {
        c.encodeOffsets =
            _mm_setr_epi8(71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, '+' - 62, '/' - 63, 65, 0, 0);
        // "+" is 0x2B, "/" is 0x2F.
        c.lowNibbleBits = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                        0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
        c.highNibbleBits = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
        c.decodeOffsets = _mm_setr_epi8(0, 0, 62 - '+', 52 - '0', -65, -65, -71, -71, 0, 0,
                                        63 - '/', 0, 0, 0, 0, 0);
        c.char63 = _mm_set1_epi8('/');
    }
    return c;
}

// 12 input bytes, at bytes 0-11 of v (or 4-15 when `shifted`) -> their 16 characters.
inline __m128i EncodeBlock128(__m128i v, const Sse41Consts& c, bool shifted) {
    const __m128i spread =
        shifted ? _mm_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14)
                : _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // Each 32-bit lane now holds b1 b0 b2 b1: the four 6-bit fields are moved into the four
    // bytes by one multiply-high and one multiply-low.
    v = _mm_shuffle_epi8(v, spread);
    const __m128i t0 = _mm_and_si128(v, _mm_set1_epi32(0x0FC0FC00));
    const __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
    const __m128i t2 = _mm_and_si128(v, _mm_set1_epi32(0x003F03F0));
    const __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(t1, t3);
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i lower = _mm_cmpgt_epi8(values, _mm_set1_epi8(25));
    range = _mm_or_si128(range, _mm_andnot_si128(lower, _mm_set1_epi8(13)));
    return _mm_add_epi8(values, _mm_shuffle_epi8(c.encodeOffsets, range));
}

// Nonzero bytes mark the characters of `s` outside the alphabet.
inline __m128i BadBytes128(__m128i s, const Sse41Consts& c) {
    const __m128i hi = _mm_and_si128(_mm_srli_epi32(s, 4), _mm_set1_epi8(0x0F));
    const __m128i lo = _mm_and_si128(s, _mm_set1_epi8(0x0F));
    return _mm_and_si128(_mm_shuffle_epi8(c.lowNibbleBits, lo),
                         _mm_shuffle_epi8(c.highNibbleBits, hi));
}

// Offset within the block of the first group holding a character outside the alphabet.
inline std::size_t FirstBadGroup128(__m128i bad) {
    const auto ok =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())));
    return static_cast<std::size_t>(__builtin_ctz(~ok)) / 4 * 4;
}

// 16 characters -> 12 bytes in the low 12 bytes of the result (meaningful for valid groups).
inline __m128i DecodeBlock128(__m128i s, const Sse41Consts& c) {
    const __m128i hi = _mm_and_si128(_mm_srli_epi32(s, 4), _mm_set1_epi8(0x0F));
    const __m128i moved = _mm_and_si128(_mm_cmpeq_epi8(s, c.char63), _mm_set1_epi8(8));
    const __m128i values =
        _mm_add_epi8(s, _mm_shuffle_epi8(c.decodeOffsets, _mm_or_si128(hi, moved)));
    // v0 v1 v2 v3 -> (v0 << 6 | v1), (v2 << 6 | v3) -> 24 bits per lane, then the three bytes
    // of each lane, most significant first, packed into the low 12 bytes.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i words = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(words,
                            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

// Stores the 12 meaningful bytes of a decoded block exactly.
inline void Store12(unsigned char* out, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const auto upper = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
    std::memcpy(out + 8, &upper, 4);
}

inline void EncodeStore128(const unsigned char* in, char* out, bool shifted, const Sse41Consts& c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), EncodeBlock128(v, c, shifted));
}

// The 128-bit encode loop over the whole groups of in[p, n), p a multiple of 3, finishing with
// the portable loop where no 16-byte load fits.
inline void EncodeTail128(const unsigned char* in, std::size_t p, std::size_t n, char* out,
                          const Sse41Consts& c, Base64Alphabet alphabet) {
    const std::size_t end = n / 3 * 3;
    char* o = out + p / 3 * 4;
    for (; p + 28 <= n; p += 24, o += 32) {  // reads in[p, p + 28), uses in[p, p + 24)
        EncodeStore128(in + p, o, false, c);
        EncodeStore128(in + p + 12, o + 16, false, c);
    }
    for (; p + 16 <= n; p += 12, o += 16) EncodeStore128(in + p, o, false, c);
    if (end - p >= 12 && p >= 4) {  // reads in[p - 4, p + 12)
        EncodeStore128(in + p - 4, o, true, c);
        p += 12;
        o += 16;
    }
    if (p == end) return;
    if (end >= 16) {
        // The last 12 whole bytes again, overlapping what is done: reads in[end - 16, end).
        EncodeStore128(in + end - 16, out + (end - 12) / 3 * 4, true, c);
    } else {
        Base64EncodeScalar(in + p, end - p, o, alphabet);
    }
}

// The 128-bit decode loop over the groups of in[i, n), with the contract of the kernels'
// decode; `i` is a multiple of 4 and every group before it is valid.
inline std::size_t DecodeTail128(const char* in, std::size_t i, std::size_t n, unsigned char* out,
                                 const Sse41Consts& c, Base64Alphabet alphabet) {
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    std::size_t o = i / 4 * 3;
    // 16-byte stores while the 4 bytes past a block's 12 stay inside out.
    for (; i + 16 <= n4 && o + 16 <= outLimit; i += 16, o += 12) {  // reads in[i, i + 16)
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i bad = BadBytes128(s, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), DecodeBlock128(s, c));
        if (!_mm_testz_si128(bad, bad)) return i + FirstBadGroup128(bad);
    }
    for (; i + 16 <= n4; i += 16, o += 12) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i bad = BadBytes128(s, c);
        Store12(out + o, DecodeBlock128(s, c));
        if (!_mm_testz_si128(bad, bad)) return i + FirstBadGroup128(bad);
    }
    if (i == n4) return i;
    if (n4 >= 16) {
        // The last 16 characters again, overlapping valid groups already done.
        const std::size_t s0 = n4 - 16;
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + s0));
        const __m128i bad = BadBytes128(s, c);
        Store12(out + s0 / 4 * 3, DecodeBlock128(s, c));
        return _mm_testz_si128(bad, bad) ? n4 : s0 + FirstBadGroup128(bad);
    }
    return i + Base64DecodeScalar(in + i, n - i, out + o, alphabet);
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64SSE_H
