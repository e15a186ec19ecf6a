// Streaming over the text operations of <textkit/strings/StringUtils.h> and over
// textkit::LowerCaseStream: each class takes the input in blocks of any size, in one pass,
// and gives the same output for every cutting into blocks, in memory bounded by the block size
// and the limits below (for the key-value pairs, also by the pairs kept). Where the whole-text
// call needs to see the end of its input before it can write anything (an ill-formed UTF-8
// text comes back unchanged, an odd number of hexadecimal digits moves every pairing), the
// class reports a fault with its offset instead, as the codec commands do.
#ifndef TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H
#define TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <textkit/unicode/LowerCaseStream.h>

namespace textkit::tool {

// A rejected input, reported as "WHAT at offset OFFSET[: REASON]": OFFSET counts the bytes of
// the whole input before the byte at fault.
struct TextFault {
    std::string what;
    std::uint64_t offset = 0;
    std::string reason;  // may be empty

    std::string Describe() const;
};

// "0x" hexadecimal text to bytes (StringUtils::fromHexString), in one pass. The prefix is
// "0x" or "0X"; then digits of either case and white space (space, tab, CR, LF), and the
// digits pair up from the first. A text of at most kHeldDigits digits is kept until its end,
// so that an odd number of digits reads as fromHexString reads it, as if a "0" came first; a
// longer text's bytes are written as they come, and an odd number of digits is a fault at its
// last digit. At a fault, the bytes of the digit pairs before it are written.
class HexTextDecoder {
  public:
    static constexpr std::uint64_t kHeldDigits = std::uint64_t{1} << 20;

    // `heldDigits` stands in for kHeldDigits in tests.
    explicit HexTextDecoder(std::uint64_t heldDigits = kHeldDigits) : heldDigits_(heldDigits) {}

    // Appends the bytes decided so far to *out. False from the first fault on.
    bool Update(const char* data, std::size_t size, std::string* out);
    // Appends the rest. False when the text is rejected.
    bool Finish(std::string* out);
    const TextFault& fault() const { return fault_; }

  private:
    bool Fail(std::uint64_t offset, const std::string& reason, std::string* out);

    std::uint64_t heldDigits_;
    std::string prefix_;  // the first two bytes, until both are seen
    bool prefixOk_ = false;
    bool failed_ = false;
    std::uint64_t seen_ = 0;    // bytes of input so far
    std::uint64_t digits_ = 0;  // digits so far
    char lone_ = 0;             // the last digit, while it waits for its pair (0: none)
    std::uint64_t loneOffset_ = 0;
    bool holding_ = true;  // no more than kHeldDigits digits yet: the bytes wait in held_
    std::string held_;
    std::string scratch_;
    TextFault fault_;
};

// The pieces of StringUtils::split over the input without the line feed that ends it, one a
// line, each written as soon as it is found. With `trim`, white space after a piece's last
// other byte waits until a later byte shows whether it is trailing; it is kept as runs of one
// character, and a stretch of white space inside a piece that changes character more than
// kMaxRuns times is a fault where the change too many is. When `drain` is given, it is called
// to write out and clear *out whenever held white space written at once would make *out grow
// past a few hundred KiB.
class PieceWriter {
  public:
    static constexpr std::size_t kMaxRuns = std::size_t{1} << 20;

    // `maxRuns` stands in for kMaxRuns in tests.
    PieceWriter(char delimiter, bool trim, std::function<void(std::string*)> drain = {},
                std::size_t maxRuns = kMaxRuns)
        : delimiter_(delimiter), trim_(trim), drain_(std::move(drain)), maxRuns_(maxRuns) {}
    // False from the first fault on.
    bool Update(const char* data, std::size_t size, std::string* out);
    void Finish(std::string* out);
    const TextFault& fault() const { return fault_; }

  private:
    bool Take(const char* data, std::size_t size, std::uint64_t offset, std::string* out);
    bool Append(const char* data, std::size_t size, std::uint64_t offset, std::string* out);
    bool Hold(char c, std::uint64_t offset);
    void WriteHeld(std::string* out);
    void EndPiece(std::string* out);

    char delimiter_;
    bool trim_;
    std::function<void(std::string*)> drain_;
    std::size_t maxRuns_;
    bool heldLineFeed_ = false;  // the input so far ends with a line feed, which may end it
    bool started_ = false;       // the piece has a byte that is not white space
    std::vector<std::pair<char, std::uint64_t>> heldSpace_;  // white space after the piece's
                                                             // last other byte, as runs (trim)
    std::uint64_t seen_ = 0;  // bytes of input before the block being taken
    bool failed_ = false;
    TextFault fault_;
};

// The pairs of StringUtils::splitToKeyValueMap over the whole input; each piece between two
// pair delimiters is handed over on its own as soon as it is complete. A piece longer than
// kMaxPiece bytes is a fault at its first byte.
class PairCollector {
  public:
    static constexpr std::size_t kMaxPiece = std::size_t{1} << 20;

    // `maxPiece` stands in for kMaxPiece in tests.
    PairCollector(char pairDelimiter, char keyDelimiter, std::size_t maxPiece = kMaxPiece)
        : pairDelimiter_(pairDelimiter), keyDelimiter_(keyDelimiter), maxPiece_(maxPiece) {}
    // False from the first fault on.
    bool Update(const char* data, std::size_t size);
    // The pairs. REQUIRES: no Update returned false.
    const std::map<std::string, std::string>& Finish();
    const TextFault& fault() const { return fault_; }

  private:
    void AddPiece();

    char pairDelimiter_;
    char keyDelimiter_;
    std::size_t maxPiece_;
    std::string piece_;
    std::uint64_t pieceStart_ = 0;  // the offset of piece_'s first byte
    std::uint64_t seen_ = 0;
    bool failed_ = false;
    std::map<std::string, std::string> pairs_;
    std::map<std::string, std::string> one_;
    TextFault fault_;
};

// Lower-casing through LowerCaseStream, in one pass: well-formed UTF-8 gives exactly
// StringUtils::u_tolower of the whole text. At the first ill-formed sequence (a sequence cut
// short by the end of the text included) it gives the lower-case form of the text before that
// sequence, as if the text ended there (the stream's OnFault::kEndText), and a fault at the
// sequence's first byte. Its memory is what the stream holds: little, except where the stream
// has to hold a long run of text whose mapping waits for what follows it (a capital sigma
// followed by a long run of combining marks).
class Utf8Lowerer {
  public:
    explicit Utf8Lowerer(const char* localeId)
        : stream_(localeId, LowerCaseStream::OnFault::kEndText) {}
    // Appends the lower-case form decided so far to *out. False from the first fault on.
    bool Update(const char* data, std::size_t size, std::string* out);
    bool Finish(std::string* out);
    const TextFault& fault() const { return fault_; }

  private:
    bool Fail();

    LowerCaseStream stream_;
    bool failed_ = false;
    TextFault fault_;
};

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H
