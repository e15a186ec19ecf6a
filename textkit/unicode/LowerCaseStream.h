// textkit/unicode/LowerCaseStream.h: the Unicode lower-casing of StringUtils::u_tolower over a
// text that arrives in pieces (a file read block by block, a pipe), in bounded memory.
//
// For well-formed UTF-8, and for every split of it into pieces, the concatenation of what
// Update and Finish append is byte for byte StringUtils::u_tolower(whole, localeId): final
// sigma, the Turkic and Lithuanian rules, mappings that change the length and code points
// split between two pieces included. Update writes out the lower-case form of all the text so
// far except where a letter's mapping waits for text not yet seen: a capital sigma followed
// only by case-ignorable code points (apostrophes, full stops, combining marks), and under the
// Turkic rules an "I", under the Lithuanian ones an "I", "J" or "I" with ogonek, followed only
// by marks of a combining class other than 0 and 230. That letter and what follows it wait in
// the object, so memory is bounded by the piece size plus the longest such stretch in the
// text, and the time is linear in the text's length for every split into pieces.
//
// Text that is not well-formed UTF-8: u_tolower hands such a text back unchanged, which a
// stream that has already written part of its output cannot do. The stream instead reports
// it, and its output is still the same for every split into pieces:
//   - Update returns false from the piece that holds the first ill-formed byte on (for a
//     sequence cut short by the end of the text, Finish returns false), and ok() turns false;
//     faultOffset() is the offset, in the whole text, of the first byte of the first
//     ill-formed sequence.
//   - The text before the fault is written lower-cased as far as its form is decided without
//     what follows the fault (all of it but a waiting letter and what follows it, see above);
//     from there on, every byte is copied unchanged, the fault and everything after it
//     included.
// A caller that must behave exactly as u_tolower (input back unchanged) and can keep the whole
// input falls back to it when ok() is false; one that cannot reports the fault.
//
// A caller that reports the fault can instead have the text end there (OnFault::kEndText):
// the output is then exactly u_tolower of the text before the fault, as if the text ended
// there (a waiting letter decided as at the end of a text), and nothing of the fault or of
// what follows it is written. Update and Finish return false and faultOffset() tells the
// offset as above; no copy of the stream or of its input is needed for that. The output is
// again the same for every split into pieces.
//
// The locale is fixed when the object is made: a null `localeId` takes ICU's default locale
// at that time (u_tolower reads it at each call).
//
// Threads: an object carries the state of one stream; use it from one thread at a time.
// Different objects are independent.
//
// Example:
//     textkit::LowerCaseStream lower("tr");
//     std::string text;
//     while (ReadBlock(&block)) lower.Update(block, &text);  // write text out and clear it
//     if (!lower.Finish(&text)) ReportBadUtf8(lower.faultOffset());
#ifndef TEXTKIT_UNICODE_LOWERCASESTREAM_H
#define TEXTKIT_UNICODE_LOWERCASESTREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textkit/core/Export.h"

namespace textkit {

// Only the public members are exported: the private ones may change within a version.
class LowerCaseStream {
  public:
    // Lower-cases by the rules of the ICU locale `localeId` ("tr", "lt", "en_US", "" or "root"
    // for the root locale; null: ICU's default locale now).
    TEXTKIT_EXPORT explicit LowerCaseStream(const char* localeId = nullptr);

    // What is written from the first ill-formed sequence on.
    enum class OnFault {
        kCopyRest,  // the text before it as far as decided, then every byte unchanged
        kEndText,   // the text before it, ended there; nothing of the fault or after it
    };
    LowerCaseStream(const char* localeId, OnFault onFault) : LowerCaseStream(localeId) {
        endAtFault_ = onFault == OnFault::kEndText;
    }

    // Appends to *out the lower-case form of the text so far that can be decided yet. False
    // when the text so far is not the start of a well-formed UTF-8 text (then and on every
    // later call). `piece` may view *out's own characters only if it does not view the part
    // that is appended to. REQUIRES: out != nullptr
    TEXTKIT_EXPORT bool Update(std::string_view piece, std::string* out);
    bool Update(const char* data, std::size_t size, std::string* out) {
        return Update(std::string_view(data, size), out);
    }

    // Ends the text: appends the rest to *out. False when the whole text is not well-formed
    // UTF-8 (a sequence cut short at its end included). Makes the object ready for a new text
    // with the same locale; ok() and faultOffset() keep telling about the text just ended
    // until the next Update. REQUIRES: out != nullptr
    TEXTKIT_EXPORT bool Finish(std::string* out);

    // False once the text is known not to be well-formed UTF-8.
    bool ok() const { return !failed_; }
    // The offset in the whole text of the first ill-formed sequence; 0 while ok().
    std::uint64_t faultOffset() const { return fault_; }

  private:
    void StartIfFinished();
    bool Process(std::string_view text, std::string* out);
    std::size_t DecidedEnd(std::string_view text, std::size_t end) const;
    bool Emit(std::string_view text, std::size_t cut, std::size_t end, std::string* out,
              std::string* owner);
    void Fail(std::string_view text, std::size_t at, std::string* out);

    std::string locale_;
    std::string pending_;    // text not written yet, from a place where it may be cut
    std::size_t valid_ = 0;  // pending_[0, valid_) is whole, well-formed code points
    std::size_t solid_ = static_cast<std::size_t>(-1);    // last code point in it that is not
                                                          // case-ignorable (-1: none)
    std::size_t starter_ = static_cast<std::size_t>(-1);  // last one of combining class 0 or
                                                          // 230 (-1: none)
    std::uint64_t written_ = 0;                           // bytes of the text before pending_
    char16_t before_ = u' ';  // stand-in letter for the text before pending_
    std::uint8_t rules_ = 0;  // internal::LocaleRules of the locale
    bool failed_ = false;
    bool finished_ = false;
    bool endAtFault_ = false;  // OnFault::kEndText
    std::uint64_t fault_ = 0;
};

}  // namespace textkit

#endif  // TEXTKIT_UNICODE_LOWERCASESTREAM_H
