// Portable Base64 bulk loops: a group at a time, through lookup tables. They also finish the
// short inputs and the tails that the wide loops leave.
#include <cstdint>
#include <cstring>

#include "textkit/codec/internal/Base64KernelFns.h"
#include "textkit/codec/internal/Base64Tables.h"

namespace textkit::internal {

// Handles whole 3-byte groups only and returns the input bytes consumed, not the characters
// written: n = 5 writes 4 characters and returns 3, leaving the last 2 bytes to the caller.
std::size_t Base64EncodeScalar(const unsigned char* in, std::size_t n, char* out,
                               Base64Alphabet alphabet) {
    const auto& pairs = kBase64Tables.pairs[static_cast<unsigned>(alphabet)];
    const std::size_t groups = n / 3;
    for (std::size_t g = 0; g < groups; ++g) {
        // The 24-bit word splits into two 12-bit indexes, each giving two characters: "foo" is
        // 0x666F6F, so 0x666 gives "Zm" and 0xF6F gives "9v".
        const std::uint32_t w = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        std::memcpy(out, pairs[w >> 12], 2);
        std::memcpy(out + 2, pairs[w & 0xFFF], 2);
        in += 3;
        out += 4;
    }
    return groups * 3;
}

// Every line written ends in a line feed, the last one too, and bytes short of a full line are
// left over. lineBytes must be a nonzero multiple of 3, or bytes at each line's end would be
// skipped.
std::size_t Base64EncodeLinesScalar(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, Base64Alphabet alphabet) {
    const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
    for (std::size_t l = 0; l < lines; ++l) {
        Base64EncodeScalar(in, lineBytes, out, alphabet);
        out[lineChars] = '\n';
        in += lineBytes;
        out += lineChars + 1;
    }
    return lines * lineBytes;
}

// Stops before the first group with an invalid character, writing nothing for it. The result i is
// a multiple of 4, and i / 4 * 3 bytes were written.
std::size_t Base64DecodeScalar(const char* in, std::size_t n, unsigned char* out,
                               Base64Alphabet alphabet) {
    const unsigned char* values = kBase64Tables.values[static_cast<unsigned>(alphabet)];
    const auto* s = reinterpret_cast<const unsigned char*>(in);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t v0 = values[s[i]], v1 = values[s[i + 1]], v2 = values[s[i + 2]],
                            v3 = values[s[i + 3]];
        // Valid values are below 64; kBase64Invalid has the top bit set.
        if (((v0 | v1 | v2 | v3) & 0x80) != 0) break;
        const std::uint32_t w = v0 << 18 | v1 << 12 | v2 << 6 | v3;
        out[0] = static_cast<unsigned char>(w >> 16);
        out[1] = static_cast<unsigned char>(w >> 8);
        out[2] = static_cast<unsigned char>(w);
        out += 3;
    }
    return i;
}

Base64LinesDecoded Base64DecodeLinesWith(Base64DecodeFn decode, const char* in, std::size_t n,
                                         unsigned char* out, std::size_t lineChars, bool crlf,
                                         Base64Alphabet alphabet) {
    std::size_t i = 0, o = 0;
    // i never exceeds n, so the subtraction cannot wrap, and the strict comparison makes in[e]
    // readable.
    while (lineChars < n - i) {  // the line and the first character of its end are inside
        const std::size_t e = i + lineChars;
        const std::size_t end = in[e] == '\n'                                             ? 1
                                : crlf && in[e] == '\r' && e + 1 < n && in[e + 1] == '\n' ? 2
                                                                                          : 0;
        // A line counts only when decoded whole. If decoding stops midway, bytes may already lie
        // past out + o, but the returned counts exclude that line, so the caller can resume at its
        // start.
        if (end == 0 || decode(in + i, lineChars, out + o, alphabet) != lineChars) break;
        i = e + end;
        o += lineChars / 4 * 3;
    }
    return {i, o};
}

Base64LinesDecoded Base64DecodeLinesScalar(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           Base64Alphabet alphabet) {
    return Base64DecodeLinesWith(Base64DecodeScalar, in, n, out, lineChars, crlf, alphabet);
}

}  // namespace textkit::internal
