/*
 * Chooses where a long text can be divided for separate lower-casing, and which letters stand in
 * for the text on either side of a piece. The cut search steps over UTF-8 boundaries and tests the
 * code point that would begin the next piece. The context scan walks outwards from a piece's two
 * ends. Both decode without validation, so ill-formed text could make them read out of bounds.
 */
#include "textkit/unicode/internal/LowerCut.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace textkit::internal {

namespace {

// The code point that starts at text[i]. REQUIRES: well-formed text, i < text.size().
UChar32 CodePointAt(std::string_view text, std::size_t i) {
    UChar32 c = 0;
    U8_NEXT_UNSAFE(text.data(), i, c);
    return c;
}

// The start of the code point that ends at text[end - 1]. REQUIRES: 0 < end.
std::size_t PreviousBoundary(std::string_view text, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

// The first code point boundary at or after i.
std::size_t NextBoundary(std::string_view text, std::size_t i) {
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

}  // namespace

char16_t LowerStandIn(std::uint32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED) ? u'a' : u' ';
}

bool IsCaseIgnorable(std::uint32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASE_IGNORABLE) != 0;
}

bool IsLowerCut(std::uint32_t next, LocaleRules rules) {
    return rules == LocaleRules::kRoot || u_getCombiningClass(static_cast<UChar32>(next)) == 0;
}

std::size_t FindLowerCut(std::string_view text, std::size_t from, std::size_t limit,
                         std::size_t hard_limit, LocaleRules rules) {
    // Passing limit + 1 makes limit itself a candidate, or the start of the code point that covers
    // it. With 'a', U+0307, 'b' (bytes 0, 1-2, 3), from 0 and limit 2, this tries 1; non-root
    // rules reject it, as U+0307 has a nonzero combining class, and the loop below returns 3 if
    // hard_limit allows.
    for (std::size_t cut = PreviousBoundary(text, limit + 1); cut > from;
         cut = PreviousBoundary(text, cut)) {
        if (IsLowerCut(static_cast<std::uint32_t>(CodePointAt(text, cut)), rules)) return cut;
    }
    for (std::size_t cut = NextBoundary(text, limit + 1); cut <= hard_limit;
         cut = NextBoundary(text, cut + 1)) {
        if (IsLowerCut(static_cast<std::uint32_t>(CodePointAt(text, cut)), rules)) return cut;
    }
    // Cannot be mistaken for a cut, since every cut returned above is greater than from.
    return 0;
}

LowerCutContext ContextAroundPiece(std::string_view text, std::size_t begin, std::size_t end) {
    LowerCutContext context{u' ', u' '};
    for (std::size_t i = begin; i > 0;) {
        i = PreviousBoundary(text, i);
        const auto c = static_cast<std::uint32_t>(CodePointAt(text, i));
        // Tested before casedness because some code points, such as U+0345, are both cased and
        // case-ignorable and must be skipped.
        if (!IsCaseIgnorable(c)) {
            context.before = LowerStandIn(c);
            break;
        }
    }
    for (std::size_t i = end; i < text.size();) {
        UChar32 c = 0;
        U8_NEXT_UNSAFE(text.data(), i, c);
        if (!IsCaseIgnorable(static_cast<std::uint32_t>(c))) {
            context.after = LowerStandIn(static_cast<std::uint32_t>(c));
            break;
        }
    }
    return context;
}

}  // namespace textkit::internal
