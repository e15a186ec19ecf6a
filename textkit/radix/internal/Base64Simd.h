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
// The loops (Base64EncodeRun, Base64EncodeLinesSimd, Base64DecodeRun, Base64DecodeLines76) are
// written once too, over a steps type (Base64Steps): a tier whose instructions do a step better
// (one load for both lanes, a cross-lane store, a wider table look-up) replaces that step, not
// the loop; so does a tier that wants its long runs aligned or unrolled.
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage, so each kernel file gets its own copy, compiled with its own flags.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H
#define TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H

#include <cstddef>
#include <cstdint>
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
          spread0(Ops::Repeat16(SetLane8(TEXTKIT_BASE64_SPREAD0))),
          spread4(Ops::Repeat16(SetLane8(TEXTKIT_BASE64_SPREAD4))) {}
};

// The character of each 6-bit value (one per byte).
template <typename Ops>
typename Ops::Vec Base64CharsOfValues(typename Ops::Vec values, const Base64Consts<Ops>& c) {
    using Vec = typename Ops::Vec;
    // 52-63 -> 1-12, 26-51 -> 0, 0-25 -> 13 (written as "not above 25" so that the compiler
    // keeps one comparison).
    Vec range = Ops::SubsU8(values, Ops::Set1(51));
    const Vec lower = Ops::CmpGt8(values, Ops::Set1(25));
    range = Ops::Or(range, Ops::AndNot(lower, Ops::Set1(13)));
    return Ops::Add8(values, Ops::Shuffle8(c.encodeOffsets, range));
}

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
    return Base64CharsOfValues<Ops>(Ops::Or(t1, t3), c);
}

// Nonzero bytes mark the characters of s outside the alphabet.
template <typename Ops>
typename Ops::Vec Base64BadBytes(typename Ops::Vec s, const Base64Consts<Ops>& c) {
    const typename Ops::Vec hi = Ops::And(Ops::template Srli32<4>(s), Ops::Set1(0x0F));
    const typename Ops::Vec lo = Ops::And(s, Ops::Set1(0x0F));
    return Ops::And(Ops::Shuffle8(c.lowNibbleBits, lo), Ops::Shuffle8(c.highNibbleBits, hi));
}

// The 6-bit values v0 v1 v2 v3 of each 4-character group -> (v0 << 6 | v1), (v2 << 6 | v3) ->
// its 24 bits, first byte highest, in the low 3 bytes of the group's 32 bits.
template <typename Ops>
typename Ops::Vec Base64Groups(typename Ops::Vec values) {
    const typename Ops::Vec pairs = Ops::MaddUbs16(values, Ops::Set1x32(0x01400140));
    return Ops::Madd16(pairs, Ops::Set1x32(0x00011000));
}

