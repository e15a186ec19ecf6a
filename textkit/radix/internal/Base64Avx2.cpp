// Base64 loops at 256 bits: 24 bytes <-> 32 characters per step, the drivers of Base64Simd.h
// with steps of their own, and its 128-bit loops for inputs too short for one step. Built with
// -mavx2 and run only when the CPU check picked this tier.
//
// Encoding loads a step's 24 bytes as one 32-byte load that starts 4 bytes early (the low lane
// uses bytes 4-15, the high lane bytes 0-11) where those bytes are inside the input, and as two
// 16-byte loads at the ends. Decoding puts a step's 24 bytes together with one cross-lane
// permute and stores them as one 32-byte store, two steps to a round. Long inputs first step
// back (encoding) or on (decoding) so that the wide stores or loads are aligned and none
// splits a cache line: large buffers from malloc start 16 bytes into a 32-byte block.
#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {
namespace {

// Byte orders for a step whose lanes start at byte 0 and 4 of their 12 bytes (split), at 4
// and 0 (back).
#define TEXTKIT_SPREAD0 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10
#define TEXTKIT_SPREAD4 5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14

inline __m256i SpreadSplit() { return _mm256_setr_epi8(TEXTKIT_SPREAD0, TEXTKIT_SPREAD4); }
inline __m256i SpreadBack() { return _mm256_setr_epi8(TEXTKIT_SPREAD4, TEXTKIT_SPREAD0); }

#undef TEXTKIT_SPREAD0
#undef TEXTKIT_SPREAD4

struct Avx2Steps : Base64Steps<Avx2Ops> {
    using Consts = Base64Consts<Avx2Ops>;

    // Reads in[-4, 28): the low lane holds in[-4, 12), the high lane in[12, 28).
    static constexpr std::size_t kEncodeBefore = 4;
    static void Encode(const unsigned char* in, char* out, const Consts& c) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 4));
        Avx2Ops::Storeu(out, Base64EncodeVector<Avx2Ops>(v, SpreadBack(), c));
    }
    // Reads exactly in[0, 24): the low lane holds in[0, 16), the high lane in[8, 24).
    static constexpr std::size_t kExactBefore = 0;
    static void EncodeExact(const unsigned char* in, char* out, const Consts& c) {
        Avx2Ops::Storeu(out,
                        Base64EncodeVector<Avx2Ops>(Avx2Ops::LoadLanes(in, 8), SpreadSplit(), c));
    }
    static constexpr std::size_t kEncodeAlign = 32;
    static void EncodeShort(const unsigned char* in, std::size_t p, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
        Base64EncodeRun<Sse41Ops>(in, p, n, out, Base64Consts<Sse41Ops>(alphabet.base64), alphabet);
    }

    // The 24 bytes of a step together, in bytes 0-23 (Decoded::bytes of this tier).
    static __m256i Joined(__m256i packed) {
        return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    }
    template <bool kBelow>
    static Decoded Decode(const char* in, const Consts& c) {
        const __m256i s = Avx2Ops::Loadu(in);
        return {Joined(Base64DecodeVector<Avx2Ops, kBelow>(s, c)), Base64BadBytes<Avx2Ops>(s, c)};
    }
    static constexpr std::size_t kDecodeSpill = 8;
    static void Store(unsigned char* out, const Decoded& d) { Avx2Ops::Storeu(out, d.bytes); }
    static void StoreExact(unsigned char* out, const Decoded& d) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(d.bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                         _mm256_extracti128_si256(d.bytes, 1));
    }
    static constexpr std::size_t kDecodeUnroll = 2;
    static constexpr std::size_t kDecodeAlign = 32;
    template <bool kBelow>
    static std::size_t DecodeShort(const char* in, std::size_t i, std::size_t n, unsigned char* out,
                                   const RadixAlphabet& alphabet) {
        return Base64DecodeRun<Sse41Ops, kBelow>(in, i, n, out,
                                                 Base64Consts<Sse41Ops>(alphabet.base64), alphabet);
    }
    static void StoreLane(unsigned char* out, __m256i v, std::size_t k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         k == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1));
    }
};

}  // namespace

std::size_t Base64EncodeAvx2(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    Base64EncodeRun<Avx2Ops, Avx2Steps>(in, 0, n, out, Base64Consts<Avx2Ops>(alphabet.base64),
                                        alphabet);
    return n / 3 * 3;
}

std::size_t Base64EncodeLinesAvx2(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet) {
    return Base64EncodeLinesSimd<Avx2Ops, Avx2Steps>(Base64EncodeAvx2, in, n, out, lineBytes,
                                                     alphabet);
}

std::size_t Base64DecodeAvx2(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base64DecodeSimd<Avx2Ops, Avx2Steps>(in, n, out, alphabet);
}

Base64LinesDecoded Base64DecodeLinesAvx2(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    return Base64DecodeLinesSimd<Avx2Ops, Avx2Steps>(Base64DecodeAvx2, in, n, out, lineChars, crlf,
                                                     alphabet);
}

}  // namespace textkit::internal
