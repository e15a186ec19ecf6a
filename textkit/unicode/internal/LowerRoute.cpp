// The route of lower-casing: the locale's rules, then the fast path or ICU.
#include "textkit/unicode/internal/LowerRoute.h"

#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

namespace {

bool HasNonAscii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (w & 0x8080808080808080ull) return true;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
    }
    return false;
}

// True when `text` holds a letter that the locale's own rules map otherwise than the root
// locale (Unicode's SpecialCasing): for Turkic locales I, I with dot above (U+0130) and
// combining dot above (U+0307); for Lithuanian I, J and I with ogonek (U+012E) when a
// combining mark can follow (so not in pure ASCII text), and I with grave, acute or tilde
// (U+00CC, U+00CD, U+0128).
bool HasLettersWithOwnRules(LocaleRules rules, std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    if (rules == LocaleRules::kTurkic) {
        return text.find('I') != npos || text.find("\xC4\xB0") != npos ||
               text.find("\xCC\x87") != npos;
    }
    if (rules == LocaleRules::kLithuanian) {
        if (text.find("\xC3\x8C") != npos || text.find("\xC3\x8D") != npos ||
            text.find("\xC4\xA8") != npos || text.find("\xC4\xAE") != npos) {
            return true;
        }
        return (text.find('I') != npos || text.find('J') != npos) && HasNonAscii(text);
    }
    return rules != LocaleRules::kRoot;
}

}  // namespace

std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    if (id == nullptr) id = "";
    const LowerTable& table = RootLowerTable();
    // Text without the letters a locale's own rules concern maps as under the root locale; the
    // windows handed to ICU still name the locale, which then agrees with the root locale.
    const LocaleRules rules = LocaleLowerRules(id);
    if (rules != LocaleRules::kRoot && HasLettersWithOwnRules(rules, text)) {
        return LowerWithCaseMap(text, id);
    }
    if (!table.ok()) return LowerWithIcu(text, id);

    const std::size_t n = text.size();
    std::string out;
    LowerProgress p;
    LowerStop status = LowerStop::kDone;
    // Most text keeps its length; grow only when a mapping makes it longer.
    std::size_t cap = n + 8;
    for (;;) {
        out.resize_and_overwrite(cap, [&](char* dst, std::size_t count) {
            status = LowerFastPath(kernel, table, id, text, dst, count, p);
            return p.out;
        });
        if (status != LowerStop::kFull) break;
        // A table entry at most doubles its code point (two bytes at the least, four at most).
        cap = p.out + 2 * (n - p.in) + p.need + 8;
    }
    switch (status) {
        case LowerStop::kDone:
            return out;
        case LowerStop::kInvalid:
            return std::string(text);
        default:
            return LowerWithIcu(text, id);
    }
}

}  // namespace textkit::internal
