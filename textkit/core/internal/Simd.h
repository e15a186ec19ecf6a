// textkit/core/internal/Simd.h: vector operations of one register width, for algorithm bodies
// written once and compiled at several widths.
//
// An algorithm that works the same way at every width is written as a template over an `Ops`
// type (in an internal-linkage header such as Base64Simd.h) and instantiated by each ISA file
// with the struct for its width:
//
//     Sse41Ops   128 bits, SSSE3 + SSE4.1   (files built with -mssse3 -msse4.1)
//     Avx2Ops    256 bits, AVX2             (-mavx2)
//     Avx512Ops  512 bits, AVX-512 F + BW   (-mavx512f -mavx512bw ...)
//     NeonOps    128 bits, AArch64 Advanced SIMD (the AArch64 baseline: no flag)
//
// Each struct is defined only when its instruction set is enabled for the file being compiled,
// and everything here sits in an anonymous namespace: every ISA file gets its own copy, built
// with its own flags, and no function compiled with wide instructions can be shared with
// (and picked by the linker for) portable code. Do not include this header from a file built
// without ISA flags; it then defines nothing (on AArch64 every file may include it).
//
// NeonOps gives every operation the meaning of the x86 instruction it stands for, so that a
// body written for Sse41Ops gives the same bytes with it: NEON has no byte mask of a vector
// (MoveMask8 adds up weighted bits), its table look-up gives 0 for any index from 16 on (where
// pshufb takes idx & 15 below 128), and it has no multiply-add of byte pairs (MaddUbs16 widens
// and adds). Where a NEON instruction does a step better, a body offers a hook: a member that
// a struct may define, found with `if constexpr` (see Base64Simd.h), not a second body.
//
// Conventions, the same in every struct:
//   - `Vec` is the register type, `kBytes` its width in bytes, `Mask` an integer with one bit
//     per byte (bit i for byte i).
//   - Byte shuffles (`Shuffle8`) and 16-byte patterns (`Repeat16`) work within each 128-bit
//     lane, as the instructions do; byte i of the result picks byte idx[i] & 15 of the same
//     lane, or 0 when bit 7 of idx[i] is set.
//   - Comparisons return a vector with 0xFF in the bytes where they hold (`CmpEq8`, `CmpGt8`
//     signed) or, as `*Mask`, the Mask of those bytes directly.
//   - `AndNot(a, b)` is ~a & b; `Blend8(a, b, m)` takes b where m's byte has bit 7 set, else a.
//   - Lane moves: `LanesFromHalves` gives lane k the k-th 8 bytes of the low half and the k-th 8
//     bytes of the high half (what the in-lane UnpackLo8/UnpackHi8 need to produce bytes in
//     order), `HalvesFromLanes` undoes it (after the in-lane PackUs16). `LoadLanes(p, stride)`
//     fills lane k from p + k * stride (16 bytes each); `StoreLanes` writes lane k's 16 bytes
//     to p + k * stride, lane by lane, so a later lane overwrites the end of an earlier one.
//   - `StoreuHalf` writes the low half of the register, `LoaduHalf` reads one into the low half
//     and zeroes the high half.
//
// Operations are added as algorithms need them; keep each one line and the same in every
// struct, so that a body compiles at every width.
#ifndef TEXTKIT_CORE_INTERNAL_SIMD_H
#define TEXTKIT_CORE_INTERNAL_SIMD_H

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Intrinsics.h"

namespace textkit::internal {
namespace {

// 16-byte patterns, written out in order, for Repeat16 of every struct: SetLane8 takes bytes,
// SetLane16 takes 16-bit words (least significant byte first).
#if defined(__SSE2__)
using Lane = __m128i;
inline Lane SetLane8(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7,
                     char b8, char b9, char b10, char b11, char b12, char b13, char b14, char b15) {
    return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}
inline Lane SetLane16(short w0, short w1, short w2, short w3, short w4, short w5, short w6,
                      short w7) {
    return _mm_setr_epi16(w0, w1, w2, w3, w4, w5, w6, w7);
}
#elif defined(__aarch64__)
using Lane = uint8x16_t;
inline Lane SetLane8(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7,
                     char b8, char b9, char b10, char b11, char b12, char b13, char b14, char b15) {
    const char b[16] = {b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(b));
}
inline Lane SetLane16(short w0, short w1, short w2, short w3, short w4, short w5, short w6,
                      short w7) {
    const std::int16_t w[8] = {w0, w1, w2, w3, w4, w5, w6, w7};
    return vreinterpretq_u8_s16(vld1q_s16(w));
}
#endif

#if defined(__SSSE3__) && defined(__SSE4_1__)
struct Sse41Ops {
    using Vec = __m128i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kBytes = 16;
    static constexpr Mask kAllBytes = 0xFFFF;

