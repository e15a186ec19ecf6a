// Plain hexadecimal text operations: each step of the format, one character at a time.
#include "support/HexReference.h"

namespace textkit::test {
namespace {

bool IsDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Expects a character that IsDigit accepts; anything else falls through to the upper-case formula
// and gives a meaningless value.
unsigned DigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

}  // namespace

std::string ReferenceToHexString(const std::string& s) {
    const char* digits = "0123456789abcdef";
    std::string out = "0x";
    for (char c : s) {
        // Without the unsigned cast, a byte from 0x80 up could be negative where char is signed
        // and index outside digits.
        const unsigned value = static_cast<unsigned char>(c);
        out += digits[value / 16];
        out += digits[value % 16];
    }
    return out;
}

// White space is allowed after the prefix but not before it. On a bad character, digitCount keeps
// the number of digits seen before it.
bool ReferenceIsHexString(const std::string& s, std::size_t* digitCount) {
    if (digitCount != nullptr) *digitCount = 0;
    if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            if (digitCount != nullptr) ++*digitCount;
        } else if (!IsSpace(s[i])) {
            return false;
        }
    }
    return true;
}

std::string ReferenceFromHexString(const std::string& s) {
    std::size_t count = 0;
    // Text that fails the check comes back unchanged, so the loop below meets nothing but digits
    // and white space.
    if (!ReferenceIsHexString(s, &count)) return s;
    std::string out;
    unsigned accumulator = 0;
    // An odd count starts half way through a byte, as if a 0 came first: "0x414" gives bytes 04
    // and 14.
    std::size_t phase = count % 2;
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (IsSpace(s[i])) continue;
        accumulator = accumulator * 16 + DigitValue(s[i]);
        if (++phase == 2) {
            out += static_cast<char>(accumulator);
            accumulator = 0;
            phase = 0;
        }
    }
    return out;
}

}  // namespace textkit::test
