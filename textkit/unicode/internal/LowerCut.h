// textkit/unicode/internal/LowerCut.h: cutting a text into pieces that ICU lower-cases one at
// a time, each exactly as it would be mapped in place.
//
// ICU counts in int32_t, so a text of hundreds of megabytes goes to ICU in pieces, and a stream
// (LowerCaseStream) maps its text as it arrives. Lower-casing looks across code points in these
// ways only (the conditions of Unicode's SpecialCasing, as ICU applies them):
//   - Final_Sigma, in every locale: a capital sigma looks backwards and forwards over
//     case-ignorable code points for a cased letter.
//   - Turkic (tr, az): "I" looks forwards, and a combining dot above (U+0307) backwards, over
//     code points of combining class other than 0 and 230 for the other one (Not_Before_Dot,
//     After_I).
//   - Lithuanian (lt): "I", "J" and "I" with ogonek look forwards over code points of
//     combining class other than 0 and 230 for one of class 230 (More_Above).
// So what a piece's mapping needs to know of the text on each side of a cut is a few answers
// (LowerCutSides), whatever the length of the runs those walks cross. Each piece is mapped
// between short frames of stand-in text that give every walk the same answer as the text in
// place (LowerFrame), and the frames' own lower-case forms, which are known, are dropped.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textkit/unicode/internal/LowerIcu.h"

namespace textkit::internal {

// Unicode's Case_Ignorable property (which final sigma looks past).
bool IsCaseIgnorable(std::uint32_t cp);

// The stand-in letter for the code point `cp`: 'a' when it is cased, ' ' otherwise. ICU maps
// neither in any locale; neither is case-ignorable and both have combining class 0.
char16_t LowerStandIn(std::uint32_t cp);

// True when `cp` ends the walks of the Turkic and Lithuanian rules: combining class 0 or 230.
bool EndsMarkWalk(std::uint32_t cp);

// What the rules see across a cut at a code point boundary of a text.
struct LowerCutSides {
    // LowerStandIn of the last code point before the cut that is not case-ignorable (' ':
    // none), and of the first one from the cut on (' ': none).
    char16_t sigma_before = u' ';
    char16_t sigma_after = u' ';
    // The last code point before the cut for which EndsMarkWalk holds is "I" (U+0049).
    bool i_before = false;
    // The first code point from the cut on for which EndsMarkWalk holds (0: none).
    std::uint32_t mark_after = 0;
};

// The sides of cuts made left to right in one well-formed UTF-8 text. Each walk backwards stops
// at the previous cut and each walk forwards is reused while the next cut lies inside it, so
// that all the cuts of a text together cost time linear in its length.
class LowerCutFinder {
  public:
    explicit LowerCutFinder(std::string_view text) : text_(text) {}

    // REQUIRES: `cut` is a code point boundary, not below the cut asked for before.
    LowerCutSides At(std::size_t cut);

  private:
    std::string_view text_;
    std::size_t last_ = 0;  // the cut asked for before, and its sides
    LowerCutSides sides_;
    std::size_t sigma_decided_ = 0;  // where the forward walks ended (once walked_)
    std::size_t mark_decided_ = 0;
    bool walked_ = false;
};

// The UTF-16 frames to map a piece between, for a piece that starts at a cut with sides
// `begin` and ends at one with sides `end`, under `rules` (kRoot, kTurkic or kLithuanian).
struct LowerFrame {
    std::u16string before, after;

    LowerFrame(const LowerCutSides& begin, const LowerCutSides& end, LocaleRules rules);

    // The piece's own part of ICU's lower-case form of before + piece + after: [*from, *to).
    // False when the frames did not map as they must (ICU failed).
    bool Strip(std::u16string_view lower, std::size_t* from, std::size_t* to) const;

  private:
    std::u16string after_lower_;  // what `after` maps to
};

// Work counter for tests: code points looked at by the walks of LowerCutFinder and of
// LowerCaseStream, since the process started. Tests read it to check that the work is linear.
std::uint64_t LowerCutWork();
void AddLowerCutWork(std::uint64_t code_points);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERCUT_H
