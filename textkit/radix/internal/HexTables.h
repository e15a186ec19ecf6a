// textkit/radix/internal/HexTables.h: the byte classes of hexadecimal text (digits and
// whitespace), for the portable hexadecimal code.
//
// Every table is indexed with an unsigned byte (0 to 255), never with a plain char.
#ifndef TEXTKIT_RADIX_INTERNAL_HEXTABLES_H
#define TEXTKIT_RADIX_INTERNAL_HEXTABLES_H

#include <array>
#include <cstdint>

namespace textkit::internal {

// The class of a byte in hexadecimal text: its value for a digit, one of the two marks otherwise.
constexpr std::uint8_t kHexWhitespace = 0x10;
constexpr std::uint8_t kHexInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeHexValueTable() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t v = kHexInvalid;
        if (c >= '0' && c <= '9') v = static_cast<std::uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f') v = static_cast<std::uint8_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') v = static_cast<std::uint8_t>(c - 'A' + 10);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') v = kHexWhitespace;
        t[static_cast<std::size_t>(c)] = v;
    }
    return t;
}
inline constexpr std::array<std::uint8_t, 256> kHexValue = MakeHexValueTable();

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_HEXTABLES_H
