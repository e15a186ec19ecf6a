// Streaming over the text operations of <textkit/strings/StringUtils.h>: each class takes the
// input in blocks of any size and gives what one StringUtils call over the whole input gives,
// in memory bounded by the block size (or, for the key-value pairs, by the pairs kept).
#ifndef TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H
#define TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace textkit::tool {

// The first of two passes over "0x" hexadecimal text: whether it is hexadecimal text
// (StringUtils::isHexString) and how many digits it has.
class HexTextChecker {
  public:
    // Returns false at the first byte that shows the text is not hexadecimal text.
    bool Update(const char* data, std::size_t size);
    // Returns false when the whole text is not hexadecimal text.
    bool Finish();

    // What is wrong, for a rejected text: "it does not start with "0x"" or "bad character
    // after N digits".
    std::string Problem() const;
    std::uint64_t digits() const { return digits_; }

  private:
    std::string prefix_;  // the first two bytes, until both are seen
    bool prefixOk_ = false;
    bool bad_ = false;
    std::uint64_t digits_ = 0;
    std::string scratch_;
};

// The second pass: the bytes (StringUtils::fromHexString) of a text that the first pass
// accepted, whose digit count it found.
class HexTextDecoder {
  public:
    explicit HexTextDecoder(std::uint64_t digits);
    void Update(const char* data, std::size_t size, std::string* out);

  private:
    std::size_t prefixLeft_ = 2;
    std::string pending_;  // "0x", digits of whole bytes, and one that waits for its pair
};

// The pieces of StringUtils::split over the input without the line feed that ends it, one a
// line, each written as soon as it is found.
class PieceWriter {
  public:
    PieceWriter(char delimiter, bool trim) : delimiter_(delimiter), trim_(trim) {}
    void Update(const char* data, std::size_t size, std::string* out);
    void Finish(std::string* out);

  private:
    void Take(const char* data, std::size_t size, std::string* out);
    void Append(const char* data, std::size_t size, std::string* out);
    void EndPiece(std::string* out);

    char delimiter_;
    bool trim_;
    bool heldLineFeed_ = false;  // the input so far ends with a line feed, which may end it
    bool started_ = false;       // the piece has a byte that is not white space
    std::string heldSpace_;      // white space after the piece's last other byte (trim)
};

// The pairs of StringUtils::splitToKeyValueMap over the whole input; each piece between two
// pair delimiters is handed over on its own as soon as it is complete.
class PairCollector {
  public:
    PairCollector(char pairDelimiter, char keyDelimiter)
        : pairDelimiter_(pairDelimiter), keyDelimiter_(keyDelimiter) {}
    void Update(const char* data, std::size_t size);
    const std::map<std::string, std::string>& Finish();

  private:
    void AddPiece();

    char pairDelimiter_;
    char keyDelimiter_;
    std::string piece_;
    std::map<std::string, std::string> pairs_;
    std::map<std::string, std::string> one_;
};

// The first of two passes over text to lower-case: whether it is well-formed UTF-8, which
// StringUtils::u_tolower needs of the whole text to map any of it (the second pass is
// textkit::LowerCaseStream).
class Utf8Checker {
  public:
    void Update(const char* data, std::size_t size);
    bool Finish() const { return ok_ && need_ == 0; }

  private:
    bool ok_ = true;
    unsigned need_ = 0;         // continuation bytes still expected
    unsigned char low_ = 0x80;  // the range the next continuation byte must be in
    unsigned char high_ = 0xBF;
};

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_TEXTSTREAM_H
