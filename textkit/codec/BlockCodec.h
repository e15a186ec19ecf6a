// textkit/codec/BlockCodec.h: strict block codecs over raw memory buffers.
//
// The encodings of RFC 4648: Base16 (section 8), Base32 (section 6), Base32hex (section 7),
// Base64 (section 4) and Base64url (section 5); and beside them Base2 (a bit string, either bit
// first), Z85 (ZeroMQ RFC 32) and Base58 (the Bitcoin alphabet). These are the strict complement of
// the tolerant `Base64` text codec: a decoder here accepts exactly the texts its encoder can
// produce under the chosen padding rule and rejects everything else, saying what is wrong and
// where. Line breaks, white space and any other character outside the alphabet are errors.
//
// Every function is stateless and may be called from any thread at the same time, as long as
// the calls do not write to the same output buffer.
//
// Example:
//     using textkit::Encoding;
//     std::string text = textkit::EncodeToString(Encoding::Base32, "foo");  // "MZXW6==="
//     std::string bytes;
//     textkit::DecodeResult r = textkit::DecodeToString(Encoding::Base64, "Zm9v!", &bytes);
//     // !r: r.status == DecodeStatus::BadCharacter, r.offset == 4, bytes is empty
//
// Raw-buffer calls: size the output with EncodedLength / DecodedLength (or MaxDecodedLength),
// then call Encode / Decode. Neither ever writes past the size those functions give.
#ifndef TEXTKIT_CODEC_BLOCKCODEC_H
#define TEXTKIT_CODEC_BLOCKCODEC_H

#include <cstddef>
#include <string>
#include <string_view>

#include "textkit/core/Export.h"

namespace textkit {

// The encodings. REQUIRES: every `Encoding` argument is one of these values; any other value
// behaves as an empty alphabet (lengths 0, nothing encoded, every non-empty text rejected with
// BadCharacter at offset 0), never as undefined behaviour. DescribeEncoding says the same
// as these comments, as data.
enum class Encoding {
    Base16,     // "0"-"9", "A"-"F"; two characters per byte, no padding. Decoding also
                // accepts "a"-"f" (so a valid text re-encodes to itself in upper case).
    Base32,     // "A"-"Z", "2"-"7"; eight characters per five bytes, "=" padding.
    Base32Hex,  // "0"-"9", "A"-"V"; eight characters per five bytes, "=" padding.
    Base64,     // "A"-"Z", "a"-"z", "0"-"9", "+", "/"; four characters per three bytes, "=".
    Base64Url,  // As Base64 with "-" and "_" in place of "+" and "/".
    Base2Msbf,  // "0" and "1"; eight characters per byte, its most significant bit first.
    Base2Lsbf,  // As Base2Msbf with the least significant bit first.
    Z85,        // ZeroMQ RFC 32: five characters of 85 per four bytes, read as a big-endian
                // number, no padding. RFC 32 wants a whole number of groups; here a short last
                // group of k bytes (1 to 3) is written as the first k + 1 of the five
                // characters of its bytes followed by zero bytes, and read back by filling it
                // up with the character of value 84 ("#"), as Ascii85 does: the text of a
                // length that is a multiple of 4 is exactly RFC 32's. A group whose value is
                // above 2^32 - 1 is rejected (ValueTooLarge).
    Base58,     // The Bitcoin alphabet (no "0", "O", "I", "l"): the bytes are one big-endian
                // number in base 58, and each leading zero byte is a leading "1". No groups:
                // every character depends on every byte, the lengths are upper bounds, and
                // time grows with the square of the length (see Base58 below).
};

// What a decoder demands of the "=" padding at the end of a text. Only the encodings with
// "=" padding (DescribeEncoding's `padded`: Base32, Base32hex, Base64, Base64url) have
// padding to demand; for the others every rule means the same: no "=" anywhere, and a short
// last group, where the encoding has one (Z85), is accepted as the encoder writes it.
enum class Padding {
    Required,   // A short last group is padded with "=".
    Forbidden,  // No "=" at all; a short last group simply ends the text.
    Optional,   // Either of the above, but padding, if present, is complete.
};

// Why a text was rejected.
enum class DecodeStatus {
    Ok,              // The text is valid.
    BadCharacter,    // A character outside the alphabet that is not the padding "=" (Base16
                     // has no padding, so there "=" is a bad character too).
    BadLength,       // The text ends where no group can end, padded or not.
    BadPadding,      // "=" missing, misplaced, incomplete, forbidden or followed by more text.
    NonZeroPadBits,  // The last character of a short group carries bits that the encoder
                     // always leaves zero, so the text is not what the encoder writes (Z85:
                     // a short last group that is not what the encoder writes for any bytes).
    ValueTooLarge,   // Z85: a group whose value is above 2^32 - 1; the offset is that of the
                     // first character that makes every completion of the group too large.
};

// The outcome of Validate and Decode.
struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    // Ok: the text's length. Otherwise: the offset of the first character at fault, that is
    // the first one at which the text can no longer be read as the start of a valid text,
    // except for NonZeroPadBits, which points at the character carrying the stray bits. A text
    // that ends too early (missing padding, incomplete group) is at fault at offset == size.
    std::size_t offset = 0;
    // Ok: the number of bytes decoded. Otherwise: the number of bytes of the whole groups
    // before the faulty one, which Decode has written, correctly, to the start of `out`.
    std::size_t written = 0;

    explicit operator bool() const { return status == DecodeStatus::Ok; }
};

