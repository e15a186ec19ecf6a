// textkit/strings/internal/StringBuilding.h: building result strings without a wasted pass.
//
// For portable translation units only (the helpers are inline).
#ifndef TEXTKIT_STRINGS_INTERNAL_STRINGBUILDING_H
#define TEXTKIT_STRINGS_INTERNAL_STRINGBUILDING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace textkit::internal {

// A string of at most `n` bytes filled by `fill(char* data)`, which writes up to `n` bytes and
// returns how many it wrote. The buffer is not zero-filled first.
template <typename Fill>
std::string MakeString(std::size_t n, Fill&& fill) {
    std::string out;
    out.resize_and_overwrite(n, [&](char* data, std::size_t) { return fill(data); });
    return out;
}

// memcpy for the short pieces that splitting, joining and replacing copy most: sizes up to 32
// are copied with a few fixed-size moves instead of a library call.
inline void CopyBytes(char* dst, const char* src, std::size_t n) {
    if (n >= 16) {
        if (n > 32) {
            std::memcpy(dst, src, n);
            return;
        }
        char a[16], b[16];
        std::memcpy(a, src, 16);
        std::memcpy(b, src + n - 16, 16);
        std::memcpy(dst, a, 16);
        std::memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        const char first = src[0], middle = src[n / 2], last = src[n - 1];
        dst[0] = first;
        dst[n / 2] = middle;
        dst[n - 1] = last;
    }
}

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_STRINGBUILDING_H