    static Vec Loadu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Storeu(void* p, Vec v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Set1(char c) { return _mm_set1_epi8(c); }
    static Vec Set1x16(std::int16_t w) { return _mm_set1_epi16(w); }
    static Vec Set1x32(std::int32_t w) { return _mm_set1_epi32(w); }
    static Vec Repeat16(__m128i lane) { return lane; }

    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }

    static Vec Add8(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return _mm_min_epu8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return _mm_max_epu8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec CmpGt8(Vec a, Vec b) { return _mm_cmpgt_epi8(a, b); }
    static Mask MoveMask8(Vec v) { return static_cast<Mask>(_mm_movemask_epi8(v)); }
    static Mask CmpEqMask8(Vec a, Vec b) { return MoveMask8(CmpEq8(a, b)); }
    static Mask LeU8Mask(Vec a, Vec b) { return CmpEqMask8(MinU8(a, b), a); }  // a <= b unsigned
    static Mask CmpGtMask8(Vec a, Vec b) { return MoveMask8(CmpGt8(a, b)); }   // signed
    static bool AllZero(Vec v) { return _mm_testz_si128(v, v) != 0; }

    static Vec Shuffle8(Vec table, Vec idx) { return _mm_shuffle_epi8(table, idx); }
    static Vec Blend8(Vec a, Vec b, Vec m) { return _mm_blendv_epi8(a, b, m); }
    static Vec UnpackLo8(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); }
    static Vec PackUs16(Vec a, Vec b) { return _mm_packus_epi16(a, b); }

    template <int k>
    static Vec Srli16(Vec v) {
        return _mm_srli_epi16(v, k);
    }
    template <int k>
    static Vec Srli32(Vec v) {
        return _mm_srli_epi32(v, k);
    }
    template <int k>
    static Vec Slli64(Vec v) {
        return _mm_slli_epi64(v, k);
    }
    template <int k>
    static Vec Srli64(Vec v) {
        return _mm_srli_epi64(v, k);
    }

