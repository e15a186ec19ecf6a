// textkit/unicode/internal/LowerContext.h: the code points whose lower-case form depends on
// their neighbours (capital sigma, and whatever else ICU's data marks so), mapped with the
// context ICU looks at.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERCONTEXT_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERCONTEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

// A run of code points that need context, and its lower-case form.
struct LowerRun {
    std::size_t end = 0;  // where the run ends in the text
    std::string mapped;   // its lower-case form
};

// Maps the code point at text[at] (`len` bytes), whose table entry says it needs context,
// together with the code points that need context and follow within its reach. Capital sigma
// with a cased or uncased code point on each side (case-ignorable ones skipped) is decided
// from the table; anything else by ICU on the smallest window that holds all the context it
// looks at. A letter that `rules` concern (LocaleSpecial) is mapped with the combining marks
// after it that its rule looks at. Returns kDone with *run set, kInvalid for ill-formed text
// in the window, or kIcu when the window would be too long (the caller then hands the whole
// text to ICU).
// REQUIRES: text[0, at) is well-formed; localeId != nullptr; `rules` are localeId's.
LowerStop MapWithContext(const LowerTable& table, LocaleRules rules, const char* localeId,
                         std::string_view text, std::size_t at, std::size_t len, LowerRun* run);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERCONTEXT_H
