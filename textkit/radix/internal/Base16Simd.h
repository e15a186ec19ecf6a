// textkit/radix/internal/Base16Simd.h: the Base16 and hexadecimal-text loops, written once over
// a vector-ops type of textkit/core/internal/Simd.h (Sse41Ops, Avx2Ops, Avx512Ops).
//
// Encoding looks up each nibble in the alphabet's 16 digits (one byte shuffle), so the case of
// the output is the alphabet's. Decoding classifies each character as a digit of either case;
// two digits make a byte by one multiply-add (16 * first + second).
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage, so each kernel file gets its own copy, compiled with its own flags.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE16SIMD_H
#define TEXTKIT_RADIX_INTERNAL_BASE16SIMD_H

#include <cstddef>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {
namespace {

template <typename Ops>
std::size_t Base16EncodeSimd(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;
    const Vec digits = Ops::Broadcast16(alphabet.chars);
    const Vec low4 = Ops::Set1(0x0F);
    std::size_t i = 0;
    // Reads in[i, i + K) and writes out[2i, 2i + 2K): both inside the buffers while i + K <= n.
    for (; i + K <= n; i += K) {
        // Lane k gets the k-th 8 bytes of each half, so that the in-lane unpacks below give
        // the characters of the first half, then of the second.
        const Vec x = Ops::LanesFromHalves(Ops::Loadu(in + i));
        const Vec hi = Ops::Shuffle8(digits, Ops::And(Ops::template Srli16<4>(x), low4));
        const Vec lo = Ops::Shuffle8(digits, Ops::And(x, low4));
        Ops::Storeu(out + 2 * i, Ops::UnpackLo8(hi, lo));
        Ops::Storeu(out + 2 * i + K, Ops::UnpackHi8(hi, lo));
    }
    return i;
}

// 0xFF in every byte of c that is a digit, either case; its value (0 to 15) in *value there.
template <typename Ops>
typename Ops::Vec ClassifyDigits(typename Ops::Vec c, typename Ops::Vec* value) {
    using Vec = typename Ops::Vec;
    const Vec d = Ops::Sub8(c, Ops::Set1('0'));
    const Vec isDigit = Ops::CmpEq8(Ops::MinU8(d, Ops::Set1(9)), d);
    // "A"-"F" and "a"-"f" (and nothing else) become "a"-"f" when bit 5 is set.
    const Vec l = Ops::Sub8(Ops::Or(c, Ops::Set1(0x20)), Ops::Set1('a'));
    const Vec isLetter = Ops::CmpEq8(Ops::MinU8(l, Ops::Set1(5)), l);
    *value = Ops::Blend8(Ops::Add8(l, Ops::Set1(10)), d, isDigit);
    return Ops::Or(isDigit, isLetter);
}

// 0xFF in every byte of c that is one of " \t\r\n": the table holds, at each low nibble, the one
// whitespace byte with that nibble (or 0, which no byte with that nibble equals); bytes from
// 0x80 up look up 0 and never match.
template <typename Ops>
typename Ops::Vec ClassifyWhitespace(typename Ops::Vec c) {
    const typename Ops::Vec table =
        Ops::Repeat16(SetLane8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0));
    return Ops::CmpEq8(Ops::Shuffle8(table, c), c);
}

template <typename Ops>
std::size_t Base16DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet&) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;
    const Vec weights = Ops::Set1x16(0x0110);  // 16 * first digit + second digit
    std::size_t i = 0;
    // Reads in[i, i + 2K) and writes out[i / 2, i / 2 + K): in bounds while i + 2K <= n.
    for (; i + 2 * K <= n; i += 2 * K) {
        Vec v0, v1;
        const Vec ok = Ops::And(ClassifyDigits<Ops>(Ops::Loadu(in + i), &v0),
                                ClassifyDigits<Ops>(Ops::Loadu(in + i + K), &v1));
        if (Ops::MoveMask8(ok) != Ops::kAllBytes) break;
        // The pack works per 128-bit lane: put its 8-byte pieces back in order.
        const Vec bytes = Ops::PackUs16(Ops::MaddUbs16(v0, weights), Ops::MaddUbs16(v1, weights));
        Ops::Storeu(out + i / 2, Ops::HalvesFromLanes(bytes));
    }
    // One more half-size block. Reads in[i, i + K), writes out[i / 2, i / 2 + K / 2).
    if (i + K <= n) {
        Vec v;
        if (Ops::MoveMask8(ClassifyDigits<Ops>(Ops::Loadu(in + i), &v)) == Ops::kAllBytes) {
            const Vec words = Ops::MaddUbs16(v, weights);
            Ops::StoreuHalf(out + i / 2, Ops::HalvesFromLanes(Ops::PackUs16(words, words)));
            i += K;
        }
    }
    return i;
}

template <typename Ops>
std::size_t HexScanSimd(const char* in, std::size_t n, std::size_t* digits) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;
    std::size_t count = 0;
    std::size_t i = 0;
    // Reads in[i, i + 2K): in bounds while i + 2K <= n.
    for (; i + 2 * K <= n; i += 2 * K) {
        const Vec c0 = Ops::Loadu(in + i);
        const Vec c1 = Ops::Loadu(in + i + K);
        Vec v0, v1;
        const Vec d0 = ClassifyDigits<Ops>(c0, &v0);
        const Vec d1 = ClassifyDigits<Ops>(c1, &v1);
        const Vec ok = Ops::And(Ops::Or(d0, ClassifyWhitespace<Ops>(c0)),
                                Ops::Or(d1, ClassifyWhitespace<Ops>(c1)));
        if (Ops::MoveMask8(ok) != Ops::kAllBytes) break;
        count += Ops::CountBits(Ops::MoveMask8(d0)) + Ops::CountBits(Ops::MoveMask8(d1));
    }
    // One more half-size block. Reads in[i, i + K): in bounds when i + K <= n.
    if (i + K <= n) {
        const Vec c = Ops::Loadu(in + i);
        Vec v;
        const Vec d = ClassifyDigits<Ops>(c, &v);
        if (Ops::MoveMask8(Ops::Or(d, ClassifyWhitespace<Ops>(c))) == Ops::kAllBytes) {
            count += Ops::CountBits(Ops::MoveMask8(d));
            i += K;
        }
    }
    *digits += count;
    return i;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE16SIMD_H
