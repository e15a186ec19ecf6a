/*
 * Uses an encoding's enumeration value directly as its index into the table of descriptions, with
 * a compile-time check that every row sits at its own index and is consistent with its family.
 */
#include "textkit/codec/internal/Encodings.h"

#include <iterator>

namespace textkit::internal {
namespace {

constexpr std::size_t Length(const char* s) {
    std::size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
        const BlockTraits& t = kEncodings[i];
        const EncodingInfo& e = t.info;
        if (static_cast<std::size_t>(e.encoding) != i) return false;
        const std::size_t radix = t.family == Family::Radix   ? std::size_t{1} << t.bits
                                  : t.family == Family::Base2 ? 2
                                  : t.family == Family::Z85   ? 85
                                                              : 58;
        if (Length(e.alphabet) != radix) return false;
        // Whole groups carry equal bits on both sides: for Base32, 8 characters of 5 bits and 5
        // bytes of 8 bits are both 40.
        if (t.family == Family::Radix && e.groupChars * t.bits != e.groupBytes * 8) return false;
        if (t.family == Family::Base58 && (e.groupChars != 0 || e.groupBytes != 0)) return false;
        if (t.family != Family::Radix && e.padded) return false;
        if ((t.family == Family::Base58) != (t.encode == nullptr)) return false;
    }
    return true;
}
static_assert(RowsInOrder(),
              "kEncodings: one row per Encoding, in order, with whole groups of its alphabet");

}  // namespace

const BlockTraits* TraitsOf(Encoding encoding) {
    // A negative value wraps to a huge index here, so the single upper bound below rejects it too.
    const auto i = static_cast<std::size_t>(encoding);
    return i < std::size(kEncodings) ? &kEncodings[i] : nullptr;
}

}  // namespace textkit::internal
