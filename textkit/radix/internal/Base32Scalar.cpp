// Portable Base32 and Base32hex bulk loops: a group of five bytes (eight characters) at a time.
#include <cstdint>

#include "textkit/radix/internal/BlockCodecTables.h"
#include "textkit/radix/internal/BlockKernelFns.h"

namespace textkit::internal {
namespace {

std::size_t EncodeGroups(const unsigned char* in, std::size_t n, char* out, const char* alphabet) {
    std::size_t i = 0;
    for (; i + 5 <= n; i += 5, out += 8) {
        const std::uint64_t v = std::uint64_t{in[i]} << 32 | std::uint64_t{in[i + 1]} << 24 |
                                std::uint64_t{in[i + 2]} << 16 | std::uint64_t{in[i + 3]} << 8 |
                                in[i + 4];
        for (int k = 0; k < 8; ++k) out[k] = alphabet[(v >> (35 - 5 * k)) & 31];
    }
    return i;
}

std::size_t DecodeGroups(const char* in, std::size_t n, unsigned char* out,
                         const std::int8_t* values) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8, out += 5) {
        std::uint64_t v = 0;
        int bad = 0;
        for (int k = 0; k < 8; ++k) {
            const int d = values[static_cast<unsigned char>(in[i + k])];
            bad |= d;
            v = v << 5 | static_cast<std::uint64_t>(d & 31);
        }
        if (bad < 0) break;
        for (int k = 0; k < 5; ++k) out[k] = static_cast<unsigned char>(v >> (32 - 8 * k));
    }
    return i;
}

}  // namespace

std::size_t Base32EncodeScalar(const unsigned char* in, std::size_t n, char* out) {
    return EncodeGroups(in, n, out, kBase32Alphabet);
}
std::size_t Base32DecodeScalar(const char* in, std::size_t n, unsigned char* out) {
    return DecodeGroups(in, n, out, kBase32Traits.values);
}
std::size_t Base32HexEncodeScalar(const unsigned char* in, std::size_t n, char* out) {
    return EncodeGroups(in, n, out, kBase32HexAlphabet);
}
std::size_t Base32HexDecodeScalar(const char* in, std::size_t n, unsigned char* out) {
    return DecodeGroups(in, n, out, kBase32HexTraits.values);
}

}  // namespace textkit::internal
