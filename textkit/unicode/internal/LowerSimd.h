// textkit/unicode/internal/LowerSimd.h: the lower-casing block kernels, written once over the
// register width (Ops: Sse41Ops, Avx2Ops, Avx512Ops from textkit/core/internal/Simd.h) and
// instantiated by each ISA file. What each kernel does is described in LowerKernelFns.h.
//
// Internal linkage only: include this from ISA files, after Simd.h.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERSIMD_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERSIMD_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "textkit/unicode/internal/LowerKernelFns.h"

namespace textkit::internal {
namespace {

// A-Z become a-z, every other byte stays: x + (0x80 - 'A') moves 'A'..'Z' to the 26 smallest
// signed byte values.
// The constants of the byte tests below, made once before a loop.
template <class Ops>
struct LowerConstants {
    using Vec = typename Ops::Vec;
    const Vec shift = Ops::Set1(static_cast<char>(0x80 - 'A'));
    const Vec limit = Ops::Set1(static_cast<char>(-128 + 26));
    const Vec case_bit = Ops::Set1(0x20);
    const Vec below_c0 = Ops::Set1(static_cast<char>(-64));
};

// A-Z become a-z, every other byte stays: x + (0x80 - 'A') moves 'A'..'Z' to the 26 smallest
// signed byte values.
template <class Ops>
typename Ops::Vec LowerAsciiBytes(const LowerConstants<Ops>& k, typename Ops::Vec x) {
    const auto upper = Ops::CmpGt8(k.limit, Ops::Add8(x, k.shift));
    return Ops::Or(x, Ops::And(upper, k.case_bit));
}

// Bytes b with lo <= b <= lo + span (unsigned), as a mask; `lo` and `span` in every byte.
template <class Ops>
typename Ops::Mask InRange(typename Ops::Vec x, typename Ops::Vec lo, typename Ops::Vec span) {
    return Ops::LeU8Mask(Ops::Sub8(x, lo), span);
}

template <class Ops>
typename Ops::Mask InRange(typename Ops::Vec x, unsigned char lo, unsigned char span) {
    return InRange<Ops>(x, Ops::Set1(static_cast<char>(lo)), Ops::Set1(static_cast<char>(span)));
}

// Bytes 80..BF: as signed values, below -64.
template <class Ops>
typename Ops::Mask ContinuationBytes(const LowerConstants<Ops>& k, typename Ops::Vec x) {
    return Ops::CmpGtMask8(k.below_c0, x);
}

template <class Ops>
std::size_t LowerAsciiBlocks(const char* src, std::size_t n, char* dst) {
    constexpr std::size_t B = Ops::kBytes;
    const LowerConstants<Ops> k{};
    std::size_t i = 0;
    // Bounds: each step loads and stores [i, i + 2B) with i + 2B <= n.
    for (; i + 2 * B <= n; i += 2 * B) {
        const auto a = Ops::Loadu(src + i);
        const auto b = Ops::Loadu(src + i + B);
        if (Ops::MoveMask8(Ops::Or(a, b)) != 0) break;
        Ops::Storeu(dst + i, LowerAsciiBytes<Ops>(k, a));
        Ops::Storeu(dst + i + B, LowerAsciiBytes<Ops>(k, b));
    }
    // Bounds: [i, i + B) with i + B <= n.
    for (; i + B <= n; i += B) {
        const auto a = Ops::Loadu(src + i);
        if (Ops::MoveMask8(a) != 0) break;
        Ops::Storeu(dst + i, LowerAsciiBytes<Ops>(k, a));
    }
    return i;
}

// Blocks of ASCII and three-byte sequences that lower-casing keeps (see LowerKernelFns.h),
// in steps of one register: a sequence cut by the end of a block is checked by the next one,
// which knows from `carry` which of its first bytes continue it.
template <class Ops>
struct WideBlocks {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    static constexpr std::size_t B = Ops::kBytes;
    static constexpr Mask kAll = Ops::kAllBytes;

    const LowerConstants<Ops> k{};
    const Vec e3 = Ops::Set1(static_cast<char>(0xE3)), span_e3 = Ops::Set1(0x0C);
    const Vec ea = Ops::Set1(static_cast<char>(0xEA)), ed = Ops::Set1(static_cast<char>(0xED));
    const Vec af = Ops::Set1(static_cast<char>(0xAF)), a0 = Ops::Set1(static_cast<char>(0xA0));
    const Vec ef = Ops::Set1(static_cast<char>(0xEF)), bc = Ops::Set1(static_cast<char>(0xBC));
    const Vec a1 = Ops::Set1(static_cast<char>(0xA1)), span_a1 = Ops::Set1(0xBA - 0xA1);
    const Vec zero = Ops::Zero();

