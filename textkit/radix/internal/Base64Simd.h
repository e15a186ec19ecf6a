// textkit/radix/internal/Base64Simd.h: the Base64 vector algorithm, written once over a
// vector-ops type of textkit/core/internal/Simd.h. Every 128-bit lane turns 12 bytes into 16
// characters and back.
//
// Encoding: the 6-bit values are turned into characters by adding an offset that depends on
// the value's range: 0-25, 26-51, 52-61 one by one, 62 and 63. The range is found with a
// saturating subtraction and one comparison and becomes an index into a 16-entry table of
// offsets (Base64Lanes::encodeOffsets, worked out from the alphabet).
//
// Decoding: a character is valid when the bits that its low nibble and its high nibble select
// from two tables have nothing in common; its value is the character plus an offset chosen by
// its high nibble, with the alphabet's 63rd character (which shares a high nibble with others)
// moved to an index of its own.
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage, so each kernel file gets its own copy, compiled with its own flags.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H
#define TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H

#include <cstddef>
#include <cstring>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixAlphabet.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {
namespace {

// Byte orders that put a lane's 12 input bytes, starting at lane byte 0 or 4, into the
// b1 b0 b2 b1 order per 32-bit word that the arithmetic below needs.
#define TEXTKIT_BASE64_SPREAD0 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10
#define TEXTKIT_BASE64_SPREAD4 5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14

template <typename Ops>
struct Base64Consts {
    using Vec = typename Ops::Vec;
    Vec encodeOffsets;
    Vec lowNibbleBits, highNibbleBits, decodeOffsets, decodeOffsetsBelow, char63;
    Vec spread0, spread4;  // lanes starting at byte 0, at byte 4

    explicit Base64Consts(const Base64Lanes& l)
        : encodeOffsets(Ops::Broadcast16(l.encodeOffsets)),
          lowNibbleBits(Ops::Broadcast16(l.lowNibbleBits)),
          highNibbleBits(Ops::Broadcast16(l.highNibbleBits)),
          decodeOffsets(Ops::Broadcast16(l.decodeOffsets)),
          decodeOffsetsBelow(Ops::Broadcast16(l.decodeOffsetsBelow)),
          char63(Ops::Set1(l.char63)),
          spread0(Ops::Repeat16(_mm_setr_epi8(TEXTKIT_BASE64_SPREAD0))),
          spread4(Ops::Repeat16(_mm_setr_epi8(TEXTKIT_BASE64_SPREAD4))) {}
};

// The characters of the 12 bytes per lane that `spread` picks from v.
template <typename Ops>
typename Ops::Vec Base64EncodeVector(typename Ops::Vec v, typename Ops::Vec spread,
                                     const Base64Consts<Ops>& c) {
    using Vec = typename Ops::Vec;
    // Each 32-bit word now holds b1 b0 b2 b1: the four 6-bit fields are moved into the four
    // bytes by one multiply-high and one multiply-low.
    v = Ops::Shuffle8(v, spread);
    const Vec t0 = Ops::And(v, Ops::Set1x32(0x0FC0FC00));
    const Vec t1 = Ops::MulHiU16(t0, Ops::Set1x32(0x04000040));
    const Vec t2 = Ops::And(v, Ops::Set1x32(0x003F03F0));
    const Vec t3 = Ops::MulLo16(t2, Ops::Set1x32(0x01000010));
    const Vec values = Ops::Or(t1, t3);
    // 52-63 -> 1-12, 26-51 -> 0, 0-25 -> 13 (written as "not above 25" so that the compiler
    // keeps one comparison).
    Vec range = Ops::SubsU8(values, Ops::Set1(51));
    const Vec lower = Ops::CmpGt8(values, Ops::Set1(25));
    range = Ops::Or(range, Ops::AndNot(lower, Ops::Set1(13)));
    return Ops::Add8(values, Ops::Shuffle8(c.encodeOffsets, range));
}

// Nonzero bytes mark the characters of s outside the alphabet.
template <typename Ops>
typename Ops::Vec Base64BadBytes(typename Ops::Vec s, const Base64Consts<Ops>& c) {
    const typename Ops::Vec hi = Ops::And(Ops::template Srli32<4>(s), Ops::Set1(0x0F));
    const typename Ops::Vec lo = Ops::And(s, Ops::Set1(0x0F));
    return Ops::And(Ops::Shuffle8(c.lowNibbleBits, lo), Ops::Shuffle8(c.highNibbleBits, hi));
}

// Characters -> per lane 12 bytes, then 4 zero bytes (meaningful for valid groups). kBelow:
// the alphabet's char63Below form (one operation less).
template <typename Ops, bool kBelow>
typename Ops::Vec Base64DecodeVector(typename Ops::Vec s, const Base64Consts<Ops>& c) {
    using Vec = typename Ops::Vec;
    const Vec hi = Ops::And(Ops::template Srli32<4>(s), Ops::Set1(0x0F));
    Vec offsets;
    if constexpr (kBelow) {
        offsets = Ops::Shuffle8(c.decodeOffsetsBelow, Ops::Add8(hi, Ops::CmpEq8(s, c.char63)));
    } else {
        const Vec moved = Ops::And(Ops::CmpEq8(s, c.char63), Ops::Set1(8));
        offsets = Ops::Shuffle8(c.decodeOffsets, Ops::Or(hi, moved));
    }
    const Vec values = Ops::Add8(s, offsets);
    // v0 v1 v2 v3 -> (v0 << 6 | v1), (v2 << 6 | v3) -> 24 bits per word, then the three bytes
    // of each word, most significant first, packed into the low 12 bytes of the lane.
    const Vec pairs = Ops::MaddUbs16(values, Ops::Set1x32(0x01400140));
    const Vec words = Ops::Madd16(pairs, Ops::Set1x32(0x00011000));
    return Ops::Shuffle8(words, Ops::Repeat16(_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12,
                                                            -1, -1, -1, -1)));
}