    static Vec MulHiU16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
    static Vec MulLo16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
    static Vec MaddUbs16(Vec u8, Vec s8) { return _mm_maddubs_epi16(u8, s8); }
    static Vec Madd16(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
    // Z85: MulU32 multiplies the low 32 bits of each 64-bit element into a 64-bit product.
    static Vec MulU32(Vec a, Vec b) { return _mm_mul_epu32(a, b); }
    static Vec Add64(Vec a, Vec b) { return _mm_add_epi64(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
    static Vec MulLo32(Vec a, Vec b) { return _mm_mullo_epi32(a, b); }

    static Vec Broadcast16(const void* p) { return Loadu(p); }
    static Vec LanesFromHalves(Vec v) { return v; }
    static Vec HalvesFromLanes(Vec v) { return v; }
    static void StoreuHalf(void* p, Vec v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
    static Vec LoaduHalf(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
    static Vec LoadLanes(const void* p, std::size_t) { return Loadu(p); }
    static void StoreLanes(void* p, Vec v, std::size_t) { Storeu(p, v); }
    static unsigned CountBits(Mask m) { return static_cast<unsigned>(__builtin_popcount(m)); }
    static unsigned FirstSet(Mask m) { return static_cast<unsigned>(__builtin_ctz(m)); }

    // For lower-casing: 16-bit shifts left, a one-byte shift across the register, masks to
    // vectors and 128-entry byte tables.
    template <int k>
    static Vec Slli16(Vec v) {
        return _mm_slli_epi16(v, k);
    }
    // The last byte of `prev`, then the bytes of v but its last.
    static Vec ShiftInByte(Vec v, Vec prev) { return _mm_alignr_epi8(v, prev, 15); }
    // The last k bytes of `prev`, then the bytes of v but its last k (1 <= k <= 15).
    template <int k>
    static Vec ShiftInBytes(Vec v, Vec prev) {
        return _mm_alignr_epi8(v, prev, 16 - k);
    }
    // 0xFF in the bytes whose bit is set in m, 0 in the others.
    static Vec FromMask8(Mask m) {
        const Vec spread =
            _mm_shuffle_epi8(_mm_set1_epi32(static_cast<int>(m)),
                             _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        const Vec bits = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
        return _mm_cmpeq_epi8(_mm_and_si128(spread, bits), bits);
    }
    // table[idx[i]] for each byte (every idx[i] < 128), from a 128-byte table in memory.
    static Vec Lookup128(const std::uint8_t* table, Vec idx) {
        const Vec low = _mm_and_si128(idx, _mm_set1_epi8(0x0F));
        const Vec group = _mm_and_si128(_mm_srli_epi16(idx, 4), _mm_set1_epi8(0x0F));
        Vec r = _mm_setzero_si128();
        for (int g = 0; g < 8; ++g) {
            const Vec t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * g));
            r = _mm_or_si128(
                r, _mm_and_si128(_mm_shuffle_epi8(t, low),
                                 _mm_cmpeq_epi8(group, _mm_set1_epi8(static_cast<char>(g)))));
        }
        return r;
    }
};
#endif

#if defined(__AVX2__)
struct Avx2Ops {
    using Vec = __m256i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kBytes = 32;
    static constexpr Mask kAllBytes = 0xFFFFFFFFu;

    static Vec Loadu(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Storeu(void* p, Vec v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Set1(char c) { return _mm256_set1_epi8(c); }
    static Vec Set1x16(std::int16_t w) { return _mm256_set1_epi16(w); }
    static Vec Set1x32(std::int32_t w) { return _mm256_set1_epi32(w); }
    static Vec Repeat16(__m128i lane) { return _mm256_broadcastsi128_si256(lane); }

    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }

    static Vec Add8(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static Vec CmpGt8(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }
    static Mask MoveMask8(Vec v) { return static_cast<Mask>(_mm256_movemask_epi8(v)); }
    static Mask CmpEqMask8(Vec a, Vec b) { return MoveMask8(CmpEq8(a, b)); }
    static Mask LeU8Mask(Vec a, Vec b) { return CmpEqMask8(MinU8(a, b), a); }  // a <= b unsigned
    static Mask CmpGtMask8(Vec a, Vec b) { return MoveMask8(CmpGt8(a, b)); }   // signed
    static bool AllZero(Vec v) { return _mm256_testz_si256(v, v) != 0; }

    static Vec Shuffle8(Vec table, Vec idx) { return _mm256_shuffle_epi8(table, idx); }
    static Vec Blend8(Vec a, Vec b, Vec m) { return _mm256_blendv_epi8(a, b, m); }
    static Vec UnpackLo8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
    static Vec PackUs16(Vec a, Vec b) { return _mm256_packus_epi16(a, b); }

    template <int k>
    static Vec Srli16(Vec v) {
        return _mm256_srli_epi16(v, k);
    }
    template <int k>
    static Vec Srli32(Vec v) {
        return _mm256_srli_epi32(v, k);
    }
    template <int k>
    static Vec Slli64(Vec v) {
        return _mm256_slli_epi64(v, k);
    }
    template <int k>
    static Vec Srli64(Vec v) {
        return _mm256_srli_epi64(v, k);
    }

    static Vec MulHiU16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
    static Vec MulLo16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static Vec MaddUbs16(Vec u8, Vec s8) { return _mm256_maddubs_epi16(u8, s8); }
    static Vec Madd16(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
    // Z85: MulU32 multiplies the low 32 bits of each 64-bit element into a 64-bit product.
    static Vec MulU32(Vec a, Vec b) { return _mm256_mul_epu32(a, b); }
    static Vec Add64(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
    static Vec MulLo32(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }

    static Vec Broadcast16(const void* p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
    }
    static Vec LanesFromHalves(Vec v) { return _mm256_permute4x64_epi64(v, 0xD8); }
    static Vec HalvesFromLanes(Vec v) { return _mm256_permute4x64_epi64(v, 0xD8); }
    static void StoreuHalf(void* p, Vec v) {
        _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    }
    static Vec LoaduHalf(const void* p) {
        return _mm256_zextsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
    }
    static Vec LoadLanes(const void* p, std::size_t stride) {
        const auto* b = static_cast<const char*>(p);
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + stride)), 1);
    }
    static void StoreLanes(void* p, Vec v, std::size_t stride) {
        auto* b = static_cast<char*>(p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + stride), _mm256_extracti128_si256(v, 1));
    }
    static unsigned CountBits(Mask m) { return static_cast<unsigned>(__builtin_popcount(m)); }
    static unsigned FirstSet(Mask m) { return static_cast<unsigned>(__builtin_ctz(m)); }

    template <int k>
    static Vec Slli16(Vec v) {
        return _mm256_slli_epi16(v, k);
    }
    static Vec ShiftInByte(Vec v, Vec prev) {
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(prev, v, 0x21), 15);
    }
    template <int k>
    static Vec ShiftInBytes(Vec v, Vec prev) {
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(prev, v, 0x21), 16 - k);
    }
    static Vec FromMask8(Mask m) {
        const Vec spread =
            _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(m)),
                                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
        const Vec bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bits), bits);
    }
    static Vec Lookup128(const std::uint8_t* table, Vec idx) {
        const Vec low = _mm256_and_si256(idx, _mm256_set1_epi8(0x0F));
        const Vec group = _mm256_and_si256(_mm256_srli_epi16(idx, 4), _mm256_set1_epi8(0x0F));
        Vec r = _mm256_setzero_si256();
        for (int g = 0; g < 8; ++g) {
            const Vec t = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * g)));
            r = _mm256_or_si256(
                r,
                _mm256_and_si256(_mm256_shuffle_epi8(t, low),
                                 _mm256_cmpeq_epi8(group, _mm256_set1_epi8(static_cast<char>(g)))));
        }
        return r;
    }
};
#endif

