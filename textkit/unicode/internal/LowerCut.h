// textkit/unicode/internal/LowerCut.h: where a long text may be cut into pieces that ICU
// lower-cases one at a time, each exactly as it would be mapped in place.
//
// ICU counts in int32_t, so a text of hundreds of megabytes goes to ICU in pieces. Lower-casing
// looks across code points in two ways (the conditions of Unicode's SpecialCasing):
//   - Final_Sigma: a capital sigma looks backwards and forwards over case-ignorable code points
//     for a cased letter. A cut anywhere keeps this right when each piece is mapped between two
//     stand-in letters (LowerCutContext): one before it that is cased exactly when the last code
//     point before the piece that is not case-ignorable is cased, and one after it for the first
//     such code point after the piece.
//   - After_I, Before_Dot, After_Soft_Dotted, More_Above (the Turkic and Lithuanian rules) look
//     over combining marks and stop at the first code point of combining class 0, so they never
//     reach across a cut in front of such a code point (IsLowerCut).
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textkit/unicode/internal/LowerIcu.h"

namespace textkit::internal {

// True when text may be cut in front of the code point `next` under a locale with `rules`:
// under the root locale's rules any code point boundary will do (only final sigma looks
// across code points, and the stand-in letters carry it); under the others, `next` must have
// combining class 0.
bool IsLowerCut(std::uint32_t next, LocaleRules rules);

// The largest code point boundary `cut` in (from, limit] where IsLowerCut holds; failing that,
// the smallest one in (limit, hard_limit]; failing that, 0 (no cut: the run of combining
// marks from `from` on is longer than hard_limit - from bytes).
// REQUIRES: `text` is well-formed UTF-8, `from` is a code point boundary and
// from < limit <= hard_limit < text.size().
std::size_t FindLowerCut(std::string_view text, std::size_t from, std::size_t limit,
                         std::size_t hard_limit, LocaleRules rules);

// The stand-in letters to map a piece text[begin, end) between: 'a' (cased) or ' ' (neither
// cased nor case-ignorable), for the last code point before `begin` and the first one from
// `end` on that are not case-ignorable (' ' when there is none). ICU maps neither stand-in in
// any locale, and neither changes what the rules that stop at combining class 0 see.
struct LowerCutContext {
    char16_t before;
    char16_t after;
};
// REQUIRES: `text` is well-formed UTF-8; `begin` <= `end` are code point boundaries.
LowerCutContext ContextAroundPiece(std::string_view text, std::size_t begin, std::size_t end);

// The stand-in letter for the code point `cp`: 'a' when it is cased, ' ' otherwise.
char16_t LowerStandIn(std::uint32_t cp);

// Unicode's Case_Ignorable property (which final sigma looks past).
bool IsCaseIgnorable(std::uint32_t cp);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H
