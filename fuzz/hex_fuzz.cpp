// Fuzz target for the hexadecimal text operations: isHexString (result and digit count) and
// fromHexString against a plain reference, toHexString against its definition, and
// fromHexString(toHexString(x)) == x; through the public calls and through every kernel this
// CPU supports.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "support/HexReference.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/CompactKernels.h"
#include "textkit/strings/internal/HexText.h"

namespace {

using textkit::test::ReferenceFromHexString;
using textkit::test::ReferenceIsHexString;
using textkit::test::ReferenceToHexString;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);

    std::size_t expectedCount = 0;
    const bool expected = ReferenceIsHexString(s, &expectedCount);
    int count = -1;
    FUZZ_CHECK(StringUtils::isHexString(s, &count) == expected);
    FUZZ_CHECK(static_cast<std::size_t>(count) == expectedCount);
    FUZZ_CHECK(StringUtils::isHexString(s, nullptr) == expected);

    const std::string decoded = StringUtils::fromHexString(s);
    FUZZ_CHECK(decoded == ReferenceFromHexString(s));

    const std::string encoded = StringUtils::toHexString(s);
    FUZZ_CHECK(encoded == ReferenceToHexString(s));
    FUZZ_CHECK(StringUtils::fromHexString(encoded) == s);
    // Upper-case digits and the upper-case prefix read the same.
    std::string upper = encoded;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    FUZZ_CHECK(StringUtils::fromHexString(upper) == s);

    using namespace textkit::internal;
    // The short-text decoder alone, on the exact-size input: it reads nothing past it.
    if (size % 2 == 0 && size <= kShortHexDigits) {
        unsigned char out[kShortHexDigits / 2];
        const std::string asText = "0x" + s;
        std::size_t digitCount = 0;
        const bool digitsOnly = ReferenceIsHexString(asText, &digitCount) && digitCount == size;
        FUZZ_CHECK(DecodeShortHexDigits(reinterpret_cast<const char*>(data), size, out) ==
                   digitsOnly);
        if (digitsOnly) {
            FUZZ_CHECK(std::string(reinterpret_cast<char*>(out), size / 2) ==
                       ReferenceFromHexString(asText));
        }
    }
    ForEachSupportedKernel(kRadixKernels, [&](const RadixKernel& kernel) {
        std::size_t digits = 12345;
        FUZZ_CHECK(IsHexStringWith(kernel, s, &digits) == expected);
        FUZZ_CHECK(digits == static_cast<std::size_t>(expectedCount));
        FUZZ_CHECK(FromHexStringWith(kernel, s) == decoded);
        FUZZ_CHECK(ToHexStringWith(kernel, s) == encoded);
        FUZZ_CHECK(FromHexStringWith(kernel, encoded) == s);
        FUZZ_CHECK(FromHexStringWith(kernel, upper) == s);
        // Every whitespace-removal row, for text with whitespace in it.
        ForEachSupportedKernel(kCompactKernels, [&](const CompactKernel& compact) {
            FUZZ_CHECK(FromHexStringWith(kernel, compact, s) == decoded);
        });
    });
    return 0;
}
