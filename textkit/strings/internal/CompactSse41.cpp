// The SSE4.1 whitespace removal: 16 bytes per step, each half of 8 packed by one byte shuffle
// whose pattern comes from a table indexed by that half's digit mask, and the bytes dropped
// checked with one more shuffle. Built with -mssse3 -msse4.1 -mpopcnt.
#include <immintrin.h>

#include <cstdint>

#include "textkit/strings/internal/CompactKernelFns.h"

namespace textkit::internal {
namespace {

// For each 8-bit mask, the positions of its set bits, lowest first, then padding.
struct PackPatterns {
    std::uint8_t index[256][8];
};

constexpr PackPatterns MakePackPatterns() {
    PackPatterns t{};
    for (int mask = 0; mask < 256; ++mask) {
        int k = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((mask >> bit) & 1) t.index[mask][k++] = static_cast<std::uint8_t>(bit);
        }
        while (k < 8) t.index[mask][k++] = 0x80;  // a zero byte
    }
    return t;
}

alignas(64) constexpr PackPatterns kPackPatterns = MakePackPatterns();

// Packs the digits of the 8 bytes of `v` that start at byte `first` (0 or 8) and whose digit
// mask is `mask` into dst[0, 8); returns how many there were.
inline std::size_t PackHalf(__m128i v, unsigned mask, int first, char* dst) {
    __m128i pattern = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackPatterns.index[mask]));
    // Moves the padding (0x80) along too: it stays negative, so it still gives zero bytes.
    pattern = _mm_add_epi8(pattern, _mm_set1_epi8(static_cast<char>(first)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(v, pattern));
    return static_cast<std::size_t>(_mm_popcnt_u32(mask));
}

}  // namespace

std::size_t CompactDigitsSse41(const char* src, std::size_t n, char* dst) {
    // Bytes above ' ' (unsigned) are the ones kept: max(v, '!') == v.
    const __m128i above_space = _mm_set1_epi8('!');
    // Indexed by a byte's low four bits, the whitespace byte with those bits, or 0xFF (which no
    // byte below 0x80 equals; bytes from 0x80 look up 0). So a byte equals its entry exactly
    // when it is one of " \t\r\n".
    const __m128i whitespace =
        _mm_setr_epi8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1);
    unsigned bad = 0;
    std::size_t i = 0, o = 0;
    // Reads src[i, i + 16) and writes dst[o, o + 16) at most, with o <= i: in bounds while
    // i + 16 <= n.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const auto kept = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, above_space), v)));
        const auto spaces = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_shuffle_epi8(whitespace, v), v)));
        bad |= ~(kept | spaces) & 0xFFFF;
        o += PackHalf(v, kept & 0xFF, 0, dst + o);
        o += PackHalf(v, kept >> 8, 8, dst + o);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        dst[o] = static_cast<char>(c);  // o <= i < n: inside dst
        o += c > ' ' ? 1 : 0;
        bad |= c < ' ' && c != '\t' && c != '\r' && c != '\n';
    }
    return bad != 0 ? kCompactBadByte : o;
}

}  // namespace textkit::internal