#if defined(__AVX512F__) && defined(__AVX512BW__)
struct Avx512Ops {
    using Vec = __m512i;
    using Mask = std::uint64_t;
    static constexpr std::size_t kBytes = 64;
    static constexpr Mask kAllBytes = ~Mask{0};

    static Vec Loadu(const void* p) { return _mm512_loadu_si512(p); }
    static void Storeu(void* p, Vec v) { _mm512_storeu_si512(p, v); }
    static Vec Zero() { return _mm512_setzero_si512(); }
    static Vec Set1(char c) { return _mm512_set1_epi8(c); }
    static Vec Set1x16(std::int16_t w) { return _mm512_set1_epi16(w); }
    static Vec Set1x32(std::int32_t w) { return _mm512_set1_epi32(w); }
    static Vec Repeat16(__m128i lane) { return _mm512_maskz_broadcast_i32x4(0xFFFF, lane); }

    static Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm512_andnot_si512(a, b); }

    static Vec Add8(Vec a, Vec b) { return _mm512_add_epi8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return _mm512_sub_epi8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return _mm512_subs_epu8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return _mm512_min_epu8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return _mm512_max_epu8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    static Vec CmpGt8(Vec a, Vec b) { return _mm512_movm_epi8(_mm512_cmpgt_epi8_mask(a, b)); }
    static Mask MoveMask8(Vec v) { return _mm512_movepi8_mask(v); }
    static Mask CmpEqMask8(Vec a, Vec b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static Mask LeU8Mask(Vec a, Vec b) { return _mm512_cmple_epu8_mask(a, b); }
    static Mask CmpGtMask8(Vec a, Vec b) { return _mm512_cmpgt_epi8_mask(a, b); }
    static bool AllZero(Vec v) { return _mm512_test_epi64_mask(v, v) == 0; }

    static Vec Shuffle8(Vec table, Vec idx) { return _mm512_shuffle_epi8(table, idx); }
    static Vec Blend8(Vec a, Vec b, Vec m) {
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(m), a, b);
    }
    static Vec UnpackLo8(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
    static Vec PackUs16(Vec a, Vec b) { return _mm512_packus_epi16(a, b); }

    template <int k>
    static Vec Srli16(Vec v) {
        return _mm512_srli_epi16(v, k);
    }
    template <int k>
    static Vec Srli32(Vec v) {
        return _mm512_srli_epi32(v, k);
    }
    template <int k>
    static Vec Slli64(Vec v) {
        return _mm512_slli_epi64(v, k);
    }
    template <int k>
    static Vec Srli64(Vec v) {
        return _mm512_srli_epi64(v, k);
    }

    static Vec MulHiU16(Vec a, Vec b) { return _mm512_mulhi_epu16(a, b); }
    static Vec MulLo16(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
    static Vec MaddUbs16(Vec u8, Vec s8) { return _mm512_maddubs_epi16(u8, s8); }
    static Vec Madd16(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
    // Z85: MulU32 multiplies the low 32 bits of each 64-bit element into a 64-bit product.
    static Vec MulU32(Vec a, Vec b) { return _mm512_mul_epu32(a, b); }
    static Vec Add64(Vec a, Vec b) { return _mm512_add_epi64(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm512_sub_epi32(a, b); }
    static Vec MulLo32(Vec a, Vec b) { return _mm512_mullo_epi32(a, b); }

    static Vec Broadcast16(const void* p) {
        return Repeat16(_mm_loadu_si128(static_cast<const __m128i*>(p)));
    }
    static Vec LanesFromHalves(Vec v) {
        return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7), v);
    }
    static Vec HalvesFromLanes(Vec v) {
        return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), v);
    }
    static void StoreuHalf(void* p, Vec v) {
        _mm256_storeu_si256(static_cast<__m256i*>(p), _mm512_castsi512_si256(v));
    }
    static Vec LoaduHalf(const void* p) {
        return _mm512_zextsi256_si512(_mm256_loadu_si256(static_cast<const __m256i*>(p)));
    }
    static Vec LoadLanes(const void* p, std::size_t stride) {
        const auto* b = static_cast<const char*>(p);
        Vec v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + stride)), 1);
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * stride)),
                               2);
        return _mm512_inserti32x4(
            v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 3 * stride)), 3);
    }
    static void StoreLanes(void* p, Vec v, std::size_t stride) {
        auto* b = static_cast<char*>(p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b), _mm512_castsi512_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + stride), _mm512_extracti32x4_epi32(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 2 * stride),
                         _mm512_extracti32x4_epi32(v, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 3 * stride),
                         _mm512_extracti32x4_epi32(v, 3));
    }
    static unsigned CountBits(Mask m) { return static_cast<unsigned>(__builtin_popcountll(m)); }
    static unsigned FirstSet(Mask m) { return static_cast<unsigned>(__builtin_ctzll(m)); }

    template <int k>
    static Vec Slli16(Vec v) {
        return _mm512_slli_epi16(v, k);
    }
    static Vec ShiftInByte(Vec v, Vec prev) {
        return _mm512_alignr_epi8(v, _mm512_alignr_epi64(v, prev, 6), 15);
    }
    template <int k>
    static Vec ShiftInBytes(Vec v, Vec prev) {
        return _mm512_alignr_epi8(v, _mm512_alignr_epi64(v, prev, 6), 16 - k);
    }
    static Vec FromMask8(Mask m) { return _mm512_movm_epi8(m); }
