// Streaming over the block codecs of <textkit/codec/BlockCodec.h>: the text is handed over in
// blocks of any size, and the result is the same as one pass over the whole text.
//
// Encoded text is cut into lines of `width` characters (0: one line), each line ended by a
// line feed; with width 0 there is no line feed at all, and empty input gives empty output.
//
// Two decoders read it back:
//  - BlockStreamDecoder accepts exactly what the encoder writes for one width: lines of
//    `width` characters, a last line of 1 to `width`, one line feed between lines and at most
//    one after the last (width 0: one line, optionally ended by one line feed).
//  - FreeformStreamDecoder accepts line feeds anywhere, texts written one after the other
//    (a padded group may be followed by more groups), a last group without its padding, and
//    a last character with unused bits set (read as if they were zero); with `ignoreGarbage`
//    it also skips every byte outside the alphabet and "=".
// Where an encoding takes whole groups only (Z85), both reject a short last group.
// Both reject everything else with the offset, in the input, of the first character after
// which the input can no longer be the start of an accepted text, and both write the bytes of
// the whole groups before the fault first.
#ifndef TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H
#define TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <textkit/codec/BlockCodec.h>

namespace textkit::tool {

// Characters per group and the bytes a whole, unpadded group stands for (DescribeEncoding's).
// The decoders below need groups: Base58 has none, and is not for them.
std::size_t GroupChars(Encoding encoding);
std::size_t GroupBytes(Encoding encoding);

// Whether c is a character of the encoding's alphabet (either case where it is caseless).
bool InAlphabet(Encoding encoding, unsigned char c);

// Where an encoding takes whole groups only (DescribeEncoding's wholeGroups: Z85), the encoder
// takes its input in units of this many bytes, as the usual basenc does: an input whose
// length is not a multiple of the group leaves its last unit unwritten and fails.
constexpr std::size_t kWholeGroupUnit = 30720;

class BlockStreamEncoder {
  public:
    BlockStreamEncoder(Encoding encoding, std::size_t width);

    // Appends the text of data[0, size) that is complete so far to *out.
    void Update(const char* data, std::size_t size, std::string* out);

    // Appends the rest, padded, and the final line feed. Returns false, appending nothing,
    // when the encoding takes whole groups only and the input is not a whole number of them.
    bool Finish(std::string* out);

  private:
    void Emit(const char* text, std::size_t size, std::string* out);
    void EncodeGroups(const char* data, std::size_t size, std::string* out);

    Encoding encoding_;
    std::size_t width_;
    std::size_t groupBytes_;
    std::string carry_;       // fewer than groupBytes_ bytes not yet encoded
    std::string encoded_;     // scratch
    std::size_t column_ = 0;  // characters on the current line
    bool wroteAny_ = false;
};

// The result of a rejected text, as the decoders report it: the status, and the offset in the
// input (line feeds and skipped bytes included).
struct StreamFault {
    DecodeStatus status = DecodeStatus::Ok;
    std::uint64_t offset = 0;
    std::string reason;  // what is wrong, in a few words
};

class BlockStreamDecoder {
  public:
    BlockStreamDecoder(Encoding encoding, std::size_t width);

    // Appends the bytes of data[0, size) decoded so far to *out. Returns false when the text
    // is rejected; *out then ends with the bytes of every whole group before the fault, and
    // error() says where it is.
    bool Update(const char* data, std::size_t size, std::string* out);

    // Decodes the last group. Returns false, with error() set, when the text is rejected.
    bool Finish(std::string* out);

    const StreamFault& error() const { return error_; }

  private:
    void Unwrap(const char* data, std::size_t size);
    bool DecodeHeld(bool final, std::string* out);
    bool RejectAtLayoutFault(std::string* out);
    bool Reject(DecodeStatus status, std::uint64_t textOffset);
    std::uint64_t InputOffset(std::uint64_t textOffset) const;

    Encoding encoding_;
    std::size_t width_;
    std::size_t groupChars_;
    std::size_t groupBytes_;
    bool padded_;                    // "=" is padding, not a character of the alphabet
    std::string held_;               // text not yet decoded: the last group is always kept
                                     // until Finish
    std::uint64_t heldOffset_ = 0;   // offset of held_[0] in the text without line breaks
    std::uint64_t inputOffset_ = 0;  // bytes of input seen
    std::uint64_t column_ = 0;       // characters since the last line break
    std::uint64_t removed_ = 0;      // line breaks removed after full lines
    bool endedLine_ = false;         // a line feed that only the end of the input may follow
    bool layoutFault_ = false;       // a line feed or character where the layout allows none
    std::uint64_t layoutFaultOffset_ = 0;
    std::string layoutFaultReason_;
    std::string decoded_;  // scratch
    StreamFault error_;
};

class FreeformStreamDecoder {
  public:
    FreeformStreamDecoder(Encoding encoding, bool ignoreGarbage);

    bool Update(const char* data, std::size_t size, std::string* out);
    bool Finish(std::string* out);
    const StreamFault& error() const { return error_; }

  private:
    bool Keep(unsigned char c) const { return keep_[c]; }
    std::size_t Filter(const char* data, std::size_t size);
    bool DecodeGroups(std::size_t size, bool final, std::string* out);
    std::uint64_t InputOffset(std::size_t textOffset) const;
    // Clears the unused bits of *c, the last of `dataChars` data characters of a group; false
    // when there are none to clear.
    bool ClearPadBits(char* c, std::size_t dataChars) const;

    Encoding encoding_;
    bool ignoreGarbage_;
    std::size_t groupChars_;
    std::array<bool, 256> keep_{};  // bytes that are text, not skipped
    std::string text_;              // held characters, then the kept bytes of the block; only
                                    // its first textSize_ bytes are meaningful
    std::size_t textSize_ = 0;
    std::size_t heldCount_ = 0;                   // characters carried over at the start of text_
    std::array<std::uint64_t, 8> heldOffsets_{};  // their offsets in the input
    const char* block_ = nullptr;                 // the block being decoded
    std::size_t blockSize_ = 0;
    std::uint64_t blockOffset_ = 0;  // offset of block_[0] in the input
    std::string decoded_;            // scratch
    StreamFault error_;
};

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_BLOCKSTREAM_H
