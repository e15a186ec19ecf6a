// textkit/radix/internal/Base32Simd.h: the Base32 and Base32hex loops, written once over a
// vector-ops type of textkit/core/internal/Simd.h. Every 128-bit lane holds two groups: 10
// bytes <-> 16 characters.
//
// Encoding: a lane spreads each group of five bytes over eight 16-bit words, one word per
// character: word k holds the two bytes that its five bits straddle, and a multiply-high by a
// per-word power of two moves the bits down. The values become characters as two runs of the
// alphabet (Base32Runs). Decoding reverses it: two range tests give the values, two
// multiply-adds join them into 40-bit groups, a byte shuffle puts the bytes in order.
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE32SIMD_H
#define TEXTKIT_RADIX_INTERNAL_BASE32SIMD_H

#include <cstddef>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {
namespace {

// Pick pattern of a group starting at lane byte g: word k (k = 0..7) takes bytes g + j + 1
// (low) and g + j (high) with j = 5k / 8; the last word has no second byte, so it takes zero.
#define TEXTKIT_BASE32_PICK(g)                                                                \
    (g) + 1, (g) + 0, (g) + 1, (g) + 0, (g) + 2, (g) + 1, (g) + 2, (g) + 1, (g) + 3, (g) + 2, \
        (g) + 4, (g) + 3, (g) + 4, (g) + 3, -128, (g) + 4

// The group of each lane of x that `pick` selects -> its eight 5-bit values, in 16-bit words.
template <typename Ops>
typename Ops::Vec Base32Spread(typename Ops::Vec x, typename Ops::Vec pick) {
    // Character k starts 5k - 8j bits below the top of its word: shift right by 11 - that,
    // done as a multiply-high by 2^(16 - shift).
    const typename Ops::Vec shift =
        Ops::Repeat16(SetLane16(1 << 5, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8));
    const typename Ops::Vec w = Ops::MulHiU16(Ops::Shuffle8(x, pick), shift);
    return Ops::And(w, Ops::Set1x16(31));
}

template <typename Ops>
std::size_t Base32EncodeSimd(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t kLanes = Ops::kBytes / 16;
    const Base32Runs& r = alphabet.base32;
    const Vec split = Ops::Set1(static_cast<char>(r.split - 1));
    const Vec base1 = Ops::Set1(r.first1);
    const Vec delta = Ops::Set1(static_cast<char>(r.first2 - r.first1 - r.split));
    const Vec first = Ops::Repeat16(SetLane8(TEXTKIT_BASE32_PICK(0)));
    const Vec second = Ops::Repeat16(SetLane8(TEXTKIT_BASE32_PICK(5)));
    std::size_t i = 0;
    std::size_t o = 0;
    // Lane k reads in[i + 10k, i + 10k + 16): all reads are in[i, i + 10 * kLanes + 6), inside
    // the input while the loop runs. Writes out[o, o + 16 * kLanes).
    for (; i + 10 * kLanes + 6 <= n; i += 10 * kLanes, o += 16 * kLanes) {
        const Vec x = Ops::LoadLanes(in + i, 10);
        const Vec v = Ops::PackUs16(Base32Spread<Ops>(x, first), Base32Spread<Ops>(x, second));
        const Vec high = Ops::And(Ops::CmpGt8(v, split), delta);
        Ops::Storeu(out + o, Ops::Add8(Ops::Add8(v, base1), high));
    }
    return i;
}

#undef TEXTKIT_BASE32_PICK

template <typename Ops>
std::size_t Base32DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;
    const Base32Runs& r = alphabet.base32;
    const Vec first1 = Ops::Set1(r.first1);
    const Vec first2 = Ops::Set1(r.first2);
    const Vec last1 = Ops::Set1(static_cast<char>(r.split - 1));
    const Vec last2 = Ops::Set1(static_cast<char>(31 - r.split));
    const Vec base2 = Ops::Set1(static_cast<char>(r.split));
    const Vec pairs = Ops::Set1x16(0x0120);      // 32 * first + second
    const Vec quads = Ops::Set1x32(0x00010400);  // 1024 * first pair + second pair
    // Per 64-bit group value (bits 0-39), its five bytes most significant first, both groups
    // of the lane packed into its first ten bytes.
    const Vec order =
        Ops::Repeat16(SetLane8(4, 3, 2, 1, 0, 12, 11, 10, 9, 8, -1, -1, -1, -1, -1, -1));
    std::size_t i = 0;
    std::size_t o = 0;
    // Reads in[i, i + K). Writes out[o, o + 10 * (K / 16) + 6) (lane k's 16 bytes at o + 10k,
    // ten of them data): inside out[0, n * 5 / 8) while i + K + 16 <= n, since then
    // n * 5 / 8 >= o + 10 * (K / 16) + 10.
    for (; i + K + 16 <= n; i += K, o += K / 16 * 10) {
        const Vec c = Ops::Loadu(in + i);
        const Vec d1 = Ops::Sub8(c, first1);
        const Vec d2 = Ops::Sub8(c, first2);
        const Vec in1 = Ops::CmpEq8(Ops::MinU8(d1, last1), d1);
        const Vec in2 = Ops::CmpEq8(Ops::MinU8(d2, last2), d2);
        if (Ops::MoveMask8(Ops::Or(in1, in2)) != Ops::kAllBytes) break;
        const Vec v = Ops::Blend8(Ops::Add8(d2, base2), d1, in1);
        const Vec x = Ops::Madd16(Ops::MaddUbs16(v, pairs), quads);
        // Each 64-bit half holds the first four characters' 20 bits in its low and the last
        // four's in its high 32 bits; join them into one 40-bit value (bits above are unused).
        const Vec g = Ops::Or(Ops::template Slli64<20>(x), Ops::template Srli64<32>(x));
        Ops::StoreLanes(out + o, Ops::Shuffle8(g, order), 10);
    }
    return i;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE32SIMD_H
