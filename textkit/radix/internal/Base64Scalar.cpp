// Portable Base64 bulk loops: a group at a time, through lookup tables. They also finish the
// short inputs and the tails that the wide loops leave.
#include <cstdint>
#include <cstring>

#include "textkit/core/internal/ByteOrder.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {

// Converts between groups of three bytes and four characters with table lookups. The group loops
// do the conversion; the line loops take one of them as a function pointer and write or check the
// line ends around it, so a wide kernel can pass its own group loop. No state is kept between
// calls: a caller resumes from the returned count or offset.
std::size_t Base64EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    const char(*pairs)[2] = alphabet.pairs;
    const std::size_t groups = n / 3;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint32_t w = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        // Each lookup covers 12 bits, two characters at once: bytes 4D 61 6E give w = 0x4D616E and
        // the indexes 0x4D6 and 0x16E.
        std::memcpy(out, pairs[w >> 12], 2);
        std::memcpy(out + 2, pairs[w & 0xFFF], 2);
        in += 3;
        out += 4;
    }
    return groups * 3;
}

std::size_t Base64EncodeLinesWith(RadixEncodeFn encode, const unsigned char* in, std::size_t n,
                                  char* out, std::size_t lineBytes, const RadixAlphabet& alphabet) {
    const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
    for (std::size_t l = 0; l < lines; ++l) {
        // The returned count can be ignored because lineBytes is a multiple of 3; with another
        // length the tail of each line would be lost.
        encode(in, lineBytes, out, alphabet);
        out[lineChars] = '\n';
        in += lineBytes;
        out += lineChars + 1;
    }
    return lines * lineBytes;
}

std::size_t Base64EncodeLinesScalar(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, const RadixAlphabet& alphabet) {
    return Base64EncodeLinesWith(Base64EncodeScalar, in, n, out, lineBytes, alphabet);
}

std::size_t Base64DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    const std::uint32_t(*t)[256] = alphabet.shifted;
    const auto* s = reinterpret_cast<const unsigned char*>(in);
    const std::size_t n4 = n / 4 * 4;
    std::size_t i = 0;
    // One 4-byte store per group while its fourth byte (overwritten next) stays inside out.
    for (; i + 8 <= n4; i += 4, out += 3) {
        const std::uint32_t w = t[0][s[i]] | t[1][s[i + 1]] | t[2][s[i + 2]] | t[3][s[i + 3]];
        // An invalid character's bit survives the OR, so one comparison checks all four. Testing
        // before the store means a bad group writes nothing.
        if (w >= kBase64InvalidBit) return i;
        StoreBigEndian32(out, w << 8);  // the three bytes, first one first, on any CPU
    }
    // Takes the last group: with n4 = 8 the loop above writes out[0, 4) and this one out[3, 6).
    for (; i < n4; i += 4, out += 3) {
        const std::uint32_t w = t[0][s[i]] | t[1][s[i + 1]] | t[2][s[i + 2]] | t[3][s[i + 3]];
        if (w >= kBase64InvalidBit) return i;
        out[0] = static_cast<unsigned char>(w >> 16);
        out[1] = static_cast<unsigned char>(w >> 8);
        out[2] = static_cast<unsigned char>(w);
    }
    return i;
}

Base64LinesDecoded Base64DecodeLinesWith(RadixDecodeFn decode, const char* in, std::size_t n,
                                         unsigned char* out, std::size_t lineChars, bool crlf,
                                         const RadixAlphabet& alphabet) {
    std::size_t i = 0, o = 0;
    // The subtraction cannot wrap, as i never passes n.
    while (lineChars < n - i) {  // the line and the first character of its end are inside
        const std::size_t e = i + lineChars;
        const std::size_t end = in[e] == '\n'                                             ? 1
                                : crlf && in[e] == '\r' && e + 1 < n && in[e + 1] == '\n' ? 2
                                                                                          : 0;
        // The line end is tested before any decoding. On a break i and o still describe the lines
        // before this one, so bytes already written for it are not counted.
        if (end == 0 || decode(in + i, lineChars, out + o, alphabet) != lineChars) break;
        // For 76 characters ended by "\r\n", i moves 78 and o moves 57.
        i = e + end;
        o += lineChars / 4 * 3;
    }
    return {i, o};
}

Base64LinesDecoded Base64DecodeLinesScalar(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           const RadixAlphabet& alphabet) {
    return Base64DecodeLinesWith(Base64DecodeScalar, in, n, out, lineChars, crlf, alphabet);
}

}  // namespace textkit::internal
