/*
 * Holds the constant table that describes each block encoding, and looks a row up by enum value.
 * The enum value is itself the row index, so a compile-time check ties the row order to the
 * enumeration and TraitsOf needs no search.
 */
#include "textkit/codec/internal/Encodings.h"

#include <iterator>

#include "textkit/radix/internal/RadixAlphabets.h"

namespace textkit::internal {

constexpr BlockTraits kEncodings[5] = {
    {Encoding::Base16, "base16", 4, 2, 1, false, &kBase16Alphabet, &RadixKernel::encode16,
     &RadixKernel::decode16},
    {Encoding::Base32, "base32", 5, 8, 5, true, &kBase32Alphabet, &RadixKernel::encode32,
     &RadixKernel::decode32},
    {Encoding::Base32Hex, "base32hex", 5, 8, 5, true, &kBase32HexAlphabet, &RadixKernel::encode32,
     &RadixKernel::decode32},
    {Encoding::Base64, "base64", 6, 4, 3, true, &kBase64Alphabet, &RadixKernel::encode64,
     &RadixKernel::decode64},
    {Encoding::Base64Url, "base64url", 6, 4, 3, true, &kBase64UrlAlphabet, &RadixKernel::encode64,
     &RadixKernel::decode64},
};

namespace {

constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
        const BlockTraits& t = kEncodings[i];
        if (static_cast<std::size_t>(t.encoding) != i) return false;
        // A group must come out in whole bytes: for base32, 8 characters * 5 bits = 40 = 5 bytes *
        // 8.
        if (t.groupChars * t.bits != t.groupBytes * 8) return false;
    }
    return true;
}
static_assert(RowsInOrder(), "kEncodings: one row per Encoding, in order, with whole groups");

}  // namespace

const BlockTraits* TraitsOf(Encoding encoding) {
    const auto i = static_cast<std::size_t>(encoding);
    // The index is unsigned, so this one comparison also stops a value past the last row.
    return i < std::size(kEncodings) ? &kEncodings[i] : nullptr;
}

}  // namespace textkit::internal
