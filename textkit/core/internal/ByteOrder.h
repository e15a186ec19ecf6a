// textkit/core/internal/ByteOrder.h: words read from and written to byte buffers in a given
// byte order, the same on a little-endian and a big-endian CPU.
//
// The scalar loops that treat several bytes as one integer go through these helpers wherever
// the order of the bytes in the integer matters (a shift, an arithmetic carry between bytes, a
// value assembled from bytes). Where it does not (a test of the same bit in every byte, an
// equality of whole words, a per-byte sum that cannot carry), plain memcpy is used, and a
// comment there says so.
#ifndef TEXTKIT_CORE_INTERNAL_BYTEORDER_H
#define TEXTKIT_CORE_INTERNAL_BYTEORDER_H

#include <cstdint>
#include <cstring>

namespace textkit::internal {

#if !defined(__BYTE_ORDER__) || \
    (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__ && __BYTE_ORDER__ != __ORDER_BIG_ENDIAN__)
#error "textkit needs a compiler that defines __BYTE_ORDER__ as little- or big-endian"
#endif

inline constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Writes w to p[0, 4), its most significant byte first.
inline void StoreBigEndian32(void* p, std::uint32_t w) {
    if constexpr (kLittleEndian) w = __builtin_bswap32(w);
    std::memcpy(p, &w, 4);
}

}  // namespace textkit::internal

#endif  // TEXTKIT_CORE_INTERNAL_BYTEORDER_H
