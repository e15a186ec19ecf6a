// Base64 loops with AArch64 NEON: the drivers of Base64Simd.h through NeonOps, with steps of
// their own. Built on AArch64 only, without flags.
//
// NEON loads and stores interleaved structures: an encoding step of 48 bytes is one
// de-interleaving load (vld3q) that gives the first, second and third byte of each of 16
// groups in a register each, so the four 6-bit values of every group are a few shifts and
// masks away (no byte shuffle, no multiplies), and their 64 characters go out with one
// interleaving store (vst4q); values become characters as at every width
// (Base64CharsOfValues). Inputs too short for such a step take the generic 16-byte steps
// before the portable loop. Decoding takes the generic steps (16 characters -> 12 bytes).
#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {
namespace {

struct NeonSteps : Base64Steps<NeonOps> {
    using Consts = Base64Consts<NeonOps>;
    using Ops = NeonOps;

    // 16 groups: reads exactly in[0, 48), writes out[0, 64).
    static constexpr std::size_t kEncodeBytes = 48;
    static constexpr std::size_t kEncodeChars = 64;
    static constexpr std::size_t kEncodeBefore = 0;
    static constexpr std::size_t kExactBefore = 0;
    static void Encode(const unsigned char* in, char* out, const Consts& c) {
        const uint8x16x3_t b = vld3q_u8(in);
        const Vec low6 = vdupq_n_u8(63);
        uint8x16x4_t t;
        t.val[0] = Base64CharsOfValues<Ops>(vshrq_n_u8(b.val[0], 2), c);
        t.val[1] = Base64CharsOfValues<Ops>(
            vandq_u8(vorrq_u8(vshlq_n_u8(b.val[0], 4), vshrq_n_u8(b.val[1], 4)), low6), c);
        t.val[2] = Base64CharsOfValues<Ops>(
            vandq_u8(vorrq_u8(vshlq_n_u8(b.val[1], 2), vshrq_n_u8(b.val[2], 6)), low6), c);
        t.val[3] = Base64CharsOfValues<Ops>(vandq_u8(b.val[2], low6), c);
        vst4q_u8(reinterpret_cast<std::uint8_t*>(out), t);
    }
    static void EncodeExact(const unsigned char* in, char* out, const Consts& c) {
        Encode(in, out, c);
    }
    static void EncodeShort(const unsigned char* in, std::size_t p, std::size_t n, char* out,
                            const RadixAlphabet& alphabet) {
        Base64EncodeRun<Ops>(in, p, n, out, Consts(alphabet.base64), alphabet);
    }
};

}  // namespace

std::size_t Base64EncodeNeon(const unsigned char* in, std::size_t n, char* out,
                             const RadixAlphabet& alphabet) {
    Base64EncodeRun<NeonOps, NeonSteps>(in, 0, n, out, Base64Consts<NeonOps>(alphabet.base64),
                                        alphabet);
    return n / 3 * 3;
}

std::size_t Base64EncodeLinesNeon(const unsigned char* in, std::size_t n, char* out,
                                  std::size_t lineBytes, const RadixAlphabet& alphabet) {
    return Base64EncodeLinesSimd<NeonOps, NeonSteps>(Base64EncodeNeon, in, n, out, lineBytes,
                                                     alphabet);
}

std::size_t Base64DecodeNeon(const char* in, std::size_t n, unsigned char* out,
                             const RadixAlphabet& alphabet) {
    return Base64DecodeSimd<NeonOps, NeonSteps>(in, n, out, alphabet);
}

Base64LinesDecoded Base64DecodeLinesNeon(const char* in, std::size_t n, unsigned char* out,
                                         std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    return Base64DecodeLinesSimd<NeonOps, NeonSteps>(Base64DecodeNeon, in, n, out, lineChars, crlf,
                                                     alphabet);
}

}  // namespace textkit::internal
