// tests/support/BlockReference.h: the strict block codecs read literally from their
// definitions (RFC 4648; ZeroMQ RFC 32 for Z85; the Bitcoin Base58 alphabet), one character
// and one bit or digit at a time, with alphabets written out as the definitions print them.
// The tests and fuzz targets hold the fast codecs and every kernel to these results.
#ifndef TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H

#include <cstddef>
#include <string>
#include <vector>

#include "textkit/codec/BlockCodec.h"

namespace textkit::test {

// How a reference encoding maps bytes to characters.
enum class ReferenceKind {
    Bits,       // RFC 4648: `bits` bits per character, most significant first
    Base2Msbf,  // a character per bit, most significant bit of a byte first
    Base2Lsbf,  // least significant first
    Z85,        // four bytes as five base-85 digits (a short last group: see BlockCodec.h)
    Base58,     // the whole input as one base-58 number, a "1" per leading zero byte
};

// One encoding as its definition describes it.
struct ReferenceShape {
    Encoding encoding;
    ReferenceKind kind;
    const char* alphabet;  // as the definition's table lists it, value 0 first
    unsigned bits;         // per character (Bits only)
    unsigned groupChars;   // characters per group (a group is a whole number of bytes); 0:
    unsigned groupBytes;   // none
    bool padded;
    bool caseless;  // lower-case letters accepted on input
};

// Every encoding; ReferenceShapeOf gives null for a value outside the enumeration (and for an
// encoding that has no reference yet, which the tests take as a failure).
extern const ReferenceShape kReferenceShapes[];
extern const std::size_t kReferenceShapeCount;
const ReferenceShape* ReferenceShapeOf(Encoding encoding);

// Every encoding the library describes (DescribeEncoding), in order.
std::vector<Encoding> AllEncodings();

// Same contract as textkit::Encode and textkit::Decode; slow.
std::size_t ReferenceEncode(Encoding encoding, const unsigned char* in, std::size_t n, char* out,
                            bool pad);
DecodeResult ReferenceDecode(Encoding encoding, const char* text, std::size_t n, unsigned char* out,
                             Padding padding);

// Base58 one byte (or character) at a time: the textbook schoolbook conversion, the number
// kept as digits of 58 (or bytes) and multiplied by 256 (or 58) once per input byte.
std::string ReferenceBase58Encode(const unsigned char* in, std::size_t n);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H
