// tools/textkit/Bytes16.h: the 16-byte copies and line-feed tests of the stream decoders, with
// SSE2 on x86-64 and NEON on AArch64 (both part of the baseline), and plain loops elsewhere.
#ifndef TEXTKIT_TOOL_BYTES16_H
#define TEXTKIT_TOOL_BYTES16_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace textkit::tool {

#if defined(__x86_64__)

using Bytes16 = __m128i;
// Copies src[0, 16) to dst[0, 16) and returns the bytes.
inline Bytes16 Copy16(char* dst, const char* src) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
    return v;
}
// 0xFF in the line feeds of v, 0 elsewhere.
inline Bytes16 LineFeeds16(Bytes16 v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')); }
inline Bytes16 None16() { return _mm_setzero_si128(); }
inline Bytes16 Either16(Bytes16 a, Bytes16 b) { return _mm_or_si128(a, b); }
inline bool Any16(Bytes16 m) { return _mm_movemask_epi8(m) != 0; }
// The first byte set in m (from LineFeeds16), or 16 when none is.
inline unsigned First16(Bytes16 m) {
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(m));
    return bits == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(bits));
}

#elif defined(__aarch64__)

using Bytes16 = uint8x16_t;
inline Bytes16 Copy16(char* dst, const char* src) {
    const uint8x16_t v = vld1q_u8(reinterpret_cast<const std::uint8_t*>(src));
    vst1q_u8(reinterpret_cast<std::uint8_t*>(dst), v);
    return v;
}
inline Bytes16 LineFeeds16(Bytes16 v) { return vceqq_u8(v, vdupq_n_u8('\n')); }
inline Bytes16 None16() { return vdupq_n_u8(0); }
inline Bytes16 Either16(Bytes16 a, Bytes16 b) { return vorrq_u8(a, b); }
inline bool Any16(Bytes16 m) { return vmaxvq_u8(m) != 0; }
inline unsigned First16(Bytes16 m) {
    // Four bits per byte, in byte order from the least significant end.
    const std::uint64_t bits =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(m), 4)), 0);
    return bits == 0 ? 16 : static_cast<unsigned>(__builtin_ctzll(bits)) / 4;
}

#else

struct Bytes16 {
    unsigned char b[16];
};
inline Bytes16 Copy16(char* dst, const char* src) {
    Bytes16 v;
    std::memcpy(v.b, src, 16);
    std::memcpy(dst, v.b, 16);
    return v;
}
inline Bytes16 LineFeeds16(Bytes16 v) {
    for (auto& c : v.b) c = c == '\n' ? 0xFF : 0;
    return v;
}
inline Bytes16 None16() { return Bytes16{}; }
inline Bytes16 Either16(Bytes16 a, Bytes16 b) {
    for (std::size_t i = 0; i < 16; ++i) a.b[i] |= b.b[i];
    return a;
}
inline unsigned First16(Bytes16 m) {
    unsigned i = 0;
    while (i < 16 && m.b[i] == 0) ++i;
    return i;
}
inline bool Any16(Bytes16 m) { return First16(m) < 16; }

#endif

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOL_BYTES16_H
