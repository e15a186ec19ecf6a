// textkit/radix/internal/BlockCodecTables.h: alphabets and group shapes of the strict block
// codecs, as constant data.
#ifndef TEXTKIT_RADIX_INTERNAL_BLOCKCODECTABLES_H
#define TEXTKIT_RADIX_INTERNAL_BLOCKCODECTABLES_H

#include <cstddef>
#include <cstdint>

namespace textkit::internal {

// One encoding's shape: `groupChars` characters of `bits` bits each carry `groupBytes` bytes.
struct BlockTraits {
    unsigned bits;
    unsigned groupChars;
    unsigned groupBytes;
    bool padded;           // whether a short last group is filled up with "="
    const char* alphabet;  // `1 << bits` characters, indexed by value
    // values[c]: the value of character c, or -1 when c is not in the alphabet ("=" is not).
    std::int8_t values[256];
};

constexpr char kBase16Alphabet[] = "0123456789ABCDEF";
constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr char kBase32HexAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64UrlAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The traits of each encoding, in the order of `textkit::Encoding`.
extern const BlockTraits kBase16Traits;
extern const BlockTraits kBase32Traits;
extern const BlockTraits kBase32HexTraits;
extern const BlockTraits kBase64Traits;
extern const BlockTraits kBase64UrlTraits;

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_BLOCKCODECTABLES_H