#if defined(__AVX512VBMI__)
    static Vec Lookup128(const std::uint8_t* table, Vec idx) {
        return _mm512_permutex2var_epi8(_mm512_loadu_si512(table), idx,
                                        _mm512_loadu_si512(table + 64));
    }
#endif
};
#endif

#if defined(__aarch64__)
struct NeonOps {
    using Vec = uint8x16_t;
    using Mask = std::uint32_t;
    static constexpr std::size_t kBytes = 16;
    static constexpr Mask kAllBytes = 0xFFFF;

    static Vec Loadu(const void* p) { return vld1q_u8(static_cast<const std::uint8_t*>(p)); }
    static void Storeu(void* p, Vec v) { vst1q_u8(static_cast<std::uint8_t*>(p), v); }
    static Vec Zero() { return vdupq_n_u8(0); }
    static Vec Set1(char c) { return vdupq_n_u8(static_cast<std::uint8_t>(c)); }
    static Vec Set1x16(std::int16_t w) { return vreinterpretq_u8_s16(vdupq_n_s16(w)); }
    static Vec Set1x32(std::int32_t w) { return vreinterpretq_u8_s32(vdupq_n_s32(w)); }
    static Vec Repeat16(Lane lane) { return lane; }

    static Vec And(Vec a, Vec b) { return vandq_u8(a, b); }
    static Vec Or(Vec a, Vec b) { return vorrq_u8(a, b); }
    static Vec Xor(Vec a, Vec b) { return veorq_u8(a, b); }
    static Vec AndNot(Vec a, Vec b) { return vbicq_u8(b, a); }

