// The choice of the search kernel and of a needle's filter bytes.
#include "textkit/strings/internal/SearchKernels.h"

#include <array>
#include <cstdint>

namespace textkit::internal {
namespace {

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
constexpr std::array<std::uint8_t, 256> kByteCommonness = MakeByteCommonness();

unsigned Commonness(char c) { return kByteCommonness[static_cast<unsigned char>(c)]; }

// Bytes at most this common (template and markup marks, rare capitals, control bytes) are
// looked for alone before the two-byte filter is tried.
constexpr unsigned kScanAloneCommonness = 2;

}  // namespace

const SearchKernel& ActiveSearchKernel() {
    static const SearchKernel& kernel = SelectKernel(kSearchKernels);
    return kernel;
}

SearchNeedle MakeSearchNeedle(const char* bytes, std::size_t size) {
    // Needles above kLongNeedle go to memmem and do not use the filter bytes: look at no more.
    const std::size_t look = size < kLongNeedle ? size : kLongNeedle;
    std::size_t rare = 0, second = kNotFound;
    unsigned rare_c = Commonness(bytes[0]), second_c = 256;
    for (std::size_t i = 1; i < look; ++i) {
        const unsigned c = Commonness(bytes[i]);
        if (c < rare_c) {
            // A rarer byte, so a different one: the old rarest becomes the second.
            second = rare;
            second_c = rare_c;
            rare = i;
            rare_c = c;
        } else if (c < second_c && bytes[i] != bytes[rare]) {
            second = i;
            second_c = c;
        }
    }
    // One repeated byte: the first and the last.
    if (second == kNotFound) second = size == 1 ? 0 : size - 1;
    return SearchNeedle{bytes, size, rare, second, rare_c <= kScanAloneCommonness};
}

}  // namespace textkit::internal
