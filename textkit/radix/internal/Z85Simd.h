// textkit/radix/internal/Z85Simd.h: the Z85 loops, written once over a vector-ops type of
// textkit/core/internal/Simd.h.
//
// Decoding: every 128-bit lane takes two groups (ten characters) and writes their eight bytes.
// A shuffle spreads each group over eight bytes, a 128-entry lookup gives the digits, a
// multiply-add of pairs (85 * first + second) and one of pairs of pairs (7225 * first +
// second) give the group's first four digits as one number A and the fifth as B, and a 32-bit
// by 32-bit multiply makes the 64-bit value 85 * A + B, whose upper half is not zero when the
// group is too large.
//
// Encoding: every 128-bit lane takes three groups (twelve bytes), read as big-endian 32-bit
// numbers; four divisions by 85 (a multiply by ceil(2^38 / 85), exact for every 32-bit value)
// give the five digits, a shuffle puts them in order, and a 128-entry lookup makes them
// characters: fifteen per lane.
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage.
#ifndef TEXTKIT_RADIX_INTERNAL_Z85SIMD_H
#define TEXTKIT_RADIX_INTERNAL_Z85SIMD_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {
namespace {

template <typename Ops>
std::size_t Z85DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                          const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t kLanes = Ops::kBytes / 16;
    // Group g's characters to bytes 8g to 8g + 4; the other three bytes are zero.
    const Vec spread =
        Ops::Repeat16(SetLane8(0, 1, 2, 3, 4, -128, -128, -128, 5, 6, 7, 8, 9, -128, -128, -128));
    const Vec used =
        Ops::Repeat16(SetLane8(-1, -1, -1, -1, -1, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0));
    const Vec pairWeights =
        Ops::Repeat16(SetLane8(85, 1, 85, 1, 1, 0, 0, 0, 85, 1, 85, 1, 1, 0, 0, 0));
    const Vec quadWeights = Ops::Repeat16(SetLane16(7225, 1, 1, 0, 7225, 1, 1, 0));
    const Vec invalid = Ops::Set1(static_cast<char>(kRadixInvalid));
    const Vec top = Ops::Set1(static_cast<char>(0x80));
    const Vec eightyFive = Ops::Set1x32(85);
    // The low 32 bits of each 64-bit value, most significant byte first, to the lane's
    // first eight bytes.
    const Vec order =
        Ops::Repeat16(SetLane8(3, 2, 1, 0, 11, 10, 9, 8, -1, -1, -1, -1, -1, -1, -1, -1));
    // The table in a local: stores through `out` could change alphabet.values, for all the
    // compiler knows, and it would load the table again for every step.
    alignas(64) std::uint8_t values[128];
    std::memcpy(values, alphabet.values, sizeof values);
    std::size_t i = 0;
    std::size_t o = 0;
    // Lane k reads in[i + 10k, i + 10k + 16): all reads are in[i, i + 10 * kLanes + 6). Writes
    // out[o, o + 8 * kLanes), the bytes of the groups read.
    for (; i + 10 * kLanes + 6 <= n; i += 10 * kLanes, o += 8 * kLanes) {
        const Vec c = Ops::Shuffle8(Ops::LoadLanes(in + i, 10), spread);
        const Vec d = Ops::And(Ops::Lookup128(values, c), used);
        const Vec ab = Ops::Madd16(Ops::MaddUbs16(d, pairWeights), quadWeights);
        const Vec v = Ops::Add64(Ops::MulU32(ab, eightyFive), Ops::template Srli64<32>(ab));
        // A byte above 127, a character outside the alphabet, or a value above 2^32 - 1 (bits
        // in the upper half of a 64-bit value) makes `bad` non-zero.
        const Vec bad = Ops::Or(Ops::Or(Ops::And(c, top), Ops::CmpEq8(d, invalid)),
                                Ops::template Srli64<32>(v));
        if (!Ops::AllZero(bad)) break;
        Ops::StoreuHalf(out + o, Ops::HalvesFromLanes(Ops::Shuffle8(v, order)));
    }
    return i;
}

// v / 85 in each 32-bit element, for every v below 2^32.
template <typename Ops>
typename Ops::Vec Z85Div85(typename Ops::Vec v) {
    using Vec = typename Ops::Vec;
    const Vec magic = Ops::Set1x32(static_cast<std::int32_t>(3233857729u));  // ceil(2^38 / 85)
    const Vec high =
        Ops::Repeat16(SetLane8(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1));
    const Vec even = Ops::template Srli64<38>(Ops::MulU32(v, magic));
    const Vec odd = Ops::template Srli64<6>(Ops::MulU32(Ops::template Srli64<32>(v), magic));
    return Ops::Or(even, Ops::And(odd, high));
}

template <typename Ops>
std::size_t Z85EncodeSimd(const unsigned char* in, std::size_t n, char* out,
                          const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t kLanes = Ops::kBytes / 16;
    // Three groups as big-endian numbers in the first three 32-bit elements, the fourth zero.
    const Vec load = Ops::Repeat16(SetLane8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, -1, -1, -1, -1));
    // The fifth digits (the low byte of each element) to bytes 12 to 14.
    const Vec fifth =
        Ops::Repeat16(SetLane8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, -1));
    // Group g's digits: bytes 4g to 4g + 3, then 12 + g.
    const Vec order = Ops::Repeat16(SetLane8(0, 1, 2, 3, 12, 4, 5, 6, 7, 13, 8, 9, 10, 11, 14, -1));
    const Vec eightyFive = Ops::Set1x32(85);
    std::size_t i = 0;
    std::size_t o = 0;
    // Lane k reads in[i + 12k, i + 12k + 16): all reads are in[i, i + 12 * kLanes + 4). It
    // writes out[o + 15k, o + 15k + 16), the last byte overwritten by the next lane or, for the
    // last lane, by the next step or the caller: writes are out[o, o + 15 * kLanes + 1), inside
    // the text of in[0, n) while the loop runs.
    for (; i + 12 * kLanes + 4 <= n; i += 12 * kLanes, o += 15 * kLanes) {
        const Vec v = Ops::Shuffle8(Ops::LoadLanes(in + i, 12), load);
        const Vec q1 = Z85Div85<Ops>(v);
        const Vec q2 = Z85Div85<Ops>(q1);
        const Vec q3 = Z85Div85<Ops>(q2);
        const Vec d0 = Z85Div85<Ops>(q3);
        const Vec d4 = Ops::Sub32(v, Ops::MulLo32(q1, eightyFive));
        const Vec d3 = Ops::Sub32(q1, Ops::MulLo32(q2, eightyFive));
        const Vec d2 = Ops::Sub32(q2, Ops::MulLo32(q3, eightyFive));
        const Vec d1 = Ops::Sub32(q3, Ops::MulLo32(d0, eightyFive));
        // d0 d1 d2 d3 as the bytes of each element, most significant digit first in memory.
        const Vec four =
            Ops::Or(Ops::Or(d0, Ops::template Slli64<8>(d1)),
                    Ops::Or(Ops::template Slli64<16>(d2), Ops::template Slli64<24>(d3)));
        const Vec digits = Ops::Shuffle8(Ops::Or(four, Ops::Shuffle8(d4, fifth)), order);
        Ops::StoreLanes(out + o, Ops::Lookup128(alphabet.chars128, digits), 15);
    }
    return i;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_Z85SIMD_H
