// Base64 loops at 256 bits: 24 bytes <-> 32 characters per step, with the vector algorithm of
// Base64Simd.h, and its 128-bit loops for inputs too short for one step. Built with -mavx2 and
// run only when the CPU check picked this tier.
//
// Encoding loads a step's 24 bytes as one 32-byte load that starts 4 bytes early (the low lane
// uses bytes 4-15, the high lane bytes 0-11) where those bytes are inside the input, and as two
// 16-byte loads at the ends. The last step of a loop is moved back so that it ends with the
// last whole group, redoing a few groups, instead of leaving a tail to slower code; this is
// why `in` and `out` must not overlap.
//
// The line loops handle 76-character lines two at a time: two steps per line, and the last
// 12 bytes (16 characters) of both lines in the two lanes of one more step.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {
namespace {

using Avx2Consts = Base64Consts<Avx2Ops>;
using Sse41Consts = Base64Consts<Sse41Ops>;

// Byte orders that put each lane's 12 input bytes, starting at lane byte 0 or 4, into the
// b1 b0 b2 b1 order per 32-bit word that the arithmetic below needs.
#define TEXTKIT_SPREAD0 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10
#define TEXTKIT_SPREAD4 5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14

inline __m256i SpreadSplit() { return _mm256_setr_epi8(TEXTKIT_SPREAD0, TEXTKIT_SPREAD4); }
inline __m256i SpreadBack() { return _mm256_setr_epi8(TEXTKIT_SPREAD4, TEXTKIT_SPREAD0); }
inline __m256i SpreadTails() { return _mm256_setr_epi8(TEXTKIT_SPREAD4, TEXTKIT_SPREAD4); }

#undef TEXTKIT_SPREAD0
#undef TEXTKIT_SPREAD4

// Reads exactly in[0, 24): the low lane holds in[0, 16), the high lane in[8, 24).
inline __m256i LoadSplit(const unsigned char* in) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Reads in[-4, 28): the caller guarantees that those bytes are inside the input.
inline __m256i LoadBack(const unsigned char* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 4));
}

// The 32 characters of the 24 bytes that `spread` picks from v.
inline __m256i EncodeVector(__m256i v, __m256i spread, const Avx2Consts& c) {
    return Base64EncodeVector<Avx2Ops>(v, spread, c);
}

inline void Store32(void* out, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

inline void Store16(void* out, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v); }

// Encodes the whole groups of in[0, end), end a multiple of 3 and at least 24, n >= end the
// readable length.
inline void EncodeRun(const unsigned char* in, std::size_t end, std::size_t n, char* out,
                      const Avx2Consts& c) {
    const __m256i split = SpreadSplit(), back = SpreadBack();
    Store32(out, EncodeVector(LoadSplit(in), split, c));
    std::size_t p = 24;
    char* o = out + 32;
    if (n >= 256 && (reinterpret_cast<std::uintptr_t>(o) & 31) == 16) {
        // Redo 4 groups so that every later store is aligned and none splits a cache line
        // (large buffers from malloc start 16 bytes into a 32-byte block).
        p = 12;
        o = out + 16;
    }
    // n - 2 <= end, so p + 28 <= n leaves a whole step before end.
    for (; p + 52 <= n; p += 48, o += 64) {  // reads in[p - 4, p + 52)
        Store32(o, EncodeVector(LoadBack(in + p), back, c));
        Store32(o + 32, EncodeVector(LoadBack(in + p + 24), back, c));
    }
    if (p + 28 <= n) {  // reads in[p - 4, p + 28)
        Store32(o, EncodeVector(LoadBack(in + p), back, c));
        p += 24;
        o += 32;
    }
    if (p + 24 <= end) {
        Store32(o, EncodeVector(LoadSplit(in + p), split, c));
        p += 24;
    }
    if (p < end)
        Store32(out + (end - 24) / 3 * 4, EncodeVector(LoadSplit(in + end - 24), split, c));
}

// One 57-byte line at in -> 76 characters and a line feed. Reads in[0, 57), and in[-4, 0) when
// `back`.
inline void EncodeLine57(const unsigned char* in, char* out, bool back, const Avx2Consts& c) {
    Store32(out, back ? EncodeVector(LoadBack(in), SpreadBack(), c)
                      : EncodeVector(LoadSplit(in), SpreadSplit(), c));
    Store32(out + 32, EncodeVector(LoadBack(in + 24), SpreadBack(), c));
    Store32(out + 44, EncodeVector(LoadSplit(in + 33), SpreadSplit(), c));
    out[76] = '\n';
}

