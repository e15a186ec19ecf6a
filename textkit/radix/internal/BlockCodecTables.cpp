/*
 * Expands each alphabet string into a 256-entry reverse table stored beside the group shape, so
 * both directions of an encoding come from one string.
 */
#include "textkit/radix/internal/BlockCodecTables.h"

namespace textkit::internal {
namespace {

constexpr BlockTraits MakeTraits(unsigned bits, unsigned groupChars, unsigned groupBytes,
                                 bool padded, const char* alphabet, bool acceptLowerCase) {
    BlockTraits t{bits, groupChars, groupBytes, padded, alphabet, {}};
    // The fill comes first; -1 rather than 0 marks a miss because 0 is a real value.
    for (unsigned c = 0; c < 256; ++c) t.values[c] = -1;
    for (unsigned v = 0; v < (1u << bits); ++v) {
        const auto c = static_cast<unsigned char>(alphabet[v]);
        t.values[c] = static_cast<std::int8_t>(v);
        // Upper-case letters get a second entry 32 places up: in Base16, 'A' (65) and 'a' (97)
        // both map to 10.
        if (acceptLowerCase && c >= 'A' && c <= 'Z') t.values[c + 32] = static_cast<std::int8_t>(v);
    }
    return t;
}

}  // namespace

constexpr BlockTraits kBase16Traits = MakeTraits(4, 2, 1, false, kBase16Alphabet, true);
constexpr BlockTraits kBase32Traits = MakeTraits(5, 8, 5, true, kBase32Alphabet, false);
constexpr BlockTraits kBase32HexTraits = MakeTraits(5, 8, 5, true, kBase32HexAlphabet, false);
constexpr BlockTraits kBase64Traits = MakeTraits(6, 4, 3, true, kBase64Alphabet, false);
constexpr BlockTraits kBase64UrlTraits = MakeTraits(6, 4, 3, true, kBase64UrlAlphabet, false);

}  // namespace textkit::internal
