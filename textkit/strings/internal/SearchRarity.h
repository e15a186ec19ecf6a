// textkit/strings/internal/SearchRarity.h: how common each byte is in typical text, for the
// choice of a needle's filter bytes. Portable code only.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHRARITY_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHRARITY_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace textkit::internal {

// How common each byte value is in typical text, on a scale where the space is 255 and bytes
// that plain text never holds are 0. The letters follow the published letter frequencies of
// English prose (e 12.7%, t 9.1%, a 8.2%, ... z 0.07% of letters), taken as 80% of the bytes;
// capitals, digits and punctuation are rarer, and the marks that open templates and markup
// ('$', '{', '<', '&', '%', ...) rarest of all printable bytes. Bytes above 0x7F follow UTF-8
// text: continuation bytes and the lead bytes of Latin accents, Cyrillic and CJK are common
// there. Only the order matters: the search looks for the needle's least common bytes.
constexpr std::array<std::uint8_t, 256> MakeByteCommonness() {
    std::array<std::uint8_t, 256> t{};
    // Per ten thousand letters, a to z.
    constexpr int kLetters[26] = {817, 149, 278, 425, 1270, 223, 202, 609, 697, 15,  77, 403, 241,
                                  675, 751, 193, 10,  599,  633, 906, 276, 98,  236, 15, 197, 7};
    for (int i = 0; i < 26; ++i) {
        // 80% of the bytes are letters; the space (about 17%) is 255.
        const int lower = kLetters[i] * 8 * 255 / (10 * 1700);
        t[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(lower < 2 ? 2 : lower);
        t[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(2 + lower / 12);
    }
    t[' '] = 255;
    t['\n'] = 30;
    t['\r'] = 3;
    t['\t'] = 4;
    for (char c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = 6;
    t['0'] = t['1'] = 9;
    t[','] = 16;
    t['.'] = 15;
    for (char c : {'"', '\'', '-'}) t[static_cast<std::size_t>(c)] = 5;
    for (char c : {'(', ')', ':', ';', '/', '_', '='}) t[static_cast<std::size_t>(c)] = 3;
    for (char c : {'!', '?', '*', '+'}) t[static_cast<std::size_t>(c)] = 2;
    for (char c :
         {'$', '{', '}', '<', '>', '&', '%', '#', '@', '[', ']', '\\', '|', '^', '~', '`'}) {
        t[static_cast<std::size_t>(c)] = 1;
    }
    for (int b = 0x80; b <= 0xBF; ++b) t[static_cast<std::size_t>(b)] = 8;
    for (int b = 0xC2; b <= 0xDF; ++b) t[static_cast<std::size_t>(b)] = 4;
    for (int b = 0xE0; b <= 0xEF; ++b) t[static_cast<std::size_t>(b)] = 4;
    for (int b = 0xF0; b <= 0xF4; ++b) t[static_cast<std::size_t>(b)] = 2;
    t[0xC3] = 10;            // Latin letters with accents
    t[0xD0] = t[0xD1] = 20;  // Cyrillic
    t[0xE3] = 10;            // kana and common CJK punctuation
    t[0xE4] = t[0xE5] = t[0xE6] = t[0xE7] = t[0xE8] = t[0xE9] = 6;  // CJK ideographs
    return t;
}
inline constexpr std::array<std::uint8_t, 256> kByteCommonness = MakeByteCommonness();

inline unsigned ByteCommonness(char c) { return kByteCommonness[static_cast<unsigned char>(c)]; }

// Bytes at most this common (template and markup marks, rare capitals, control bytes) are
// looked for alone before the two-byte filter is tried.
inline constexpr unsigned kScanAloneCommonness = 2;

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHRARITY_H