    static Vec Add8(Vec a, Vec b) { return vaddq_u8(a, b); }
    static Vec Sub8(Vec a, Vec b) { return vsubq_u8(a, b); }
    static Vec SubsU8(Vec a, Vec b) { return vqsubq_u8(a, b); }
    static Vec MinU8(Vec a, Vec b) { return vminq_u8(a, b); }
    static Vec MaxU8(Vec a, Vec b) { return vmaxq_u8(a, b); }
    static Vec CmpEq8(Vec a, Vec b) { return vceqq_u8(a, b); }
    static Vec CmpGt8(Vec a, Vec b) {
        return vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
    }
    // Bit i is bit 7 of byte i: each byte's weight, then three rounds of pairwise sums.
    static Mask MoveMask8(Vec v) {
        const Vec top = vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7));
        const Vec weights = SetLane8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
        Vec t = vandq_u8(top, weights);
        t = vpaddq_u8(t, t);
        t = vpaddq_u8(t, t);
        t = vpaddq_u8(t, t);
        return vgetq_lane_u16(vreinterpretq_u16_u8(t), 0);
    }
    static Mask CmpEqMask8(Vec a, Vec b) { return MoveMask8(CmpEq8(a, b)); }
    static Mask LeU8Mask(Vec a, Vec b) { return MoveMask8(vcleq_u8(a, b)); }
    static Mask CmpGtMask8(Vec a, Vec b) { return MoveMask8(CmpGt8(a, b)); }  // signed
    static bool AllZero(Vec v) { return vmaxvq_u32(vreinterpretq_u32_u8(v)) == 0; }

    // pshufb: idx & 15, or 0 when bit 7 is set (the look-up gives 0 for any index above 15).
    static Vec Shuffle8(Vec table, Vec idx) {
        return vqtbl1q_u8(table, vandq_u8(idx, vdupq_n_u8(0x8F)));
    }
    static Vec Blend8(Vec a, Vec b, Vec m) {
        return vbslq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(m), 7)), b, a);
    }
    static Vec UnpackLo8(Vec a, Vec b) { return vzip1q_u8(a, b); }
    static Vec UnpackHi8(Vec a, Vec b) { return vzip2q_u8(a, b); }
    static Vec PackUs16(Vec a, Vec b) {
        return vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(a)),
                           vqmovun_s16(vreinterpretq_s16_u8(b)));
    }

    template <int k>
    static Vec Srli16(Vec v) {
        return vreinterpretq_u8_u16(vshrq_n_u16(vreinterpretq_u16_u8(v), k));
    }
    template <int k>
    static Vec Srli32(Vec v) {
        return vreinterpretq_u8_u32(vshrq_n_u32(vreinterpretq_u32_u8(v), k));
    }
    template <int k>
    static Vec Slli64(Vec v) {
        return vreinterpretq_u8_u64(vshlq_n_u64(vreinterpretq_u64_u8(v), k));
    }
    template <int k>
    static Vec Srli64(Vec v) {
        return vreinterpretq_u8_u64(vshrq_n_u64(vreinterpretq_u64_u8(v), k));
    }

    static Vec MulHiU16(Vec a, Vec b) {
        const uint16x8_t x = vreinterpretq_u16_u8(a), y = vreinterpretq_u16_u8(b);
        const uint32x4_t lo = vmull_u16(vget_low_u16(x), vget_low_u16(y));
        const uint32x4_t hi = vmull_high_u16(x, y);
        return vreinterpretq_u8_u16(
            vuzp2q_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi)));
    }
    static Vec MulLo16(Vec a, Vec b) {
        return vreinterpretq_u8_u16(vmulq_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
    }
    // pmaddubsw: unsigned bytes of u8 times signed bytes of s8, pairs added with saturation.
    static Vec MaddUbs16(Vec u8, Vec s8) {
        const int8x16_t s = vreinterpretq_s8_u8(s8);
        const int16x8_t lo =
            vmulq_s16(vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(u8))), vmovl_s8(vget_low_s8(s)));
        const int16x8_t hi = vmulq_s16(vreinterpretq_s16_u16(vmovl_high_u8(u8)), vmovl_high_s8(s));
        return vreinterpretq_u8_s16(vqaddq_s16(vuzp1q_s16(lo, hi), vuzp2q_s16(lo, hi)));
    }
    // pmaddwd: signed 16-bit products, pairs added into 32 bits.
    static Vec Madd16(Vec a, Vec b) {
        const int16x8_t x = vreinterpretq_s16_u8(a), y = vreinterpretq_s16_u8(b);
        const int32x4_t lo = vmull_s16(vget_low_s16(x), vget_low_s16(y));
        const int32x4_t hi = vmull_high_s16(x, y);
        return vreinterpretq_u8_s32(vpaddq_s32(lo, hi));
    }

    static Vec Broadcast16(const void* p) { return Loadu(p); }
    static Vec LanesFromHalves(Vec v) { return v; }
    static Vec HalvesFromLanes(Vec v) { return v; }
    static void StoreuHalf(void* p, Vec v) {
        vst1_u8(static_cast<std::uint8_t*>(p), vget_low_u8(v));
    }
    static Vec LoaduHalf(const void* p) {
        return vcombine_u8(vld1_u8(static_cast<const std::uint8_t*>(p)), vdup_n_u8(0));
    }
    static Vec LoadLanes(const void* p, std::size_t) { return Loadu(p); }
    static void StoreLanes(void* p, Vec v, std::size_t) { Storeu(p, v); }
    static unsigned CountBits(Mask m) { return static_cast<unsigned>(__builtin_popcount(m)); }
    static unsigned FirstSet(Mask m) { return static_cast<unsigned>(__builtin_ctz(m)); }

    template <int k>
    static Vec Slli16(Vec v) {
        return vreinterpretq_u8_u16(vshlq_n_u16(vreinterpretq_u16_u8(v), k));
    }
    static Vec ShiftInByte(Vec v, Vec prev) { return vextq_u8(prev, v, 15); }
    template <int k>
    static Vec ShiftInBytes(Vec v, Vec prev) {
        return vextq_u8(prev, v, 16 - k);
    }
    static Vec FromMask8(Mask m) {
        const Vec spread = vcombine_u8(vdup_n_u8(static_cast<std::uint8_t>(m)),
                                       vdup_n_u8(static_cast<std::uint8_t>(m >> 8)));
        const Vec bits = SetLane8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
        return vtstq_u8(spread, bits);
    }
    // One 128-byte table in two 64-byte look-ups: indexes 64-127 miss the first (giving 0)
    // and are found by the second, which keeps the first's bytes where it misses.
    static Vec Lookup128(const std::uint8_t* table, Vec idx) {
        const uint8x16x4_t t0 = vld1q_u8_x4(table), t1 = vld1q_u8_x4(table + 64);
        return vqtbx4q_u8(vqtbl4q_u8(t0, idx), t1, vsubq_u8(idx, vdupq_n_u8(64)));
    }
};
#endif

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_CORE_INTERNAL_SIMD_H
