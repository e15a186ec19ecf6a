// Fuzz target for Unicode lower-casing: never crashes; text that is not well-formed UTF-8 comes
// back unchanged; well-formed text gives exactly what ICU's own UTF-16 case mapping gives for
// the same locale (the whole text, NUL bytes included); through the public calls and with every
// ASCII kernel this CPU supports.
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerIcu.h"

namespace {

// Well-formed UTF-8 by the Unicode standard's table of well-formed byte sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool RefWellFormedUtf8(const std::string& s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    auto tail = [&](std::size_t k) { return k < n && at(k) >= 0x80 && at(k) <= 0xBF; };
    while (i < n) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            i += 1;
            continue;
        }
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        std::size_t len = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + 1 >= n || at(i + 1) < lo || at(i + 1) > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            if (!tail(i + k)) return false;
        }
        i += len;
    }
    return true;
}

// ICU's mapping of the whole text: UTF-8 to UTF-16, full lower-casing, back to UTF-8.
bool IcuLower(const std::string& text, const char* locale, std::string* out) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    int32_t n = 0;
    u_strFromUTF8(nullptr, 0, &n, text.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    std::vector<UChar> source(static_cast<std::size_t>(n) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), n + 1, &n, text.data(), length, &status);
    if (U_FAILURE(status)) return false;

    status = U_ZERO_ERROR;
    int32_t m = u_strToLower(nullptr, 0, source.data(), n, locale, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    std::vector<UChar> lower(static_cast<std::size_t>(m) + 1);
    status = U_ZERO_ERROR;
    m = u_strToLower(lower.data(), m + 1, source.data(), n, locale, &status);
    if (U_FAILURE(status)) return false;

    status = U_ZERO_ERROR;
    int32_t bytes = 0;
    u_strToUTF8(nullptr, 0, &bytes, lower.data(), m, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    std::string result(static_cast<std::size_t>(bytes) + 1, '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), bytes + 1, &bytes, lower.data(), m, &status);
    if (U_FAILURE(status)) return false;
    result.resize(static_cast<std::size_t>(bytes));
    *out = result;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    static const char* const kLocales[] = {"", "tr", "lt", "el", "nl", "en_US"};
    const char* locale = kLocales[in.byte() % (sizeof kLocales / sizeof kLocales[0])];
    const std::string text = in.rest();

    const std::string byDefault = StringUtils::u_tolower(text);
    const std::string byLocale = StringUtils::u_tolower(text, locale);

    std::string expectedByLocale = text, expectedByDefault = text;
    if (RefWellFormedUtf8(text)) {
        FUZZ_CHECK(IcuLower(text, locale, &expectedByLocale));
        FUZZ_CHECK(IcuLower(text, nullptr, &expectedByDefault));
    }
    FUZZ_CHECK(byLocale == expectedByLocale);
    FUZZ_CHECK(byDefault == expectedByDefault);

    using namespace textkit::internal;
    ForEachSupportedKernel(kLowerKernels, [&](const LowerKernel& kernel) {
        FUZZ_CHECK(LowerWith(kernel, text, locale) == expectedByLocale);
        FUZZ_CHECK(LowerWith(kernel, text, nullptr) == expectedByDefault);
    });
    return 0;
}
