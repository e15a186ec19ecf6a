#include "textkit/codec/internal/Base64Text.h"

#include <algorithm>
#include <cstring>

#include "textkit/radix/internal/RadixAlphabets.h"

namespace textkit::internal {
namespace {

// The tolerant codec writes and reads the standard alphabet.
const RadixAlphabet& kStd = kBase64Alphabet;
constexpr const char* kChars = kBase64Chars;
const unsigned char* const kValues = kBase64Alphabet.values;

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// The tolerant value of a character: its 6-bit value, or 0 outside the alphabet.
unsigned ValueOf(unsigned char c) {
    const unsigned v = kValues[c];
    return v == kRadixInvalid ? 0 : v;
}

bool GroupInAlphabet(const unsigned char* g) {
    return ((kValues[g[0]] | kValues[g[1]] | kValues[g[2]] | kValues[g[3]]) & 0x80) == 0;
}

// One group by the tolerant rules: the first byte always, the second unless the third
// character is "=", the third unless the fourth is "=" (tested apart from each other).
std::size_t DecodeGroupTolerant(const unsigned char* g, unsigned char* out) {
    const unsigned v0 = ValueOf(g[0]), v1 = ValueOf(g[1]), v2 = ValueOf(g[2]), v3 = ValueOf(g[3]);
    std::size_t k = 0;
    out[k++] = static_cast<unsigned char>(v0 << 2 | v1 >> 4);
    if (g[2] != '=') out[k++] = static_cast<unsigned char>((v1 << 4 | v2 >> 2) & 255);
    if (g[3] != '=') out[k++] = static_cast<unsigned char>((v2 << 6 | v3) & 255);
    return k;
}

// The padded group of the last r (1 or 2) bytes, as 4 characters at out (byte stores: a
// word assembled in memory from them would wait for all four).
void EncodePadded(const unsigned char* in, std::size_t r, char* out) {
    const unsigned b0 = in[0], b1 = r > 1 ? in[1] : 0;
    out[0] = kChars[b0 >> 2];
    out[1] = kChars[(b0 & 3) << 4 | b1 >> 4];
    out[2] = r > 1 ? kChars[(b1 & 15) << 2] : '=';
    out[3] = '=';
}

// Decodes text from which the line feeds of Extract are already gone.
std::size_t DecodeText(const RadixKernel& kernel, Base64DecodeState& st, const unsigned char* s,
                       std::size_t n, unsigned char* out) {
    std::size_t i = 0;
    unsigned char* o = out;
    if (st.pending > 0) {  // complete the group left by the previous piece
        while (st.pending < 4 && i < n) st.group[st.pending++] = s[i++];
        if (st.pending < 4) return 0;
        o += DecodeGroupTolerant(st.group, o);
        st.pending = 0;
    }
    for (;;) {
        while (i < n && IsLineEnd(s[i])) ++i;  // only where a group would start
        if (n - i < 4) break;
        if (n - i > kBase64LineChars) {
            // Full lines of plain groups, each ended by LF or CR LF: the line ends fall where a
            // group would start, so skipping them is the rule above.
            const Base64LinesDecoded r = kernel.decodeLines64(
                reinterpret_cast<const char*>(s + i), n - i, o, kBase64LineChars, true, kStd);
            i += r.consumed;
            o += r.written;
            if (r.consumed > 0) continue;
        }
        const std::size_t g = kernel.decode64(reinterpret_cast<const char*>(s + i), n - i, o, kStd);
        i += g;
        o += g / 4 * 3;
        // The group at i, when whole, holds a character outside the alphabet: line ends are
        // skipped, other groups decoded by the tolerant rules, until a plain group is next.
        while (n - i >= 4) {
            if (IsLineEnd(s[i])) {
                ++i;
            } else if (GroupInAlphabet(s + i)) {
                break;
            } else {
                o += DecodeGroupTolerant(s + i, o);
                i += 4;
            }
        }
    }
    st.pending = static_cast<unsigned>(n - i);
    std::memcpy(st.group, s + i, st.pending);
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t Base64EncodedSize(std::size_t n, bool lineBreaks) {
    const std::size_t chars = (n / 3 + (n % 3 != 0)) * 4;
    return lineBreaks && chars > 0 ? chars + (chars - 1) / kBase64LineChars : chars;
}

namespace {

// Base64EncodeGroups, inlined into the whole-string call.
[[gnu::always_inline]] inline std::size_t EncodeGroups(const RadixKernel& kernel,
                                                       const unsigned char* in, std::size_t n,
                                                       char* out, bool lineBreaks,
                                                       std::size_t& column) {
    if (!lineBreaks) {
        kernel.encode64(in, n, out, kStd);
        return n / 3 * 4;
    }
    if (n == 0) return 0;
    char* o = out;
    if (column == kBase64LineChars) {
        *o++ = '\n';
        column = 0;
    }
    // Fill the current line.
    const std::size_t first = std::min(n, (kBase64LineChars - column) / 4 * 3);
    kernel.encode64(in, first, o, kStd);
    o += first / 3 * 4;
    column += first / 3 * 4;
    std::size_t p = first;
    if (p < n) {
        // Full lines, each followed by more text, then the last line.
        *o++ = '\n';
        const std::size_t lines =
            kernel.encodeLines64(in + p, n - p - 1, o, kBase64LineBytes, kStd);
        o += lines / kBase64LineBytes * (kBase64LineChars + 1);
        p += lines;
        kernel.encode64(in + p, n - p, o, kStd);
        o += (n - p) / 3 * 4;
        column = (n - p) / 3 * 4;
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t Base64EncodeGroups(const RadixKernel& kernel, const unsigned char* in, std::size_t n,
                               char* out, bool lineBreaks, std::size_t& column) {
    return EncodeGroups(kernel, in, n, out, lineBreaks, column);
}

std::size_t Base64EncodeLast(const unsigned char* in, std::size_t r, char* out, bool lineBreaks,
                             std::size_t& column) {
    char* o = out;
    if (lineBreaks && column == kBase64LineChars) {
        *o++ = '\n';
        column = 0;
    }
    EncodePadded(in, r, o);
    column += 4;
    return static_cast<std::size_t>(o + 4 - out);
}

std::size_t Base64DecodePiece(const RadixKernel& kernel, Base64DecodeState& st, const char* in,
                              std::size_t n, unsigned char* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(in);
    if (!st.lineBreaks || !st.extracting) return DecodeText(kernel, st, s, n, out);
    // Remove the line feed after each 76-character line, as long as every line is one.
    std::size_t i = 0, written = 0;
    while (i < n) {
        if (st.column == 0 && st.pending == 0 && n - i > kBase64LineChars) {
            // Whole lines of plain groups, each ended by the line feed that is removed: the
            // same as decoding them with the line feeds skipped where a group would start.
            const Base64LinesDecoded r =
                kernel.decodeLines64(reinterpret_cast<const char*>(s + i), n - i, out + written,
                                     kBase64LineChars, false, kStd);
            i += r.consumed;
            written += r.written;
            if (i == n) break;
        }
        if (st.column == kBase64LineChars) {
            if (s[i] == '\n') {
                ++i;
                st.column = 0;
                continue;
            }
            st.extracting = false;  // a longer line: no later line feed is removed
            return written + DecodeText(kernel, st, s + i, n - i, out + written);
        }
        const std::size_t take = std::min(kBase64LineChars - st.column, n - i);
        written += DecodeText(kernel, st, s + i, take, out + written);
        st.column += take;
        i += take;
    }
    return written;
}

int Base64EncodeWith(const RadixKernel& kernel, const std::string& in, std::string& out,
                     bool lineBreaks) {
    out.clear();
    if (in.empty()) return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size(), whole = n / 3 * 3;
    if (!lineBreaks) {
        // One kernel call and at most one padded group: the short path of a call that a short
        // text takes often.
        const std::size_t size = (n + 2) / 3 * 4;
        out.resize_and_overwrite(size, [&](char* buf, std::size_t) {
            kernel.encode64(bytes, whole, buf, kStd);
            if (whole < n) EncodePadded(bytes + whole, n - whole, buf + whole / 3 * 4);
            return size;
        });
        return 0;
    }
    // Sized once, not zero-filled: every character is written below.
    out.resize_and_overwrite(Base64EncodedSize(n, lineBreaks), [&](char* buf, std::size_t) {
        std::size_t column = 0;
        std::size_t w = EncodeGroups(kernel, bytes, whole, buf, lineBreaks, column);
        if (whole < n) w += Base64EncodeLast(bytes + whole, n - whole, buf + w, lineBreaks, column);
        return w;
    });
    return 0;
}

int Base64DecodeWith(const RadixKernel& kernel, const std::string& in, std::string& out,
                     bool lineBreaks) {
    out.clear();
    if (in.empty()) return 1;
    Base64DecodeState state;
    state.lineBreaks = lineBreaks;
    out.resize_and_overwrite(Base64MaxDecoded(state, in.size()), [&](char* buf, std::size_t) {
        return Base64DecodePiece(kernel, state, in.data(), in.size(),
                                 reinterpret_cast<unsigned char*>(buf));
    });
    return 0;  // a trailing partial group is dropped
}

}  // namespace textkit::internal