// Encodes `lines` 57-byte lines of in to lines of 76 characters and a line feed each.
void EncodeLines57(const unsigned char* in, std::size_t lines, char* out, const Avx2Consts& c) {
    if (lines == 0) return;
    EncodeLine57(in, out, false, c);
    std::size_t l = 1;
    in += 57;
    out += 77;
    for (; l + 2 <= lines; l += 2, in += 114, out += 154) {
        // Lines A = in[0, 57) and B = in[57, 114), with a line before them: every load stays
        // inside in[-4, 114). The last 12 bytes of both lines go in the two lanes of one step,
        // whose characters 60-75 overlap the second step's 32-63 by character 60.
        const __m256i back = SpreadBack();
        Store32(out, EncodeVector(LoadBack(in), back, c));
        Store32(out + 32, EncodeVector(LoadBack(in + 24), back, c));
        Store32(out + 77, EncodeVector(LoadBack(in + 57), back, c));
        Store32(out + 109, EncodeVector(LoadBack(in + 81), back, c));
        const __m256i tails = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 41))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 98)), 1);
        // Characters 61-75 of each line and its line feed, stored as one vector (a byte store
        // next to the wide ones costs more than the two operations that make room for it).
        const __m256i lf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\n');
        const __m256i t =
            _mm256_or_si256(_mm256_bsrli_epi128(EncodeVector(tails, SpreadTails(), c), 1), lf);
        Store16(out + 61, _mm256_castsi256_si128(t));
        Store16(out + 138, _mm256_extracti128_si256(t, 1));
    }
    if (l < lines) EncodeLine57(in, out, true, c);
}

// A decoded step: 24 bytes and whether all 32 characters are in the alphabet.
struct Decoded {
    __m256i bytes;  // per lane: 12 bytes, then 4 zero bytes
    __m256i bad;    // nonzero bytes mark characters outside the alphabet
};

template <bool kBelow>
inline Decoded DecodeVector(__m256i s, const Avx2Consts& c) {
    return {Base64DecodeVector<Avx2Ops, kBelow>(s, c), Base64BadBytes<Avx2Ops>(s, c)};
}

// The 24 bytes of a step together, in bytes 0-23.
inline __m256i Joined(__m256i packed) {
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

template <bool kBelow>
inline Decoded DecodeStep(const char* in, const Avx2Consts& c) {  // reads in[0, 32)
    Decoded d = DecodeVector<kBelow>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), c);
    d.bytes = Joined(d.bytes);
    return d;
}

inline bool AllValid(__m256i bad) { return _mm256_testz_si256(bad, bad) != 0; }

inline void Store24(unsigned char* out, __m256i bytes) {
    Store16(out, _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

inline std::size_t FirstBadGroup(__m256i bad) { return Base64FirstBadGroup<Avx2Ops>(bad); }

// The length of the line end at in[e] ("\n", or "\r\n" when crlf), 0 when there is none.
inline std::size_t LineEnd(const char* in, std::size_t e, std::size_t n, bool crlf) {
    if (in[e] == '\n') return 1;
    return crlf && in[e] == '\r' && e + 1 < n && in[e + 1] == '\n' ? 2 : 0;
}

}  // namespace

std::size_t Base64EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    const std::size_t end = n / 3 * 3;
    if (end >= 24) {
        EncodeRun(in, end, n, out, Avx2Consts(alphabet.base64));
    } else {
        Base64EncodeRun<Sse41Ops>(in, 0, n, out, Sse41Consts(alphabet.base64), alphabet);
    }
    return end;
}

std::size_t Base64EncodeLinesAvx2(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet) {
    if (lineBytes != 57) {
        return Base64EncodeLinesWith(Base64EncodeAvx2, in, n, out, lineBytes, alphabet);
    }
    const std::size_t lines = n / lineBytes;
    EncodeLines57(in, lines, out, Avx2Consts(alphabet.base64));
    return lines * lineBytes;
}

