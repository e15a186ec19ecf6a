// textkit/radix/internal/Base2Simd.h: the Base2 loops (both bit orders), written once over a
// vector-ops type of textkit/core/internal/Simd.h.
//
// Encoding: 16 input bytes go to every 128-bit lane; a byte shuffle repeats two of them eight
// times each (lane by lane the next two), an AND with the bit of each place and a compare give
// 0 or -1 per character, and "0" minus that is the character. 128 / (register bytes) shuffles
// make the 128 characters of the 16 bytes, stored a whole register at a time. Decoding: characters
// less "0" must be 0 or 1; for the most significant bit first a shuffle reverses each run of eight,
// and the byte mask of the ones is the output, a bit per character, in order.
//
// Include only from a file compiled with instruction-set flags, after Simd.h. Everything here
// has internal linkage.
#ifndef TEXTKIT_RADIX_INTERNAL_BASE2SIMD_H
#define TEXTKIT_RADIX_INTERNAL_BASE2SIMD_H

#include <cstddef>
#include <cstring>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {
namespace {

// Byte picks for the encoder: register j of the 128 / K registers that one 16-byte load
// makes (K = the register's bytes) holds the characters of bytes (K / 8) j + 2k and + 1 in its
// lane k, each repeated eight times; the table holds the K bytes of register j at 64 j.
struct Base2Picks {
    alignas(64) char bytes[8][64];
};

constexpr Base2Picks MakeBase2Picks(std::size_t K) {
    Base2Picks p{};
    for (std::size_t j = 0; j < 128 / K; ++j) {
        for (std::size_t b = 0; b < K; ++b) {
            p.bytes[j][b] = static_cast<char>((K / 8) * j + 2 * (b / 16) + (b % 16) / 8);
        }
    }
    return p;
}

template <typename Ops, bool kLsbFirst>
std::size_t Base2EncodeSimdT(const unsigned char* in, std::size_t n, char* out) {
    using Vec = typename Ops::Vec;
    constexpr std::size_t K = Ops::kBytes;
    constexpr std::size_t kRegisters = 128 / K;  // per 16 input bytes
    static constexpr Base2Picks kPicks = MakeBase2Picks(K);
    const Vec bits =
        kLsbFirst
            ? Ops::Repeat16(SetLane8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128))
            : Ops::Repeat16(SetLane8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1));
    const Vec zero = Ops::Set1('0');
    Vec picks[kRegisters];
    for (std::size_t j = 0; j < kRegisters; ++j) picks[j] = Ops::Loadu(kPicks.bytes[j]);
    std::size_t i = 0;
    // Reads in[i, i + 16) into every lane; writes out[8i, 8i + 128), a register at a time.
    for (; i + 16 <= n; i += 16) {
        const Vec x = Ops::Broadcast16(in + i);
        for (std::size_t j = 0; j < kRegisters; ++j) {
            const Vec set = Ops::CmpEq8(Ops::And(Ops::Shuffle8(x, picks[j]), bits), bits);
            Ops::Storeu(out + 8 * i + K * j, Ops::Sub8(zero, set));
        }
    }
    return i;
}

template <typename Ops>
std::size_t Base2EncodeSimd(const unsigned char* in, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
    return alphabet.lsbFirst ? Base2EncodeSimdT<Ops, true>(in, n, out)
                             : Base2EncodeSimdT<Ops, false>(in, n, out);
}

template <typename Ops, bool kLsbFirst>
std::size_t Base2DecodeSimdT(const char* in, std::size_t n, unsigned char* out) {
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    constexpr std::size_t K = Ops::kBytes;
    const Vec zero = Ops::Set1('0');
    const Vec one = Ops::Set1(1);
    const Vec reverse =
        Ops::Repeat16(SetLane8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
    std::size_t i = 0;
    // Reads in[i, i + K), writes out[i / 8, i / 8 + K / 8).
    for (; i + K <= n; i += K) {
        Vec d = Ops::Sub8(Ops::Loadu(in + i), zero);
        if (Ops::LeU8Mask(d, one) != Ops::kAllBytes) break;
        if (!kLsbFirst) d = Ops::Shuffle8(d, reverse);
        const Mask m = Ops::CmpEqMask8(d, one);
        std::memcpy(out + i / 8, &m, K / 8);  // x86 is little-endian: bit 0 first
    }
    return i;
}

template <typename Ops>
std::size_t Base2DecodeSimd(const char* in, std::size_t n, unsigned char* out,
                            const RadixAlphabet& alphabet) {
    return alphabet.lsbFirst ? Base2DecodeSimdT<Ops, true>(in, n, out)
                             : Base2DecodeSimdT<Ops, false>(in, n, out);
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BASE2SIMD_H
