// textkit/codec/internal/Base64Text.h: the tolerant Base64 text codec on top of the radix
// kernels' Base64 loops, shared by Base64 (whole strings) and the streaming classes (any split
// of a text).
//
// Every function takes the kernel row explicitly: the public calls pass ActiveRadixKernel(),
// tests pass each supported row of kRadixKernels in turn.
#ifndef TEXTKIT_CODEC_INTERNAL_BASE64TEXT_H
#define TEXTKIT_CODEC_INTERNAL_BASE64TEXT_H

#include <cstddef>
#include <string>

#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::internal {

constexpr std::size_t kBase64LineChars = 76;  // characters of a full line
constexpr std::size_t kBase64LineBytes = 57;  // bytes that make a full line

// Length of the Base64 text of n bytes, with a line feed between 76-character lines when
// lineBreaks.
std::size_t Base64EncodedSize(std::size_t n, bool lineBreaks);

// Writes the text of the whole groups in[0, n) (n a multiple of 3) to out, continuing a line
// that holds `column` characters (0 to 76, a multiple of 4) and updating it. With lineBreaks a
// line feed goes before a character that would start a new line, never after the last one.
// Returns the characters written: n / 3 * 4 plus the line feeds.
std::size_t Base64EncodeGroups(const RadixKernel& kernel, const unsigned char* in, std::size_t n,
                               char* out, bool lineBreaks, std::size_t& column);

// Writes the padded group of the last r (1 or 2) bytes, after a line feed when the line is full.
// Returns the characters written.
std::size_t Base64EncodeLast(const unsigned char* in, std::size_t r, char* out, bool lineBreaks,
                             std::size_t& column);

// Where a tolerant decoding stands between two pieces of a text.
struct Base64DecodeState {
    bool lineBreaks = false;
    // With lineBreaks: line feeds that end a 76-character line are still being removed, and
    // the current line holds `column` characters. Cleared at the first line that is longer.
    bool extracting = true;
    std::size_t column = 0;
    // The characters of a group not yet complete (0 to 3); a group never starts with a line
    // end.
    unsigned char group[4] = {};
    unsigned pending = 0;
};

// At most this many bytes come out of the next n characters.
inline std::size_t Base64MaxDecoded(const Base64DecodeState& state, std::size_t n) {
    return (state.pending + n) / 4 * 3;
}

// Decodes in[0, n), the next piece of a text, into out (room for Base64MaxDecoded bytes) and
// returns the bytes written. A trailing partial group stays in `state`; at the end of the
// text it is dropped. `in` and `out` must not overlap.
std::size_t Base64DecodePiece(const RadixKernel& kernel, Base64DecodeState& state, const char* in,
                              std::size_t n, unsigned char* out);

// Base64::Encode and Base64::Decode on the given kernel, for distinct `in` and `out`.
int Base64EncodeWith(const RadixKernel& kernel, const std::string& in, std::string& out,
                     bool lineBreaks);
int Base64DecodeWith(const RadixKernel& kernel, const std::string& in, std::string& out,
                     bool lineBreaks);

}  // namespace textkit::internal

#endif  // TEXTKIT_CODEC_INTERNAL_BASE64TEXT_H
