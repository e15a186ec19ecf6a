// Fuzz target for the hexadecimal text operations: isHexString (result and digit count) and
// fromHexString against a plain reference, toHexString against its definition, and
// fromHexString(toHexString(x)) == x; through the public calls and through every kernel this
// CPU supports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/HexText.h"

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool RefIsHex(const std::string& s, int* count) {
    *count = 0;
    if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (DigitValue(s[i]) >= 0) {
            ++*count;
        } else if (!IsSpace(s[i])) {
            return false;
        }
    }
    return true;
}

std::string RefFromHex(const std::string& s) {
    int count = 0;
    if (!RefIsHex(s, &count)) return s;
    std::string digits;
    if (count % 2 == 1) digits += '0';
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (!IsSpace(s[i])) digits += s[i];
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        out += static_cast<char>(DigitValue(digits[i]) * 16 + DigitValue(digits[i + 1]));
    }
    return out;
}

std::string RefToHex(const std::string& s) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "0x";
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);

    int expectedCount = -1;
    const bool expected = RefIsHex(s, &expectedCount);
    int count = -1;
    FUZZ_CHECK(StringUtils::isHexString(s, &count) == expected);
    FUZZ_CHECK(count == expectedCount);
    FUZZ_CHECK(StringUtils::isHexString(s, nullptr) == expected);

    const std::string decoded = StringUtils::fromHexString(s);
    FUZZ_CHECK(decoded == RefFromHex(s));

    const std::string encoded = StringUtils::toHexString(s);
    FUZZ_CHECK(encoded == RefToHex(s));
    FUZZ_CHECK(StringUtils::fromHexString(encoded) == s);
    // Upper-case digits and the upper-case prefix read the same.
    std::string upper = encoded;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    FUZZ_CHECK(StringUtils::fromHexString(upper) == s);

    using namespace textkit::internal;
    ForEachSupportedKernel(kHexKernels, [&](const HexKernel& kernel) {
        std::size_t digits = 12345;
        FUZZ_CHECK(IsHexStringWith(kernel, s, &digits) == expected);
        FUZZ_CHECK(digits == static_cast<std::size_t>(expectedCount));
        FUZZ_CHECK(FromHexStringWith(kernel, s) == decoded);
        FUZZ_CHECK(ToHexStringWith(kernel, s) == encoded);
        FUZZ_CHECK(FromHexStringWith(kernel, encoded) == s);
        FUZZ_CHECK(FromHexStringWith(kernel, upper) == s);
    });
    return 0;
}