// One encoding as data, for programs that list, name or explain the encodings.
struct EncodingInfo {
    Encoding encoding;
    const char* name;      // EncodingName: "base64", "base2msbf", "z85", ...
    const char* title;     // as prose writes it: "Base64", "Base2 (most significant bit first)"
    const char* standard;  // where it is defined: "RFC 4648 section 4", "ZeroMQ RFC 32", ...
    const char* alphabet;  // the characters by value, value 0 first
    unsigned groupBytes;   // bytes per group, and the characters they make; 0 for Base58,
    unsigned groupChars;   // which has no groups
    bool padded;           // a short last group is padded with "="
    bool caseless;         // decoding also takes the other case of every letter (Base16)
    bool wholeGroups;      // the standard defines whole groups only (Z85); the short last
                           // group that Encoding describes is this library's
};

// The description of `encoding`, or null for a value outside the enumeration. The encodings
// are the values from Encoding::Base16 on, in order, up to the first for which this is null.
[[nodiscard]] TEXTKIT_EXPORT const EncodingInfo* DescribeEncoding(Encoding encoding);

// A one-line meaning of `status`, e.g. "character outside the alphabet". Never null; an
// unknown value gives "unknown status".
[[nodiscard]] TEXTKIT_EXPORT const char* DescribeStatus(DecodeStatus status);

// The encoding's name: as RFC 4648 spells it ("base16", "base32", "base32hex", "base64",
// "base64url"), then "base2msbf", "base2lsbf", "z85", "base58". Never null; an unknown value
// gives "unknown".
[[nodiscard]] TEXTKIT_EXPORT const char* EncodingName(Encoding encoding);

// The number of characters Encode writes for `bytes` bytes, with or without padding (the
// encodings without "=" padding ignore `pad`). Saturates at SIZE_MAX for sizes no buffer can
// hold. Base58: the most Encode writes for that many bytes (its text is shorter the larger the
// number of leading zero bytes; Encode returns the exact length).
[[nodiscard]] TEXTKIT_EXPORT std::size_t EncodedLength(Encoding encoding, std::size_t bytes,
                                                       bool pad = true);

// An upper bound of the bytes that Decode writes for any text of `chars` characters; exact for
// a valid text without padding.
[[nodiscard]] TEXTKIT_EXPORT std::size_t MaxDecodedLength(Encoding encoding, std::size_t chars);

// The number of bytes a valid `text` decodes to, computed from its length and trailing "="
// alone (the text is not validated). For any text, valid or not, Decode writes at most this
// many bytes. Base58: an upper bound, from the length and the leading "1"s (exact in a byte
// or so; Decode returns the exact count).
// REQUIRES: text != nullptr || size == 0.
[[nodiscard]] TEXTKIT_EXPORT std::size_t DecodedLength(Encoding encoding, const char* text,
                                                       std::size_t size);

// Writes the encoding of data[0, size) to `out`, padded when `pad` is true (the encodings
// without padding ignore it), and returns the number of characters written,
// EncodedLength(encoding, size, pad) (Base58: at most that). No
// terminating NUL is written. The output is exactly what the decoders below accept.
// REQUIRES: data != nullptr || size == 0; out has room for EncodedLength(encoding, size, pad)
// characters (out may be null when that is 0); the buffers do not overlap.
TEXTKIT_EXPORT std::size_t Encode(Encoding encoding, const void* data, std::size_t size, char* out,
                                  bool pad = true);

// Checks whether text[0, size) is a text that Encode produces under `padding`, without
// decoding it. Returns what Decode would return, with `written` the bytes Decode would write.
// REQUIRES: text != nullptr || size == 0.
[[nodiscard]] TEXTKIT_EXPORT DecodeResult Validate(Encoding encoding, const char* text,
                                                   std::size_t size,
                                                   Padding padding = Padding::Required);

// Decodes text[0, size) into `out` if it is a text that Encode produces under `padding`.
// On success returns status Ok with `written` the number of bytes, DecodedLength(encoding,
// text, size). On failure returns the status and offset of the first fault; out[0, written)
// then holds the bytes of the whole groups before it, and the rest of out[0, DecodedLength)
// may have been overwritten. Nothing past DecodedLength(encoding, text, size) is ever written.
// REQUIRES: text != nullptr || size == 0; out has room for DecodedLength(encoding, text, size)
// bytes (out may be null when that is 0); the buffers do not overlap.
[[nodiscard]] TEXTKIT_EXPORT DecodeResult Decode(Encoding encoding, const char* text,
                                                 std::size_t size, void* out,
                                                 Padding padding = Padding::Required);

// Base58's cost: n bytes take about n^2 / 29 64-bit multiply-adds to encode, four bytes a
// step, and n characters about n^2 / 55 to decode, five characters a step: the time per byte
// grows with the length. Measured on one core of a current x86-64 server: a 32-byte key
// encodes in under 0.1 microseconds, 1 KiB in about 50, 4 KiB in about 0.8 milliseconds,
// 128 KiB in about a second (decoding takes about half as long). Up to about 3 KiB the work
// space is on the stack; longer texts allocate it, and Encode, Decode and Validate then throw
// std::bad_alloc when that fails.

// The encoding of `bytes` as a new string. Throws std::bad_alloc / std::length_error when
// the string cannot be allocated.
[[nodiscard]] TEXTKIT_EXPORT std::string EncodeToString(Encoding encoding, std::string_view bytes,
                                                        bool pad = true);

// Decodes `text` into `*out`, replacing its contents (`text` may view *out itself). On failure
// `*out` is left empty and the result says what is wrong and where.
// REQUIRES: out != nullptr.
[[nodiscard]] TEXTKIT_EXPORT DecodeResult DecodeToString(Encoding encoding, std::string_view text,
                                                         std::string* out,
                                                         Padding padding = Padding::Required);

}  // namespace textkit

#endif  // TEXTKIT_CODEC_BLOCKCODEC_H