// Per 128-bit lane: the three bytes of each of its four groups (Base64Groups), first byte
// first, in the low 12 bytes, then 4 zero bytes.
template <typename Ops>
typename Ops::Vec Base64PackLanes() {
    return Ops::Repeat16(SetLane8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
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
    return Ops::Shuffle8(Base64Groups<Ops>(values), Base64PackLanes<Ops>());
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

// The length of the line end at in[e] ("\n", or "\r\n" when crlf), 0 when there is none.
// REQUIRES: e < n.
inline std::size_t Base64LineEnd(const char* in, std::size_t e, std::size_t n, bool crlf) {
    if (in[e] == '\n') return 1;
    return crlf && in[e] == '\r' && e + 1 < n && in[e + 1] == '\n' ? 2 : 0;
}

// The steps the drivers below are made of, at one width: how a step loads, turns and stores,
// how far around its own bytes it reads and writes, and what the drivers do before their loops
// and for inputs too short for a step. A tier takes these as they are (Base64Sse41.cpp) or
// derives from them and replaces what its instructions do better (Base64Avx2.cpp); every
// member is used by name, so a replacement needs only the same signature.
template <typename Ops>
struct Base64Steps {
    using Vec = typename Ops::Vec;
    using Consts = Base64Consts<Ops>;
    static constexpr std::size_t kLanes = Ops::kBytes / 16;  // 12 bytes <-> 16 characters each

    // --- Encoding: a step turns kEncodeBytes bytes into kEncodeChars characters.
    static constexpr std::size_t kEncodeBytes = kLanes * 12;
    static constexpr std::size_t kEncodeChars = Ops::kBytes;
    // Encode(in, out) reads in[-kEncodeBefore, kEncodeBytes + 4) and writes out[0, chars).
    static constexpr std::size_t kEncodeBefore = 0;
    static void Encode(const unsigned char* in, char* out, const Consts& c) {
        Ops::Storeu(out, Base64EncodeVector<Ops>(Ops::LoadLanes(in, 12), c.spread0, c));
    }
    // EncodeExact(in, out) reads in[-kExactBefore, kEncodeBytes): the step at the end.
    static constexpr std::size_t kExactBefore = 4;
    static void EncodeExact(const unsigned char* in, char* out, const Consts& c) {
        Ops::Storeu(out, Base64EncodeVector<Ops>(Ops::LoadLanes(in - 4, 12), c.spread4, c));
    }
    // A long encode first steps back (redoing groups) until its stores are aligned to this
    // many characters, when that is a multiple of 4 characters away; 0: never.
    static constexpr std::size_t kEncodeAlign = 0;
    // The whole groups of in[p, n) when no exact step fits in in[0, n).
    static void EncodeShort(const unsigned char* in, std::size_t p, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
        Base64EncodeScalar(in + p, n / 3 * 3 - p, out + p / 3 * 4, alphabet);
    }

    // --- Decoding: a step turns kDecodeChars characters into kDecodeBytes bytes.
    static constexpr std::size_t kDecodeChars = Ops::kBytes;
    static constexpr std::size_t kDecodeBytes = kLanes * 12;
    struct Decoded {
        Vec bytes;  // per lane: 12 bytes, then 4 zero bytes
        Vec bad;    // nonzero bytes mark the characters outside the alphabet
    };
    // Decode(in) reads in[0, chars).
    template <bool kBelow>
    static Decoded Decode(const char* in, const Consts& c) {
        const Vec s = Ops::Loadu(in);
        const Vec bad = Base64BadBytes<Ops>(s, c);  // first: its test then waits less
        return {Base64DecodeVector<Ops, kBelow>(s, c), bad};
    }
    // Store(out, d) writes out[0, bytes + kDecodeSpill); StoreExact exactly out[0, bytes).
    static constexpr std::size_t kDecodeSpill = 4;
    static void Store(unsigned char* out, const Decoded& d) { Ops::StoreLanes(out, d.bytes, 12); }
    static void StoreExact(unsigned char* out, const Decoded& d) {
        Base64StoreExact<Ops>(out, d.bytes);
    }
    static bool AllValid(Vec bad) { return Ops::AllZero(bad); }
    static Vec Either(Vec a, Vec b) { return Ops::Or(a, b); }
    static std::size_t FirstBadGroup(Vec bad) { return Base64FirstBadGroup<Ops>(bad); }
    // Steps per round of the main loop (1 or 2), their validity checked together.
    static constexpr std::size_t kDecodeUnroll = 1;
    // A long decode first does one step and goes on from where its loads are aligned to this
    // many characters, when that is a whole number of groups on; 0: never.
    static constexpr std::size_t kDecodeAlign = 0;
    // The contract of decode64 for in[i, n) when n / 4 * 4 < kDecodeChars.
    template <bool kBelow>
    static std::size_t DecodeShort(const char* in, std::size_t i, std::size_t n, unsigned char* out,
                                   const RadixAlphabet& alphabet) {
        return i + Base64DecodeScalar(in + i, n - i, out + i / 4 * 3, alphabet);
    }
    // Writes the 16 bytes of lane k of v to out.
    static void StoreLane(unsigned char* out, Vec v, std::size_t k) {
        alignas(64) unsigned char buf[Ops::kBytes];
        Ops::Storeu(buf, v);
        std::memcpy(out, buf + 16 * k, 16);
    }
};

// The encode loop over the whole groups of in[p, n), p a multiple of 3, finishing with an
// exact step that overlaps what is done, or with EncodeShort where none fits. Always inlined:
// in a loop over short lines a call costs more than the code it saves.
template <typename Ops, typename Steps = Base64Steps<Ops>>
[[gnu::always_inline]] inline void Base64EncodeRun(const unsigned char* in, std::size_t p,
                                                   std::size_t n, char* out,
                                                   const Base64Consts<Ops>& c,
                                                   const RadixAlphabet& alphabet) {
    constexpr std::size_t S = Steps::kEncodeBytes;  // bytes per step
    constexpr std::size_t C = Steps::kEncodeChars;  // characters per step
    const std::size_t end = n / 3 * 3;
    char* const first = out + p / 3 * 4;
    char* o = first;
    if (p < Steps::kEncodeBefore && end - p >= S && p >= Steps::kExactBefore) {
        Steps::EncodeExact(in + p, o, c);  // until the loop's steps may read before theirs
        p += S;
        o += C;
    }
    if (p >= Steps::kEncodeBefore) {
        if constexpr (Steps::kEncodeAlign != 0) {
            const std::size_t back = reinterpret_cast<std::uintptr_t>(o) % Steps::kEncodeAlign;
            if (n - p >= 256 && back % 4 == 0 && back <= static_cast<std::size_t>(o - first) &&
                back / 4 * 3 + Steps::kEncodeBefore <= p) {
                p -= back / 4 * 3;  // redo a few groups so that every later store is aligned
                o -= back;
            }
        }
        for (; p + 2 * S + 4 <= n; p += 2 * S, o += 2 * C) {
            Steps::Encode(in + p, o, c);
            Steps::Encode(in + p + S, o + C, c);
        }
        for (; p + S + 4 <= n; p += S, o += C) Steps::Encode(in + p, o, c);
    }
    if (end - p >= S && p >= Steps::kExactBefore) {
        Steps::EncodeExact(in + p, o, c);
        p += S;
        o += C;
    }
    if (p == end) return;
    if (end >= S + Steps::kExactBefore) {
        const std::size_t q = end - S;  // the last S whole bytes again
        Steps::EncodeExact(in + q, out + q / 3 * 4, c);
    } else {
        Steps::EncodeShort(in, p, n, out, alphabet);
    }
}

// The kernels' encodeLines64 at this width, the constants set up once for all lines; `encode`
// (this width's encode64) for line lengths other than 57 bytes. 57-byte lines go a lane's worth
// at a time: each line's first 48 bytes in whole steps, and the last 12 bytes of every line in
// its own lane of one more step, with its line feed.
template <typename Ops, typename Steps = Base64Steps<Ops>>
[[gnu::always_inline]] inline std::size_t Base64EncodeLinesSimd(RadixEncodeFn encode,
                                                                const unsigned char* in,
                                                                std::size_t n, char* out,
                                                                std::size_t lineBytes,
                                                                const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t S = Steps::kEncodeBytes, L = Steps::kLanes;
    if (lineBytes != 57) return Base64EncodeLinesWith(encode, in, n, out, lineBytes, alphabet);
    const Base64Consts<Ops> c(alphabet.base64);
    const std::size_t lines = n / 57;
    static_assert(48 % S == 0 && S <= 48, "a line's first 48 bytes are whole steps");
    static_assert(Steps::kEncodeBefore == 0 || Steps::kExactBefore == 0,
                  "the first line starts with a step that reads nothing before it");
    // One line: steps over bytes 0-47 (each reads up to byte 52), then its last S bytes.
    auto line = [&](std::size_t l) {
        const unsigned char* src = in + l * 57;
        char* o = out + l * 77;
        if (l == 0 && Steps::kEncodeBefore > 0) {
            Steps::EncodeExact(src, o, c);
        } else {
            Steps::Encode(src, o, c);
        }
        for (std::size_t p = S; p < 48; p += S) Steps::Encode(src + p, o + p / 3 * 4, c);
        Steps::EncodeExact(src + 57 - S, o + (57 - S) / 3 * 4, c);
        o[76] = '\n';
    };
    std::size_t l = 0;
    if (lines >= L + 1) {
        // Characters 61-75 of a lane, then the line feed.
        const Vec last =
            Ops::Repeat16(SetLane8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1));
        const Vec lineFeeds =
            Ops::Repeat16(SetLane8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\n'));
        if (Steps::kEncodeBefore > 0) line(l++);  // a line before the others' early loads
        const unsigned char* src = in + l * 57;
        char* dst = out + l * 77;
        for (; l + L <= lines; l += L, src += L * 57, dst += L * 77) {
            for (std::size_t k = 0; k < L; ++k) {
                for (std::size_t p = 0; p < 48; p += S) {  // reads in[-kEncodeBefore, 52)
                    Steps::Encode(src + k * 57 + p, dst + k * 77 + p / 3 * 4, c);
                }
            }
            // Bytes 45-56 of each line (read as 41-56) -> its characters 60-75.
            const Vec t = Base64EncodeVector<Ops>(Ops::LoadLanes(src + 41, 57), c.spread4, c);
            Ops::StoreLanes(dst + 61, Ops::Or(Ops::Shuffle8(t, last), lineFeeds), 77);
        }
    }
    for (; l < lines; ++l) line(l);
    return lines * 57;
}

// The decode loop over the groups of in[i, n), with the contract of the kernels' decode64; i is
// a multiple of 4 and every group before it is valid.
template <typename Ops, bool kBelow, typename Steps = Base64Steps<Ops>>
std::size_t Base64DecodeRun(const char* in, std::size_t i, std::size_t n, unsigned char* out,
                            const Base64Consts<Ops>& consts, const RadixAlphabet& alphabet) {
    // A copy in registers: a store through `out` might otherwise change what a reference reads.
    const Base64Consts<Ops> c = consts;
    constexpr std::size_t K = Steps::kDecodeChars;  // characters per step
    constexpr std::size_t B = Steps::kDecodeBytes;  // bytes per step
    constexpr std::size_t kRoom = B + Steps::kDecodeSpill;
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    if (n4 < K) return Steps::template DecodeShort<kBelow>(in, i, n, out, alphabet);
    std::size_t o = i / 4 * 3;
    if constexpr (Steps::kDecodeAlign != 0) {
        const std::size_t misaligned =
            reinterpret_cast<std::uintptr_t>(in + i) % Steps::kDecodeAlign;
        if (n4 - i >= 256 && misaligned % 4 == 0 && misaligned != 0 && o + kRoom <= outLimit) {
            const auto a = Steps::template Decode<kBelow>(in + i, c);
            Steps::Store(out + o, a);
            if (!Steps::AllValid(a.bad)) return i + Steps::FirstBadGroup(a.bad);
            i += Steps::kDecodeAlign - misaligned;  // loads from here on are aligned
            o = i / 4 * 3;
        }
    }
    if constexpr (Steps::kDecodeUnroll == 2) {
        for (; i + 2 * K <= n4 && o + B + kRoom <= outLimit; i += 2 * K, o += 2 * B) {
            const auto a = Steps::template Decode<kBelow>(in + i, c);
            const auto b = Steps::template Decode<kBelow>(in + i + K, c);
            Steps::Store(out + o, a);
            Steps::Store(out + o + B, b);
            if (!Steps::AllValid(Steps::Either(a.bad, b.bad))) {
                return Steps::AllValid(a.bad) ? i + K + Steps::FirstBadGroup(b.bad)
                                              : i + Steps::FirstBadGroup(a.bad);
            }
        }
    }
    // Spilling stores while the bytes past the step's stay inside out.
    for (; i + K <= n4 && o + kRoom <= outLimit; i += K, o += B) {  // reads in[i, i + K)
        const auto a = Steps::template Decode<kBelow>(in + i, c);
        Steps::Store(out + o, a);
        if (!Steps::AllValid(a.bad)) return i + Steps::FirstBadGroup(a.bad);
    }
    for (; i + K <= n4; i += K, o += B) {
        const auto a = Steps::template Decode<kBelow>(in + i, c);
        Steps::StoreExact(out + o, a);
        if (!Steps::AllValid(a.bad)) return i + Steps::FirstBadGroup(a.bad);
    }
    if (i == n4) return i;
    // The last K characters again, overlapping valid groups already done.
    const std::size_t s0 = n4 - K;
    const auto a = Steps::template Decode<kBelow>(in + s0, c);
    Steps::StoreExact(out + s0 / 4 * 3, a);
    return Steps::AllValid(a.bad) ? n4 : s0 + Steps::FirstBadGroup(a.bad);
}

// Base64DecodeRun from the start, in the form the alphabet allows.
template <typename Ops, typename Steps = Base64Steps<Ops>>
std::size_t Base64DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    const Base64Consts<Ops> c(alphabet.base64);
    return alphabet.base64.char63Below
               ? Base64DecodeRun<Ops, true, Steps>(in, 0, n, out, c, alphabet)
               : Base64DecodeRun<Ops, false, Steps>(in, 0, n, out, c, alphabet);
}

// The kernels' decodeLines64 for 76-character lines. A lane's worth of lines at a time, when
// each has its line end and the room past them is inside out: each line's characters 0-63 in
// whole steps, and characters 60-75 of every line in its own lane of one more step. One line
// at a time where they do not fit. Stops at the first line holding a character outside the
// alphabet (the portable line loop then finds where).
template <typename Ops, bool kBelow, typename Steps = Base64Steps<Ops>>
Base64LinesDecoded Base64DecodeLines76(const char* in, std::size_t n, unsigned char* out, bool crlf,
                                       const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Steps::kDecodeChars, L = Steps::kLanes;
    static_assert(64 % K == 0 || K == 64, "a line's first 64 characters are whole steps");
    const Base64Consts<Ops> c(alphabet.base64);
    const std::size_t outLimit = n / 4 * 3;
    std::size_t i = 0, o = 0;
    while (n - i > 76) {
        // The starts of the next L lines, as far as each has its line end.
        std::size_t start[L + 1] = {i};
        std::size_t whole = 0;
        bool sameEnds = true;
        for (; whole < L && n - start[whole] > 76; ++whole) {
            const std::size_t e = Base64LineEnd(in, start[whole] + 76, n, crlf);
            if (e == 0) break;
            start[whole + 1] = start[whole] + 76 + e;
            sameEnds = sameEnds && start[whole + 1] - start[whole] == start[1] - start[0];
        }
        if (whole == 0) break;
        if (whole == L && (L <= 2 || sameEnds) && o + L * 57 + 4 <= outLimit) {
            constexpr std::size_t kSteps = 64 / K;  // steps for characters 0-63 of a line
            typename Steps::Decoded steps[L][kSteps];
            const Vec t = Ops::LoadLanes(in + i + 60, start[1] - start[0]);
            const Vec tails = Base64DecodeVector<Ops, kBelow>(t, c);
            Vec bad = Base64BadBytes<Ops>(t, c);
            for (std::size_t k = 0; k < L; ++k) {
                for (std::size_t q = 0; q < kSteps; ++q) {
                    steps[k][q] = Steps::template Decode<kBelow>(in + start[k] + q * K, c);
                    bad = Steps::Either(bad, steps[k][q].bad);
                }
            }
            // Line k's 57 bytes: 48 from its steps, then bytes 45-56 from its lane (and 4 bytes
            // more that the next line's steps write again). out may keep them when a character
            // is bad.
            for (std::size_t k = 0; k < L; ++k) {
                for (std::size_t q = 0; q < kSteps; ++q) {
                    Steps::Store(out + o + 57 * k + q * K / 4 * 3, steps[k][q]);
                }
                Steps::StoreLane(out + o + 57 * k + 45, tails, k);
            }
            if (!Steps::AllValid(bad)) break;
            i = start[L];
            o += L * 57;
        } else {
            // Steps at 0, K, ... and the last one ending with the line, its store exact.
            constexpr std::size_t kSteps = (76 - 1) / K;
            typename Steps::Decoded steps[kSteps];
            Vec bad = Ops::Zero();
            for (std::size_t q = 0; q < kSteps; ++q) {
                steps[q] = Steps::template Decode<kBelow>(in + i + q * K, c);
                bad = Steps::Either(bad, steps[q].bad);
            }
            const auto last = Steps::template Decode<kBelow>(in + i + 76 - K, c);
            if (!Steps::AllValid(Steps::Either(bad, last.bad))) break;
            for (std::size_t q = 0; q < kSteps; ++q)
                Steps::Store(out + o + q * K / 4 * 3, steps[q]);
            Steps::StoreExact(out + o + (76 - K) / 4 * 3, last);
            i = start[1];
            o += 57;
        }
    }
    return {i, o};
}

// The kernels' decodeLines64 at this width; `decode` (this width's decode64) for line lengths
// other than 76.
template <typename Ops, typename Steps = Base64Steps<Ops>>
Base64LinesDecoded Base64DecodeLinesSimd(RadixDecodeFn decode, const char* in, std::size_t n,
                                         unsigned char* out, std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    if (lineChars != 76) {
        return Base64DecodeLinesWith(decode, in, n, out, lineChars, crlf, alphabet);
    }
    return alphabet.base64.char63Below
               ? Base64DecodeLines76<Ops, true, Steps>(in, n, out, crlf, alphabet)
               : Base64DecodeLines76<Ops, false, Steps>(in, n, out, crlf, alphabet);
}

#undef TEXTKIT_BASE64_SPREAD0
#undef TEXTKIT_BASE64_SPREAD4

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE64SIMD_H
