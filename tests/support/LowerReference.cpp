/*
 * Validates UTF-8 by hand, then lower-cases through ICU in three conversions. Each conversion runs
 * twice: once without a buffer to learn the length, then into a buffer of that size. Validation
 * comes first, so malformed text never reaches ICU.
 */
#include "support/LowerReference.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textkit::test {

bool ReferenceWellFormedUtf8(std::string_view s) {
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
        // Only the second byte's range depends on the lead byte. E0 and F0 raise the lower bound
        // to exclude overlong forms; ED lowers the upper one to exclude surrogates (ED A0 80 would
        // be U+D800), and F4 does so to stop at U+10FFFF.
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
            // Stray continuation bytes, the always overlong leads C0 and C1, and F5 upward end
            // here.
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

std::optional<std::string> ReferenceLower(std::string_view text, const char* locale) {
    if (!ReferenceWellFormedUtf8(text)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    int32_t n = 0;
    u_strFromUTF8(nullptr, 0, &n, text.data(), length, &status);
    // Overflow is the expected outcome of a length query. The status must be reset before the next
    // call, since ICU functions do nothing when handed a failure status.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::vector<UChar> source(static_cast<std::size_t>(n) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), n + 1, &n, text.data(), length, &status);
    if (U_FAILURE(status)) return std::nullopt;

    status = U_ZERO_ERROR;
    // The length is asked for again because lower-casing can change it: under root rules U+0130
    // becomes two units, "i" and U+0307.
    int32_t m = u_strToLower(nullptr, 0, source.data(), n, locale, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::vector<UChar> lower(static_cast<std::size_t>(m) + 1);
    status = U_ZERO_ERROR;
    m = u_strToLower(lower.data(), m + 1, source.data(), n, locale, &status);
    if (U_FAILURE(status)) return std::nullopt;

    status = U_ZERO_ERROR;
    int32_t bytes = 0;
    u_strToUTF8(nullptr, 0, &bytes, lower.data(), m, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string result(static_cast<std::size_t>(bytes) + 1, '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), bytes + 1, &bytes, lower.data(), m, &status);
    if (U_FAILURE(status)) return std::nullopt;
    // Drops the extra byte that gave ICU room for its terminating NUL.
    result.resize(static_cast<std::size_t>(bytes));
    return result;
}

}  // namespace textkit::test