    // The lead and continuation bytes of the block at p, and the bytes that rule it out
    // whatever came before it. Reads p[0, B + 2).
    struct Block {
        Mask lead, cont, bad;
    };
    Block Classify(const char* p) const {
        const Vec x = Ops::Loadu(p);
        const Vec x1 = Ops::Loadu(p + 1);  // the byte after each one
        const Vec x2 = Ops::Loadu(p + 2);  // and the one after that
        // The lead bytes in E3..EF that start a sequence the kernel must not take: EA unless
        // the second byte is B0..BF (U+AC00..U+AFFF), ED unless it is 80..9F (A0..BF would be
        // a surrogate), and EF BC A1..BA (full-width capitals U+FF21..U+FF3A). Each test is a
        // byte that is zero exactly where it holds (x ^ c for x == c, a saturating difference
        // for a bound), OR-ed for "all of" and MIN-ed for "any of", so that the three cost one
        // mask between them.
        const Vec ea_low = Ops::Or(Ops::Xor(x, ea), Ops::SubsU8(x1, af));   // EA 80..AF
        const Vec ed_high = Ops::Or(Ops::Xor(x, ed), Ops::SubsU8(a0, x1));  // ED A0..
        const Vec capital = Ops::Or(Ops::Or(Ops::Xor(x, ef), Ops::Xor(x1, bc)),
                                    Ops::SubsU8(Ops::Sub8(x2, a1), span_a1));
        const Mask excluded =
            Ops::CmpEqMask8(Ops::MinU8(Ops::MinU8(ea_low, ed_high), capital), zero);
        const Mask lead = InRange<Ops>(x, e3, span_e3) & ~excluded & kAll;
        const Mask cont = ContinuationBytes<Ops>(k, x);
        const Mask ascii = ~Ops::MoveMask8(x) & kAll;
        return {lead, cont, ~(ascii | lead | cont) & kAll};
    }
    // The continuation bytes a block must have: two after each lead byte, and `carry`.
    static Mask WantCont(Mask lead, Mask carry) {
        return (((lead << 1) | (lead << 2)) & kAll) | carry;
    }
    // The continuation bytes at the start of the next block: a lead byte at B - 1 continues
    // over two of them, one at B - 2 over one.
    static Mask Carry(Mask lead) { return ((lead >> (B - 1)) * 3) | ((lead >> (B - 2)) & 1); }
};

template <class Ops>
std::size_t LowerWideBlocks(const char* src, std::size_t n, char* dst) {
    using W = WideBlocks<Ops>;
    using Mask = typename Ops::Mask;
    constexpr std::size_t B = Ops::kBytes;
    const W w{};
    std::size_t i = 0;
    Mask carry = 0;      // continuation bytes at the start of this block
    Mask last_lead = 0;  // lead bytes of the last block taken
    // Two blocks a step while they last. Bounds: loads [i, i + 2B + 2) with i + 2B + 2 <= n,
    // stores [i, i + 2B).
    while (i + 2 * B + 2 <= n) {
        const typename W::Block a = w.Classify(src + i), b = w.Classify(src + i + B);
        const Mask carry_b = W::Carry(a.lead);
        if ((a.bad | (a.cont ^ W::WantCont(a.lead, carry)) | b.bad |
             (b.cont ^ W::WantCont(b.lead, carry_b))) != 0) {
            break;  // the loop below takes what it can
        }
        Ops::Storeu(dst + i, LowerAsciiBytes<Ops>(w.k, Ops::Loadu(src + i)));
        Ops::Storeu(dst + i + B, LowerAsciiBytes<Ops>(w.k, Ops::Loadu(src + i + B)));
        last_lead = b.lead;
        carry = W::Carry(b.lead);
        i += 2 * B;
    }
    // Bounds: each step loads [i, i + B + 2) with i + B + 2 <= n and stores [i, i + B).
    while (i + B + 2 <= n) {
        const typename W::Block a = w.Classify(src + i);
        if ((a.bad | (a.cont ^ W::WantCont(a.lead, carry))) != 0) break;
        Ops::Storeu(dst + i, LowerAsciiBytes<Ops>(w.k, Ops::Loadu(src + i)));
        last_lead = a.lead;
        carry = W::Carry(a.lead);
        i += B;
    }
    // Stop at a code point boundary: the cut sequence is the caller's.
    const Mask top = last_lead >> (B - 2);
    return i - ((top & 2) != 0 ? 1 : top != 0 ? 2 : 0);
}

// The flags (kLowerTwo*) of the code point that starts at s[at]: an ASCII one by the rules the
// kernels assume (see LowerTable.cpp), a two-byte one from the tables.
inline unsigned TwoFlagsAt(const unsigned char* s, std::size_t at, const LowerTwoTables* t) {
    const unsigned b = s[at];
    if (b < 0x80) {
        const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
        const bool ignorable = b == '\'' || b == '.' || b == ':' || b == '^' || b == '`';
        return (letter ? kLowerTwoCased : 0u) | (ignorable ? kLowerTwoIgnorable : 0u);
    }
    return t->meta[(b - 0xC0) >> 1][((b & 1) << 6) | (s[at + 1] & 0x3F)];
}

// Whether the code point before s[at], over case-ignorable ones, is cased: 1 cased, 0 not, -1
// when the text before s[0] or a longer sequence would decide.
// REQUIRES: s[0, at) is well-formed and `at` a code point boundary.
inline int CasedBefore(const unsigned char* s, std::size_t at, const LowerTwoTables* t) {
    while (at > 0) {
        std::size_t start = at - 1;
        if (s[start] >= 0x80) {
            if (at < 2 || s[at - 2] < 0xC2 || s[at - 2] > 0xDF) return -1;
            start = at - 2;
        }
        const unsigned flags = TwoFlagsAt(s, start, t);
        if (!(flags & kLowerTwoIgnorable)) return (flags & kLowerTwoCased) != 0 ? 1 : 0;
        at = start;
    }
    return -1;
}

// The two-byte tables' entries (second byte of the form, and meta) for the two-byte sequences
// of a block: each lead byte L with its continuation byte C indexes the tables of L's pair of
// lead bytes at `idx`. The pairs last seen are looked up first (text in one script keeps to one
// to three pairs, and these look-ups wait for no byte of the block), then one look-up per
// further pair present.
template <class Ops>
struct PairLookup {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    std::size_t g0 = 0, g1 = 1, g2 = 2;  // pairs (0: C0 and C1), the most recent first

