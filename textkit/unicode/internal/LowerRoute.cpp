// The route of lower-casing: the locale's rules, then the fast path or ICU.
#include "textkit/unicode/internal/LowerRoute.h"

#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    if (id == nullptr) id = "";
    const LowerTable& table = RootLowerTable();
    // The fast path knows the rules of the Turkic and Lithuanian locales; a locale with other
    // rules of its own goes to ICU whole.
    const LocaleRules rules = LocaleLowerRules(id);
    if (rules == LocaleRules::kOwn) return LowerWithCaseMap(text, id);
    if (!table.ok()) return LowerWithIcu(text, id);

    const std::size_t n = text.size();
    std::string out;
    LowerProgress p;
    LowerStop status = LowerStop::kDone;
    // Most text keeps its length; grow only when a mapping makes it longer.
    std::size_t cap = n + 8;
    for (;;) {
        out.resize_and_overwrite(cap, [&](char* dst, std::size_t count) {
            status = LowerFastPath(kernel, table, rules, id, text, dst, count, p);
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