// Offset within the step of the first group holding a character outside the alphabet.
template <typename Ops>
std::size_t Base64FirstBadGroup(typename Ops::Vec bad) {
    const typename Ops::Mask ok = Ops::CmpEqMask8(bad, Ops::Zero());
    return static_cast<std::size_t>(Ops::FirstSet(static_cast<typename Ops::Mask>(~ok))) / 4 * 4;
}

// Stores exactly the 12 bytes of each lane of a decoded step, lane after lane.
template <typename Ops>
void Base64StoreExact(unsigned char* out, typename Ops::Vec bytes) {
    constexpr std::size_t kLanes = Ops::kBytes / 16;
    alignas(64) unsigned char buf[Ops::kBytes];
    Ops::StoreLanes(buf, bytes, 12);
    std::memcpy(out, buf, 12 * kLanes);
}

// The encode loop over the whole groups of in[p, n), p a multiple of 3, finishing with the
// portable loop where no load fits. Lane k of a step takes 12 bytes from p + 12k. Always
// inlined: in a loop over short lines a call costs more than the code it saves.
template <typename Ops>
[[gnu::always_inline]] inline void Base64EncodeRun(const unsigned char* in, std::size_t p,
                                                   std::size_t n, char* out,
                                                   const Base64Consts<Ops>& c,
                                                   const RadixAlphabet& alphabet) {
    constexpr std::size_t S = Ops::kBytes / 16 * 12;  // bytes per step
    constexpr std::size_t C = Ops::kBytes;            // characters per step
    const std::size_t end = n / 3 * 3;
    char* o = out + p / 3 * 4;
    // Each step reads in[p, p + S + 4) and uses in[p, p + S).
    for (; p + 2 * S + 4 <= n; p += 2 * S, o += 2 * C) {
        Ops::Storeu(o, Base64EncodeVector<Ops>(Ops::LoadLanes(in + p, 12), c.spread0, c));
        Ops::Storeu(o + C, Base64EncodeVector<Ops>(Ops::LoadLanes(in + p + S, 12), c.spread0, c));
    }
    for (; p + S + 4 <= n; p += S, o += C) {
        Ops::Storeu(o, Base64EncodeVector<Ops>(Ops::LoadLanes(in + p, 12), c.spread0, c));
    }
    if (end - p >= S && p >= 4) {  // reads in[p - 4, p + S)
        Ops::Storeu(o, Base64EncodeVector<Ops>(Ops::LoadLanes(in + p - 4, 12), c.spread4, c));
        p += S;
        o += C;
    }
    if (p == end) return;
    if (end >= S + 4) {
        // The last S whole bytes again, overlapping what is done: reads in[end - S - 4, end).
        const std::size_t q = end - S;
        Ops::Storeu(out + q / 3 * 4,
                    Base64EncodeVector<Ops>(Ops::LoadLanes(in + q - 4, 12), c.spread4, c));
    } else {
        Base64EncodeScalar(in + p, end - p, o, alphabet);
    }
}

