// textkit/codec/Base64Stream.h: the Base64 text codec of Base64.h over a text that arrives in
// pieces (a file read block by block, a socket), in memory bounded by the piece size.
//
// For every split of an input into pieces, the concatenation of what Update and Finish append
// is byte for byte what one Base64().Encode / Base64().Decode call over the whole input gives
// (with the same `lineBreaks`): line wrapping, the tolerant decoding rules and the groups and
// lines that straddle two pieces included. The one difference: the stream has no status, and
// an empty input gives an empty output.
//
// Threads: an object carries the state of one stream; use it from one thread at a time.
// Different objects are independent.
//
// Example:
//     textkit::Base64StreamEncoder enc(true);  // 76-character lines
//     std::string text;
//     while (ReadBlock(&block)) enc.Update(block.data(), block.size(), &text);
//     enc.Finish(&text);  // text == the result of Base64().Encode(whole, text, true)
#ifndef TEXTKIT_CODEC_BASE64STREAM_H
#define TEXTKIT_CODEC_BASE64STREAM_H

#include <cstddef>
#include <string>

#include "textkit/core/Export.h"

namespace textkit {

// Bytes in, Base64 text out.
class TEXTKIT_EXPORT Base64StreamEncoder {
  public:
    // With `lineBreaks` the text is cut into 76-character lines separated by a line feed,
    // none after the last line (as Base64::Encode).
    explicit Base64StreamEncoder(bool lineBreaks);

    // Appends to *out the text of data[0, size) that can be written yet: up to two bytes of an
    // incomplete group, and the line feed that follows a full line, wait for more input or for
    // Finish. `data` may be null when `size` is 0 and may point into *out.
    // REQUIRES: out != nullptr
    void Update(const char* data, std::size_t size, std::string* out);

    // Appends the rest (the last, padded group) to *out and makes the object ready for a new
    // stream. REQUIRES: out != nullptr
    void Finish(std::string* out);

  private:
    bool lineBreaks_;
    unsigned char held_[2] = {};  // bytes of the incomplete group
    unsigned heldCount_ = 0;
    std::size_t column_ = 0;  // characters on the current line
};

// Base64 text in, bytes out, by the tolerant rules of Base64::Decode.
class TEXTKIT_EXPORT Base64StreamDecoder {
  public:
    // With `lineBreaks` the line feeds after 76-character lines are removed first (as
    // Base64::Decode).
    explicit Base64StreamDecoder(bool lineBreaks);

    // Appends to *out the bytes of the text so far; up to three characters of an incomplete
    // group wait for more input. Never fails. `data` may be null when `size` is 0 and may
    // point into *out. REQUIRES: out != nullptr
    void Update(const char* data, std::size_t size, std::string* out);

    // Ends the text: one to three characters left over are ignored, as by Base64::Decode, so
    // nothing is appended. Makes the object ready for a new stream. REQUIRES: out != nullptr
    void Finish(std::string* out);

  private:
    bool lineBreaks_;
    bool extracting_ = true;       // still removing the line feeds after 76-character lines
    std::size_t column_ = 0;       // characters on the current line while extracting
    unsigned char group_[4] = {};  // characters of the incomplete group
    unsigned pending_ = 0;
};

}  // namespace textkit

#endif  // TEXTKIT_CODEC_BASE64STREAM_H