namespace {

template <bool kBelow>
std::size_t DecodeRun(const char* in, std::size_t n, unsigned char* out,
                      const RadixAlphabet& alphabet) {
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    if (n4 < 32) {
        return Base64DecodeRun<Sse41Ops, kBelow>(in, 0, n, out, Sse41Consts(alphabet.base64),
                                                 alphabet);
    }
    const Avx2Consts c(alphabet.base64);
    std::size_t i = 0, o = 0;
    if (n4 >= 256 && (reinterpret_cast<std::uintptr_t>(in) & 31) == 16) {
        // One step, then on from character 16 so that every later load is aligned and none
        // splits a cache line (large buffers from malloc start 16 bytes into a 32-byte block).
        const Decoded a = DecodeStep<kBelow>(in, c);
        Store32(out, a.bytes);
        if (!AllValid(a.bad)) return FirstBadGroup(a.bad);
        i = 16;
        o = 12;
    }
    // Two steps at a time while both may store 32 bytes (8 past their 24 stay inside out).
    for (; i + 64 <= n4 && o + 56 <= outLimit; i += 64, o += 48) {  // reads in[i, i + 64)
        const Decoded a = DecodeStep<kBelow>(in + i, c);
        const Decoded b = DecodeStep<kBelow>(in + i + 32, c);
        Store32(out + o, a.bytes);
        Store32(out + o + 24, b.bytes);
        if (!AllValid(_mm256_or_si256(a.bad, b.bad))) {
            return AllValid(a.bad) ? i + 32 + FirstBadGroup(b.bad) : i + FirstBadGroup(a.bad);
        }
    }
    for (; i + 32 <= n4; i += 32, o += 24) {  // reads in[i, i + 32)
        const Decoded a = DecodeStep<kBelow>(in + i, c);
        if (o + 32 <= outLimit) {
            Store32(out + o, a.bytes);
        } else {
            Store24(out + o, a.bytes);
        }
        if (!AllValid(a.bad)) return i + FirstBadGroup(a.bad);
    }
    if (i == n4) return n4;
    // The last 32 characters again, overlapping valid groups already done.
    const std::size_t s = n4 - 32;
    const Decoded a = DecodeStep<kBelow>(in + s, c);
    Store24(out + s / 4 * 3, a.bytes);
    return AllValid(a.bad) ? n4 : s + FirstBadGroup(a.bad);
}

template <bool kBelow>
Base64LinesDecoded DecodeLines76(const char* in, std::size_t n, unsigned char* out, bool crlf,
                                 const RadixAlphabet& alphabet) {
    const Avx2Consts c(alphabet.base64);
    const std::size_t outLimit = n / 4 * 3;
    std::size_t i = 0, o = 0;
    while (n - i > 76) {
        const std::size_t endA = LineEnd(in, i + 76, n, crlf);
        if (endA == 0) break;
        const std::size_t j = i + 76 + endA;  // line B starts here
        const std::size_t endB = n - j > 76 ? LineEnd(in, j + 76, n, crlf) : 0;
        if (endB != 0 && o + 118 <= outLimit) {
            // Lines A and B: two steps each, and characters 60-75 of both in one more.
            const Decoded a0 = DecodeStep<kBelow>(in + i, c);
            const Decoded a1 = DecodeStep<kBelow>(in + i + 32, c);
            const Decoded b0 = DecodeStep<kBelow>(in + j, c);
            const Decoded b1 = DecodeStep<kBelow>(in + j + 32, c);
            const Decoded t = DecodeVector<kBelow>(
                _mm256_inserti128_si256(
                    _mm256_castsi128_si256(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 60))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + 60)), 1),
                c);
            const __m256i bad = _mm256_or_si256(
                _mm256_or_si256(_mm256_or_si256(a0.bad, a1.bad), _mm256_or_si256(b0.bad, b1.bad)),
                t.bad);
            if (!AllValid(bad)) break;
            // Each store's 8 (or 4) bytes past its data are overwritten by the next one; the
            // last one's stay inside out (o + 118 <= outLimit).
            Store32(out + o, a0.bytes);
            Store32(out + o + 24, a1.bytes);
            Store16(out + o + 45, _mm256_castsi256_si128(t.bytes));
            Store32(out + o + 57, b0.bytes);
            Store32(out + o + 81, b1.bytes);
            Store16(out + o + 102, _mm256_extracti128_si256(t.bytes, 1));
            i = j + 76 + endB;
            o += 114;
        } else {
            const Decoded a0 = DecodeStep<kBelow>(in + i, c);
            const Decoded a1 = DecodeStep<kBelow>(in + i + 32, c);
            const Decoded a2 = DecodeStep<kBelow>(in + i + 44, c);
            if (!AllValid(_mm256_or_si256(_mm256_or_si256(a0.bad, a1.bad), a2.bad))) break;
            Store32(out + o, a0.bytes);
            Store32(out + o + 24, a1.bytes);
            Store24(out + o + 33, a2.bytes);
            i = j;
            o += 57;
        }
    }
    return {i, o};
}

}  // namespace

std::size_t Base64DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return alphabet.base64.char63Below ? DecodeRun<true>(in, n, out, alphabet)
                                       : DecodeRun<false>(in, n, out, alphabet);
}

Base64LinesDecoded Base64DecodeLinesAvx2(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    if (lineChars != 76) {
        return Base64DecodeLinesWith(Base64DecodeAvx2, in, n, out, lineChars, crlf, alphabet);
    }
    return alphabet.base64.char63Below ? DecodeLines76<true>(in, n, out, crlf, alphabet)
                                       : DecodeLines76<false>(in, n, out, crlf, alphabet);
}

}  // namespace textkit::internal