    void Look(const LowerTwoTables* t, const unsigned char* block, Vec x, Vec idx, Mask lead,
              Vec& second, Vec& meta) {
        const Vec pairs = Ops::And(x, Ops::Set1(static_cast<char>(0xFE)));
        const Vec in0 = Ops::CmpEq8(pairs, Ops::Set1(static_cast<char>(0xC0 + 2 * g0)));
        second = Ops::Lookup128(t->cont[g0], idx);
        meta = Ops::Lookup128(t->meta[g0], idx);
        const Mask m0 = Ops::MoveMask8(in0) & lead;
        Mask left = lead & ~m0;
        if (left == 0) return;
        const Vec in1 = Ops::CmpEq8(pairs, Ops::Set1(static_cast<char>(0xC0 + 2 * g1)));
        const Mask m1 = Ops::MoveMask8(in1) & lead;
        second = Ops::Blend8(second, Ops::Lookup128(t->cont[g1], idx), in1);
        meta = Ops::Blend8(meta, Ops::Lookup128(t->meta[g1], idx), in1);
        left &= ~m1;
        if (left == 0) {
            if (m0 == 0) std::swap(g0, g1);
            return;
        }
        // A third pair: the two most recent become the block's last two (text that mixes three
        // pairs, as Vietnamese, keeps them in turn).
        const Vec in2 = Ops::CmpEq8(pairs, Ops::Set1(static_cast<char>(0xC0 + 2 * g2)));
        const Mask m2 = Ops::MoveMask8(in2) & lead;
        second = Ops::Blend8(second, Ops::Lookup128(t->cont[g2], idx), in2);
        meta = Ops::Blend8(meta, Ops::Lookup128(t->meta[g2], idx), in2);
        left &= ~m2;
        while (left != 0) {
            const unsigned pair = block[Ops::FirstSet(left)] & 0xFEu;
            const Vec in_pair = Ops::CmpEq8(pairs, Ops::Set1(static_cast<char>(pair)));
            g2 = g1;
            g1 = g0;
            g0 = (pair - 0xC0) >> 1;
            second = Ops::Blend8(second, Ops::Lookup128(t->cont[g0], idx), in_pair);
            meta = Ops::Blend8(meta, Ops::Lookup128(t->meta[g0], idx), in_pair);
            left &= ~Ops::MoveMask8(in_pair);
        }
    }
};

// Blocks of ASCII and two-byte sequences, in steps of one register. Each lead byte L with its
// continuation byte C indexes the tables of L's pair of lead bytes (one look-up per pair present
// in the block, most often one); the mapped second byte moves one byte on, and the last
// sequence's second byte into the next block (`spill`).
template <class Ops>
std::size_t LowerTwoBlocks(const char* src, std::size_t n, char* dst,
                           const LowerTwoTables* tables) {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    constexpr std::size_t B = Ops::kBytes;
    constexpr Mask kAll = Ops::kAllBytes;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    const LowerConstants<Ops> k{};
    const Vec c2 = Ops::Set1(static_cast<char>(0xC2)), span_c2 = Ops::Set1(0xDF - 0xC2);
    const Vec one = Ops::Set1(1), low6 = Ops::Set1(0x3F);
    const Vec seven = Ops::Set1(7), four = Ops::Set1(4);
    std::size_t i = 0;
    Mask carry = 0;           // 1 when the last block's last byte began a sequence
    Vec spill = Ops::Zero();  // its last byte: that sequence's mapped second byte
    PairLookup<Ops> pairs;
    // Bounds: each step loads [i, i + B + 1) with i + B + 1 <= n and stores [i, i + B); table
    // indexes are below 128.
    while (i + B + 1 <= n) {
        const Vec x = Ops::Loadu(src + i);
        const Vec x1 = Ops::Loadu(src + i + 1);  // the byte after each one
        const Vec from_c2 = Ops::Sub8(x, c2);
        const Vec lead_v = Ops::CmpEq8(Ops::MinU8(from_c2, span_c2), from_c2);  // C2..DF
        const Mask lead = Ops::MoveMask8(lead_v);
        const Mask cont = ContinuationBytes<Ops>(k, x);
        const Mask ascii = ~Ops::MoveMask8(x) & kAll;
        if ((ascii | lead | cont) != kAll || cont != (((lead << 1) & kAll) | carry)) break;
        // A sequence cut by the block's end must go on in the next one: its code point decides
        // final sigma here.
        if (((lead & ~ContinuationBytes<Ops>(k, x1)) >> (B - 1)) != 0) break;

        const Vec idx = Ops::Or(Ops::template Slli16<6>(Ops::And(x, one)), Ops::And(x1, low6));
        Vec second, meta;
        pairs.Look(tables, s + i, x, idx, lead, second, meta);
        if ((Ops::MoveMask8(Ops::template Slli16<1>(meta)) & lead) != 0) break;  // stop

        const Vec first = Ops::Add8(x, Ops::Sub8(Ops::And(meta, seven), four));
        const Vec second_at_lead = Ops::And(second, lead_v);
        const Vec two = Ops::Or(Ops::And(first, lead_v), Ops::ShiftInByte(second_at_lead, spill));

        const Vec out = Ops::Blend8(LowerAsciiBytes<Ops>(k, x), two, x);
        const Mask sigma = Ops::MoveMask8(Ops::template Slli16<2>(meta)) & lead;
        if (sigma == 0) {
            Ops::Storeu(dst + i, out);
        } else {
            // Capital sigma: final sigma (U+03C2) when the code point before it, over
            // case-ignorable ones, is cased and the one after it is not; small sigma (U+03C3,
            // the tables' form) otherwise. ASCII letters are cased; ' . : ^ ` are
            // case-ignorable.
            const Mask letter = InRange<Ops>(Ops::Or(x, Ops::Set1(0x20)), 'a', 25) & ascii;
            Mask ignorable = Ops::MoveMask8(Ops::template Slli16<3>(meta)) & lead;
            for (char c : {'\'', '.', ':', '^', '`'}) ignorable |= Ops::CmpEqMask8(x, Ops::Set1(c));
            const Mask known = ~(ignorable | cont) & kAll;  // code points that decide
            const Mask cased =
                (letter | (Ops::MoveMask8(Ops::template Slli16<4>(meta)) & lead)) & known;
            const Mask first_known = known & (~known + 1);
            const Mask last_known = Mask{1} << (63 - __builtin_clzll(known));  // sigma is known
            int cased_in = 0;  // the code point that decides before the block
            if ((sigma & first_known) != 0) {
                cased_in =
                    CasedBefore(s, i + static_cast<std::size_t>(__builtin_ctzll(sigma)), tables);
                if (cased_in < 0) break;  // the text before s[0] would decide
            }
            // Adding a bit just after each cased code point carries it over the bytes that do
            // not decide, onto the next one that does: `cased_before` marks each code point
            // that decides whose predecessor among them is cased.
            const Mask unknown = ~known & kAll;
            const Mask cased_before =
                (unknown + (((cased << 1) & kAll) | static_cast<Mask>(cased_in))) & known & kAll;
            // After a sigma (two bytes) the next code point that decides, within three bytes.
            const Mask cased_after = (cased >> 2) | ((unknown >> 2) & (cased >> 3)) |
                                     ((unknown >> 2) & (unknown >> 3) & (cased >> 4));
            const Mask far = (unknown >> 2) & (unknown >> 3) & (unknown >> 4);
            if ((sigma & cased_before & (far | last_known)) != 0) break;  // decided further on
            const Mask final_sigma = sigma & cased_before & ~cased_after;
            Ops::Storeu(dst + i, Ops::Xor(out, Ops::And(Ops::FromMask8((final_sigma << 1) & kAll),
                                                        Ops::Set1(0x01))));  // CF 83 -> CF 82
        }
        carry = (lead >> (B - 1)) & 1;
        spill = second_at_lead;
        i += B;
    }
    // Stop at a code point boundary: the cut sequence is the caller's.
    return i - static_cast<std::size_t>(carry);
}

// UTF-8 validation by the classes of byte pairs: each byte with the one before it is looked up
// by three nibbles (the earlier byte's high and low nibble, the later byte's high nibble) in
// tables of the faults each can take part in; a fault is present when all three agree on it.
// The faults: a lead byte not followed by a continuation byte (kShort), a continuation byte
// after ASCII (kLong), two continuation bytes in a row (kTwoCont, which must be exactly where a
// three- or four-byte lead two or three bytes back asks for one), C0/C1 leads (kOverlong2), E0
// followed by 80..9F (kOverlong3), F0 followed by 80..8F (kOverlong4), ED followed by A0..BF
// (kSurrogate), F4 followed by 90..BF and F5..FF followed by a continuation byte (kTooLarge,
// kTooLarge80).
template <class Ops>
struct Utf8Check {
    using Vec = typename Ops::Vec;
    static constexpr std::uint8_t kShort = 1, kLong = 2, kOverlong3 = 4, kTooLarge = 8,
                                  kSurrogate = 16, kOverlong2 = 32, kTooLarge80 = 64,
                                  kOverlong4 = 64, kTwoCont = 128;
    static constexpr std::uint8_t kAnyLow = kShort | kLong | kTwoCont;
    static constexpr std::uint8_t kFirstHigh[16] = {
        kLong,
        kLong,
        kLong,
        kLong,
        kLong,
        kLong,
        kLong,
        kLong,  // ASCII
        kTwoCont,
        kTwoCont,
        kTwoCont,
        kTwoCont,                                       // continuation
        kShort | kOverlong2,                            // C0..CF
        kShort,                                         // D0..DF
        kShort | kOverlong3 | kSurrogate,               // E0..EF
        kShort | kTooLarge | kTooLarge80 | kOverlong4,  // F0..FF
    };
    static constexpr std::uint8_t kFirstLow[16] = {
        kAnyLow | kOverlong3 | kOverlong2 | kOverlong4,  // x0
        kAnyLow | kOverlong2,                            // x1
        kAnyLow,                                         // x2
        kAnyLow,                                         // x3
        kAnyLow | kTooLarge,                             // x4
        kAnyLow | kTooLarge | kTooLarge80,               // x5
        kAnyLow | kTooLarge | kTooLarge80,               // x6
        kAnyLow | kTooLarge | kTooLarge80,               // x7
        kAnyLow | kTooLarge | kTooLarge80,               // x8
        kAnyLow | kTooLarge | kTooLarge80,               // x9
        kAnyLow | kTooLarge | kTooLarge80,               // xA
        kAnyLow | kTooLarge | kTooLarge80,               // xB
        kAnyLow | kTooLarge | kTooLarge80,               // xC
        kAnyLow | kTooLarge | kTooLarge80 | kSurrogate,  // xD
        kAnyLow | kTooLarge | kTooLarge80,               // xE
        kAnyLow | kTooLarge | kTooLarge80,               // xF
    };
    static constexpr std::uint8_t kSecondHigh[16] = {
        kShort,
        kShort,
        kShort,
        kShort,
        kShort,
        kShort,
        kShort,
        kShort,                                                                 // ASCII
        kLong | kTwoCont | kOverlong2 | kOverlong3 | kTooLarge80 | kOverlong4,  // 80..8F
        kLong | kTwoCont | kOverlong2 | kOverlong3 | kTooLarge,                 // 90..9F
        kLong | kTwoCont | kOverlong2 | kSurrogate | kTooLarge,                 // A0..AF
        kLong | kTwoCont | kOverlong2 | kSurrogate | kTooLarge,                 // B0..BF
        kShort,
        kShort,
        kShort,
        kShort,  // leads
    };

