// Streaming over the strict block codecs of <textkit/codec/BlockCodec.h>: the text is handed
// over in blocks of any size, and the result is the same as one call over the whole text.
//
// Encoded text is one line, or lines of 76 characters with `wrap`, and ends with a line feed
// (empty input gives empty output). The decoder accepts exactly that: the strict text,
// optionally followed by one line feed, and with `wrap` also a line feed after every 76
// characters (a line feed anywhere else is a character outside the alphabet).
#ifndef TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H
#define TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <textkit/codec/BlockCodec.h>

namespace textkit::tool {

constexpr std::size_t kLineLength = 76;

class BlockStreamEncoder {
  public:
    BlockStreamEncoder(Encoding encoding, bool wrap);

    // Appends the text of data[0, size) that is complete so far to *out.
    void Update(const char* data, std::size_t size, std::string* out);

    // Appends the rest, padded, and the final line feed.
    void Finish(std::string* out);

  private:
    void Emit(const char* text, std::size_t size, std::string* out);
    void EncodeGroups(const char* data, std::size_t size, std::string* out);

    Encoding encoding_;
    bool wrap_;
    std::size_t groupBytes_;  // bytes encoded without padding
    std::string carry_;       // fewer than groupBytes_ bytes not yet encoded
    std::string encoded_;     // scratch
    std::size_t column_ = 0;
    bool wroteAny_ = false;
};

class BlockStreamDecoder {
  public:
    BlockStreamDecoder(Encoding encoding, bool wrap);

    // Appends the bytes of data[0, size) decoded so far to *out. Returns false when the text
    // is rejected; *out then ends with the bytes of every whole group before the fault, and
    // error() says where it is.
    bool Update(const char* data, std::size_t size, std::string* out);

    // Decodes the last group. Returns false, with error() set, when the text is rejected.
    bool Finish(std::string* out);

    // The first fault; `offset` counts bytes of the input, line feeds included.
    const DecodeResult& error() const { return error_; }

  private:
    void Unwrap(const char* data, std::size_t size);
    bool DecodeHeld(bool final, std::string* out);
    bool Reject(const DecodeResult& r, std::uint64_t textOffset);
    std::uint64_t InputOffset(std::uint64_t textOffset) const;

    Encoding encoding_;
    bool wrap_;
    std::size_t groupChars_;
    std::size_t groupBytes_;
    std::string held_;              // text not yet decoded: at least one character, the last
                                    // group, is always kept until Finish
    std::uint64_t heldOffset_ = 0;  // offset of held_[0] in the text without line breaks
    std::uint64_t column_ = 0;      // characters since the last removed line break
    std::uint64_t removed_ = 0;     // line breaks removed after 76-character lines
    bool pendingLineFeed_ = false;  // the input so far ends with a line feed
    std::string decoded_;           // scratch
    DecodeResult error_;
};

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H