// The kernels' encodeLines64 at this width, the constants set up once for all lines.
template <typename Ops>
std::size_t Base64EncodeLinesSimd(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet) {
    const Base64Consts<Ops> c(alphabet.base64);
    const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
    for (std::size_t l = 0; l < lines; ++l) {
        char* line = out + l * (lineChars + 1);
        Base64EncodeRun<Ops>(in + l * lineBytes, 0, lineBytes, line, c, alphabet);
        line[lineChars] = '\n';
    }
    return lines * lineBytes;
}

// The decode loop over the groups of in[i, n), with the contract of the kernels' decode64; i is
// a multiple of 4 and every group before it is valid.
template <typename Ops, bool kBelow>
std::size_t Base64DecodeRun(const char* in, std::size_t i, std::size_t n, unsigned char* out,
                            const Base64Consts<Ops>& c, const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;            // characters per step
    constexpr std::size_t B = Ops::kBytes / 16 * 12;  // bytes per step
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    std::size_t o = i / 4 * 3;
    // Lane stores while the 4 bytes past the last lane's 12 stay inside out.
    for (; i + K <= n4 && o + B + 4 <= outLimit; i += K, o += B) {  // reads in[i, i + K)
        const Vec s = Ops::Loadu(in + i);
        const Vec bad = Base64BadBytes<Ops>(s, c);
        Ops::StoreLanes(out + o, Base64DecodeVector<Ops, kBelow>(s, c), 12);
        if (!Ops::AllZero(bad)) return i + Base64FirstBadGroup<Ops>(bad);
    }
    for (; i + K <= n4; i += K, o += B) {
        const Vec s = Ops::Loadu(in + i);
        const Vec bad = Base64BadBytes<Ops>(s, c);
        Base64StoreExact<Ops>(out + o, Base64DecodeVector<Ops, kBelow>(s, c));
        if (!Ops::AllZero(bad)) return i + Base64FirstBadGroup<Ops>(bad);
    }
    if (i == n4) return i;
    if (n4 >= K) {
        // The last K characters again, overlapping valid groups already done.
        const std::size_t s0 = n4 - K;
        const Vec s = Ops::Loadu(in + s0);
        const Vec bad = Base64BadBytes<Ops>(s, c);
        Base64StoreExact<Ops>(out + s0 / 4 * 3, Base64DecodeVector<Ops, kBelow>(s, c));
        return Ops::AllZero(bad) ? n4 : s0 + Base64FirstBadGroup<Ops>(bad);
    }
    return i + Base64DecodeScalar(in + i, n - i, out + o, alphabet);
}

// Base64DecodeRun from the start, in the form the alphabet allows.
template <typename Ops>
std::size_t Base64DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    const Base64Consts<Ops> c(alphabet.base64);
    return alphabet.base64.char63Below ? Base64DecodeRun<Ops, true>(in, 0, n, out, c, alphabet)
                                       : Base64DecodeRun<Ops, false>(in, 0, n, out, c, alphabet);
}

#undef TEXTKIT_BASE64_SPREAD0
#undef TEXTKIT_BASE64_SPREAD4

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H