    const Vec first_high = Ops::Broadcast16(kFirstHigh);
    const Vec first_low = Ops::Broadcast16(kFirstLow);
    const Vec second_high = Ops::Broadcast16(kSecondHigh);
    const Vec low4 = Ops::Set1(0x0F);
    const Vec third_min = Ops::Set1(static_cast<char>(0xE0 - 0x80));
    const Vec fourth_min = Ops::Set1(static_cast<char>(0xF0 - 0x80));
    const Vec top = Ops::Set1(static_cast<char>(0x80));

    // Whether every byte of x, with the bytes before it (the last of `prev` before x's first),
    // is as a well-formed text allows; a sequence cut by x's end is checked with the next x.
    bool WellFormed(Vec x, Vec prev) const {
        const Vec prev1 = Ops::template ShiftInBytes<1>(x, prev);
        const Vec prev2 = Ops::template ShiftInBytes<2>(x, prev);
        const Vec prev3 = Ops::template ShiftInBytes<3>(x, prev);
        const Vec faults = Ops::And(
            Ops::And(Ops::Shuffle8(first_high, Ops::And(Ops::template Srli16<4>(prev1), low4)),
                     Ops::Shuffle8(first_low, Ops::And(prev1, low4))),
            Ops::Shuffle8(second_high, Ops::And(Ops::template Srli16<4>(x), low4)));
        // 0x80 where a lead two or three bytes back asks for this continuation byte.
        const Vec asked =
            Ops::And(Ops::Or(Ops::SubsU8(prev2, third_min), Ops::SubsU8(prev3, fourth_min)), top);
        return Ops::AllZero(Ops::Xor(faults, asked));
    }
};

// Blocks of every mix of sequence lengths, in steps of one register (see LowerKernelFns.h).
// A sequence cut by the end of a block is checked with the next one (Utf8Check looks back into
// the last block); its mapped bytes reach that block through `spill` (two bytes) or a patch
// written after the block is stored (longer ones).
template <class Ops>
std::size_t LowerMixedBlocks(const char* src, std::size_t n, char* dst,
                             const LowerKernelTables* t) {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    constexpr std::size_t B = Ops::kBytes;
    constexpr Mask kAll = Ops::kAllBytes;
    if (n < B + 3) return 0;  // no block: none of the set-up below
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    const LowerTwoTables* tables = &t->two;
    const LowerConstants<Ops> k{};
    const Vec c2 = Ops::Set1(static_cast<char>(0xC2)), span_c2 = Ops::Set1(0xDF - 0xC2);
    const Vec one = Ops::Set1(1), low6 = Ops::Set1(0x3F);
    const Vec seven = Ops::Set1(7), four = Ops::Set1(4), zero = Ops::Zero();
    const Vec low4 = Ops::Set1(0x0F);
    const Utf8Check<Ops> check{};
    const Vec lead3_bits = Ops::Broadcast16(t->lead3_bits),
              lead4_bits = Ops::Broadcast16(t->lead4_bits);
    const unsigned rule = t->ascii_rule;
    const Vec cap_i = Ops::Set1('I'), cap_j = Ops::Set1('J');
    std::size_t i = 0;
    PairLookup<Ops> pairs;
    bool cut = false;        // the last block ended inside a sequence
    Vec prev_x = zero;       // the last block (zero bytes before the first: ASCII)
    std::size_t back = 0;    // bytes of the last block that start the sequence they continue
    bool spill_two = false;  // the last block ended with a two-byte lead
    Vec spill = zero, spill_lead = zero;  // the last block's mapped second bytes and leads
    // The pair of three-byte sequences (lead byte, second byte & 0xFE) of the last third-byte
    // table used, and that table; none at first (no lead byte is 0).
    const Vec fe = Ops::Set1(static_cast<char>(0xFE));
    Vec third_lead = zero, third_second = zero;
    const std::uint8_t* third_table = nullptr;
    std::size_t patch_at = 0, patch_len = 0;  // a mapped sequence the last block cut
    std::uint32_t patch = 0;
    // Bounds: each step loads [i, i + B + 2) and reads the bytes of a sequence that starts in
    // [i, i + B), so up to s[i + B + 2], with i + B + 3 <= n; it stores [i, i + B), and a patch
    // writes [patch_at, patch_at + patch_len) inside that; table indexes are below 128.
    while (i + B + 3 <= n) {
        const Vec x = Ops::Loadu(src + i);
        const Mask high = Ops::MoveMask8(x);
        Mask stop = 0;  // code points left to the caller
        if (rule != kLowerAsciiRoot) {
            stop = Ops::CmpEqMask8(x, cap_i);
            if (rule == kLowerAsciiStopIJMark) {
                stop = (stop | Ops::CmpEqMask8(x, cap_j)) & Ops::MoveMask8(Ops::Loadu(src + i + 1));
            }
        }
        const Vec ascii_out = LowerAsciiBytes<Ops>(k, x);
        if (high == 0 && !cut) {
            Ops::Storeu(dst + i, ascii_out);
            if (stop != 0) return i + Ops::FirstSet(stop);
            prev_x = x;
            i += B;
            continue;
        }
        if (!check.WellFormed(x, prev_x)) return i - back;  // the caller finds where
        prev_x = x;
        const Vec x1 = Ops::Loadu(src + i + 1);  // the byte after each one
        const Vec from_c2 = Ops::Sub8(x, c2);
        const Vec lead2_v = Ops::CmpEq8(Ops::MinU8(from_c2, span_c2), from_c2);  // C2..DF
        const Mask lead2 = Ops::MoveMask8(lead2_v);
        const Mask lead3 = InRange<Ops>(x, 0xE0, 0x0F);
        const Mask lead4 = InRange<Ops>(x, 0xF0, 0x04);
        const Mask l34 = lead3 | lead4;

        Vec out = ascii_out;
        const Vec idx = Ops::Or(Ops::template Slli16<6>(Ops::And(x, one)), Ops::And(x1, low6));
        Vec second_at_lead = zero;
        if (lead2 != 0) {
            Vec second, meta;
            pairs.Look(tables, s + i, x, idx, lead2, second, meta);
            stop |= Ops::MoveMask8(Ops::template Slli16<1>(meta)) & lead2;
            const Vec first = Ops::Add8(x, Ops::Sub8(Ops::And(meta, seven), four));
            second_at_lead = Ops::And(second, lead2_v);
            const Mask sigma = Ops::MoveMask8(Ops::template Slli16<2>(meta)) & lead2;
            if (sigma != 0 && l34 != 0) {
                stop |= sigma;  // longer sequences near: the caller decides
            } else if (sigma != 0) {
                // Capital sigma: final sigma (U+03C2) when the code point before it, over
                // case-ignorable ones, is cased and the one after it is not; small sigma
                // (U+03C3, the tables' form) otherwise. ASCII letters are cased; ' . : ^ ` are
                // case-ignorable.
                const Mask ascii = ~high & kAll;
                const Mask letter = InRange<Ops>(Ops::Or(x, Ops::Set1(0x20)), 'a', 25) & ascii;
                Mask ignorable = Ops::MoveMask8(Ops::template Slli16<3>(meta)) & lead2;
                for (char c : {'\'', '.', ':', '^', '`'}) {
                    ignorable |= Ops::CmpEqMask8(x, Ops::Set1(c));
                }
                const Mask cont = ContinuationBytes<Ops>(k, x);
                const Mask known = ~(ignorable | cont) & kAll;  // code points that decide
                const Mask cased =
                    (letter | (Ops::MoveMask8(Ops::template Slli16<4>(meta)) & lead2)) & known;
                const Mask first_known = known & (~known + 1);
                const Mask last_known = Mask{1} << (63 - __builtin_clzll(known));  // sigma is known
                Mask cased_in = 0;  // the code point that decides before the block
                if ((sigma & first_known) != 0) {
                    const int before = CasedBefore(s, i + Ops::FirstSet(sigma), tables);
                    if (before < 0) stop |= sigma & first_known;  // the text before decides
                    cased_in = before > 0 ? 1 : 0;
                }
                // Adding a bit just after each cased code point carries it over the bytes that
                // do not decide, onto the next one that does: `cased_before` marks each code
                // point that decides whose predecessor among them is cased.
                const Mask unknown = ~known & kAll;
                const Mask cased_before =
                    (unknown + (((cased << 1) & kAll) | cased_in)) & known & kAll;
                // After a sigma (two bytes) the next code point that decides, within three bytes.
                const Mask cased_after = (cased >> 2) | ((unknown >> 2) & (cased >> 3)) |
                                         ((unknown >> 2) & (unknown >> 3) & (cased >> 4));
                const Mask far = (unknown >> 2) & (unknown >> 3) & (unknown >> 4);
                stop |= sigma & cased_before & (far | last_known);  // decided further on
                const Mask final_sigma = sigma & cased_before & ~cased_after;
                second_at_lead = Ops::Xor(
                    second_at_lead,
                    Ops::And(Ops::FromMask8(final_sigma), Ops::Set1(0x01)));  // CF 83 -> CF 82
            }
            // The mapped second byte moves one byte on, to the continuation byte.
            const Vec two =
                Ops::Or(Ops::And(first, lead2_v), Ops::ShiftInByte(second_at_lead, spill));
            out = Ops::Blend8(out, two, Ops::Or(lead2_v, Ops::ShiftInByte(lead2_v, spill_lead)));
        } else if (spill_two) {
            out =
                Ops::Blend8(out, Ops::ShiftInByte(zero, spill), Ops::ShiftInByte(zero, spill_lead));
        }
        // Three- and four-byte sequences in ranges with case mappings, found by their first two
        // bytes: bit (L >> 1) & 7 of the range table's byte for L & 1 and S & 0x3F, for the
        // lead bytes L that have such ranges at all.
        Mask look = 0;
        if (l34 != 0) {
            const Vec nibble = Ops::And(x, low4);
            const Vec bit3 = Ops::Shuffle8(lead3_bits, nibble);
            const Mask has3 = lead3 & ~Ops::CmpEqMask8(bit3, zero);
            if (has3 != 0) {
                const Vec hit = Ops::And(Ops::Lookup128(t->three, idx), bit3);
                const Mask in_range = has3 & ~Ops::CmpEqMask8(hit, zero);
                if (in_range != 0) {
                    // Only the part of the range between the lowest and highest third byte
                    // that changes.
                    const Vec x2 = Ops::Loadu(src + i + 2);
                    const Mask changing = in_range &
                                          Ops::LeU8Mask(Ops::Lookup128(t->three_lo, idx), x2) &
                                          Ops::LeU8Mask(x2, Ops::Lookup128(t->three_hi, idx));
                    look |= changing;
                    // Those that share the first one's lead byte and pair of second bytes and
                    // whose form differs in the third byte only, from that pair's table of
                    // third-byte differences (each whole in the block).
                    const Mask whole = changing & (kAll >> 2);
                    if (whole != 0) {
                        // The pair of the last block that had one first; a new pair is looked
                        // up by the first sequence not of it.
                        Mask mine =
                            Ops::MoveMask8(Ops::And(Ops::CmpEq8(x, third_lead),
                                                    Ops::CmpEq8(Ops::And(x1, fe), third_second))) &
                            whole;
                        if ((whole & ~mine) != 0) {
                            const std::size_t q = Ops::FirstSet(whole & ~mine);
                            const unsigned table =
                                t->third_of[s[i + q] & 0x0F][(s[i + q + 1] & 0x3F) >> 1];
                            if (table != 0) {
                                third_lead = Ops::Set1(static_cast<char>(s[i + q]));
                                third_second = Ops::Set1(static_cast<char>(s[i + q + 1] & 0xFE));
                                third_table = t->third + 128 * (table - 1);
                                mine = Ops::MoveMask8(
                                           Ops::And(Ops::CmpEq8(x, third_lead),
                                                    Ops::CmpEq8(Ops::And(x1, fe), third_second))) &
                                       whole;
                            }
                        }
                        if (mine != 0) {
                            const Vec idx3 = Ops::Or(Ops::template Slli16<6>(Ops::And(x1, one)),
                                                     Ops::And(x2, low6));
                            const Vec d = Ops::Lookup128(third_table, idx3);
                            mine &= ~Ops::CmpEqMask8(d, Ops::Set1(static_cast<char>(0x80)));
                            const Vec at_third = Ops::ShiftInByte(
                                Ops::ShiftInByte(Ops::And(d, Ops::FromMask8(mine)), zero), zero);
                            out = Ops::Add8(out, at_third);
                            look &= ~mine;
                        }
                    }
                }
            }
            const Vec bit4 = Ops::Shuffle8(lead4_bits, nibble);
            const Mask has4 = lead4 & ~Ops::CmpEqMask8(bit4, zero);
            if (has4 != 0) {
                const Vec hit = Ops::And(Ops::Lookup128(t->four, idx), bit4);
                look |= has4 & ~Ops::CmpEqMask8(hit, zero);
            }
        }
        Ops::Storeu(dst + i, out);
        for (std::size_t k2 = 0; k2 < patch_len; ++k2) {
            dst[patch_at + k2] = static_cast<char>(patch >> (8 * k2));
        }
        patch_len = 0;
        // In order: stop in front of the first code point left to the caller; map those looked
        // up that keep their length in place (or, cut by the block's end, after the next
        // block).
        for (Mask todo = look | stop; todo != 0; todo &= todo - 1) {
            const std::size_t q = Ops::FirstSet(todo);
            if (((stop >> q) & 1) != 0) return i + q;
            const unsigned char* c = s + i + q;
            const std::size_t len = c[0] >= 0xF0 ? 4 : 3;
            const std::uint32_t cp =
                len == 3 ? ((c[0] & 0x0Fu) << 12) | ((c[1] & 0x3Fu) << 6) | (c[2] & 0x3Fu)
                         : ((c[0] & 0x07u) << 18) | ((c[1] & 0x3Fu) << 12) | ((c[2] & 0x3Fu) << 6) |
                               (c[3] & 0x3Fu);
            const LowerEntry& e =
                t->entries[(static_cast<std::size_t>(t->index[cp >> 6]) << 6) | (cp & 63)];
            if (e.kind == LowerEntry::kSame) continue;
            if (e.kind != LowerEntry::kMapped || e.len != len) return i + q;
            const std::size_t here = q + len <= B ? len : B - q;
            for (std::size_t k2 = 0; k2 < here; ++k2) {
                dst[i + q + k2] = static_cast<char>(e.bytes >> (8 * k2));
            }
            if (here < len) {
                patch_at = i + q;
                patch_len = len;
                patch = e.bytes;
            }
        }
        // A byte of C0..FF at the end that no byte of this block follows (a lead byte, or one
        // that is ill-formed with whatever follows), E0..FF before the last or F0..FF before the
        // last two: the next block checks that sequence and the caller takes it if that is the
        // last block.
        const unsigned end1 = s[i + B - 1], end2 = s[i + B - 2], end3 = s[i + B - 3];
        back = end1 >= 0xC0 ? 1 : end2 >= 0xE0 ? 2 : end3 >= 0xF0 ? 3 : 0;
        cut = back != 0;
        spill = second_at_lead;
        spill_lead = lead2_v;
        spill_two = ((lead2 >> (B - 1)) & 1) != 0;
        i += B;
    }
    return i - back;
}

// Copies the blocks from src[0] on that lower-casing keeps as they are, while there are any;
// returns where it stopped, a code point boundary (see LowerKernelFns.h). A block is kept when it
// has no capital A-Z (so none of the locales' ASCII stops), no two-byte sequence, no three- or
// four-byte one whose lead and second byte fall in a range with case mappings, and is well-formed
// after `prev` (the block before it). Its code points decide nothing for the blocks around it: a
// capital sigma is decided within its own block or left to the caller there, and the context rules
// of the other locales start at a capital. Bounds: each step loads [i, i + B + 2) with i + B + 3 <=
// n and stores [i, i + B).
template <class Ops>
std::size_t LowerKeptBlocks(const char* src, std::size_t n, char* dst, const LowerKernelTables* t) {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    constexpr std::size_t B = Ops::kBytes;
    const LowerConstants<Ops> k{};
    const Utf8Check<Ops> check{};
    const Vec c2 = Ops::Set1(static_cast<char>(0xC2)), span_c2 = Ops::Set1(0xDF - 0xC2);
    const Vec e0 = Ops::Set1(static_cast<char>(0xE0)), span_e0 = Ops::Set1(0x0F);
    const Vec f0 = Ops::Set1(static_cast<char>(0xF0)), span_f0 = Ops::Set1(0x04);
    const Vec one = Ops::Set1(1), low6 = Ops::Set1(0x3F), low4 = Ops::Set1(0x0F);
    const Vec zero = Ops::Zero();
    Vec prev = zero;  // the last block (zero bytes before the first: ASCII)
    std::size_t i = 0;
    const Vec lead3_bits = Ops::Broadcast16(t->lead3_bits),
              lead4_bits = Ops::Broadcast16(t->lead4_bits);
    while (i + B + 3 <= n) {
        const Vec x = Ops::Loadu(src + i);
        const Mask upper = Ops::CmpGtMask8(k.limit, Ops::Add8(x, k.shift));
        const Mask two = Ops::LeU8Mask(Ops::Sub8(x, c2), span_c2);
        const Mask lead3 = InRange<Ops>(x, e0, span_e0);
        const Mask lead4 = InRange<Ops>(x, f0, span_f0);
        const Vec nibble = Ops::And(x, low4);
        const Vec bit3 = Ops::Shuffle8(lead3_bits, nibble);
        const Mask has3 = lead3 & ~Ops::CmpEqMask8(bit3, zero);
        const Mask has4 = lead4 & ~Ops::CmpEqMask8(Ops::Shuffle8(lead4_bits, nibble), zero);
        if ((upper | two | has4) != 0) break;
        if (has3 != 0) {
            const Vec x1 = Ops::Loadu(src + i + 1);
            const Vec idx = Ops::Or(Ops::template Slli16<6>(Ops::And(x, one)), Ops::And(x1, low6));
            const Vec hit = Ops::And(Ops::Lookup128(t->three, idx), bit3);
            const Mask in_range = has3 & ~Ops::CmpEqMask8(hit, zero);
            if (in_range != 0) {
                // Only between the lowest and highest third byte that changes, as in the
                // block kernel.
                const Vec x2 = Ops::Loadu(src + i + 2);
                if ((in_range & Ops::LeU8Mask(Ops::Lookup128(t->three_lo, idx), x2) &
                     Ops::LeU8Mask(x2, Ops::Lookup128(t->three_hi, idx))) != 0) {
                    break;
                }
            }
        }
        if (!check.WellFormed(x, prev)) break;
        Ops::Storeu(dst + i, x);
        prev = x;
        i += B;
    }
    if (i == 0) return 0;
    // Stop at a code point boundary: the cut sequence is the caller's.
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    const unsigned end1 = s[i - 1], end2 = s[i - 2], end3 = s[i - 3];
    return i - (end1 >= 0xC0 ? 1 : end2 >= 0xE0 ? 2 : end3 >= 0xF0 ? 3 : 0);
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERSIMD_H
