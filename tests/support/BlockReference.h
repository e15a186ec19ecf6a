// tests/support/BlockReference.h: the strict block codecs of RFC 4648 read literally, one
// character and one bit at a time, with alphabets written out as the RFC prints them. The
// tests and fuzz targets hold the fast codecs and every kernel to these results.
#ifndef TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H

#include <cstddef>

#include "textkit/codec/BlockCodec.h"

namespace textkit::test {

// One encoding as RFC 4648 describes it.
struct ReferenceShape {
    Encoding encoding;
    const char* alphabet;  // as the RFC's table lists it, value 0 first
    unsigned bits;         // per character
    unsigned groupChars;   // characters per group (a group is a whole number of bytes)
    bool padded;
    bool caseless;  // lower-case letters accepted on input
};

// Every encoding; ReferenceShapeOf gives null for a value outside the enumeration.
extern const ReferenceShape kReferenceShapes[5];
const ReferenceShape* ReferenceShapeOf(Encoding encoding);

// Same contract as textkit::Encode and textkit::Decode; slow.
std::size_t ReferenceEncode(Encoding encoding, const unsigned char* in, std::size_t n, char* out,
                            bool pad);
DecodeResult ReferenceDecode(Encoding encoding, const char* text, std::size_t n, unsigned char* out,
                             Padding padding);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_BLOCKREFERENCE_H
