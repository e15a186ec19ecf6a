/*
 * Converts between bytes and Base64 text one group at a time, without judging the text: characters
 * outside the alphabet decode as value 0. Encode wraps its finished text through Format, and
 * Decode first passes its input through Extract, both at 76 columns. The functions build their
 * result in a local string and assign it last, so input and output may be the same object.
 */
#include "support/Base64Reference.h"

namespace textkit::test {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The decoding table: the 6-bit value of each alphabet character, 0 for every other code below
// 128; codes from 128 up have no entry and read as 0 too.
unsigned Value(unsigned char c) {
    if (c >= 128) return 0;
    // The bound of 64 leaves out the array's terminating NUL, which would otherwise match code 0
    // and give 64.
    for (unsigned v = 0; v < 64; ++v) {
        if (static_cast<unsigned char>(kAlphabet[v]) == c) return v;
    }
    return 0;
}

}  // namespace

void ReferenceBase64Format(const std::string& in, std::string& out, unsigned long lineLength) {
    std::string result;
    unsigned long column = 0;
    for (char c : in) {
        // Checking before the append means a full last line gets no trailing line feed: 76
        // characters at length 76 stay unbroken, 77 get one break.
        if (column == lineLength) {
            result += '\n';
            column = 0;
        }
        result += c;
        ++column;
    }
    out = result;
}

void ReferenceBase64Extract(const std::string& in, std::string& out, unsigned long lineLength) {
    std::string result;
    unsigned long column = 0;
    for (char c : in) {
        // A line feed is dropped only right after exactly lineLength characters. Once a line runs
        // longer, column has passed lineLength and later line feeds stay in the text.
        if (column == lineLength && c == '\n') {
            column = 0;
        } else {
            result += c;
            ++column;
        }
    }
    out = result;
}

int ReferenceBase64Encode(const std::string& in, std::string& out, bool lineBreaks) {
    std::string result;
    if (in.empty()) {
        out.clear();
        return 1;
    }
    for (std::size_t p = 0; p < in.size(); p += 3) {
        const std::size_t r = in.size() - p;
        const unsigned b0 = static_cast<unsigned char>(in[p]);
        result += kAlphabet[b0 >> 2];
        if (r == 1) {
            // The two leftover bits become the high bits of the second character: "M" is 77,
            // giving 19 and 16, so "TQ==".
            result += kAlphabet[(b0 & 3) << 4];
            result += "==";
        } else if (r == 2) {
            const unsigned b1 = static_cast<unsigned char>(in[p + 1]);
            result += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
            result += kAlphabet[(b1 & 15) << 2];
            result += '=';
        } else {
            const unsigned b1 = static_cast<unsigned char>(in[p + 1]);
            const unsigned b2 = static_cast<unsigned char>(in[p + 2]);
            result += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
            result += kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
            result += kAlphabet[b2 & 63];
        }
    }
    if (lineBreaks) ReferenceBase64Format(result, result, 76);
    out = result;
    return 0;
}

int ReferenceBase64Decode(const std::string& in, std::string& out, bool lineBreaks) {
    if (in.empty()) {
        out.clear();
        return 1;
    }
    std::string text = in;
    if (lineBreaks) ReferenceBase64Extract(in, text, 76);
    std::string result;
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
        while (p < n && (text[p] == '\r' || text[p] == '\n')) ++p;
        // A tail of fewer than four characters is dropped without an error. Line ends are skipped
        // only before a group; inside one they count as characters of value 0.
        if (p + 3 < n) {
            const auto c0 = static_cast<unsigned char>(text[p]);
            const auto c1 = static_cast<unsigned char>(text[p + 1]);
            const auto c2 = static_cast<unsigned char>(text[p + 2]);
            const auto c3 = static_cast<unsigned char>(text[p + 3]);
            result += static_cast<char>((Value(c0) << 2) | (Value(c1) >> 4));
            // The mask drops the bits of c1 already used in the first byte. Each "=" suppresses
            // just its own byte, so "TQ==" gives "M".
            if (c2 != '=') result += static_cast<char>(((Value(c1) << 4) | (Value(c2) >> 2)) & 255);
            if (c3 != '=') result += static_cast<char>(((Value(c2) << 6) | Value(c3)) & 255);
        }
        p += 4;
    }
    out = result;
    return 0;
}

}  // namespace textkit::test
