// The kernels' alphabet descriptions, worked out by the compiler from the characters. A
// construction that does not fit an alphabet (characters that the vector loops cannot map)
// fails to compile.
#include "textkit/radix/internal/RadixAlphabets.h"

#include <cstddef>
#include <cstdint>

namespace textkit::internal {
namespace {

// The array sits in a struct because a function can return a struct by value but not an array.
// RadixAlphabet::pairs later points at its first row.
template <std::size_t N>
struct PairTable {
    char pairs[N][2];
};

// Splits v into its upper and lower `bits` bits, so N has to be the square of the radix. In
// Base64, v = 77 is 1 * 64 + 13 and gives "BN".
template <std::size_t N>
constexpr PairTable<N> MakePairs(const char* chars, unsigned bits) {
    PairTable<N> t{};
    for (std::size_t v = 0; v < N; ++v) {
        t.pairs[v][0] = chars[v >> bits];
        t.pairs[v][1] = chars[v & ((1u << bits) - 1)];
    }
    return t;
}

// One row per character place, so that a group's four look-ups can be joined with OR. The invalid
// bit survives that OR if any one of them failed.
struct ShiftedTable {
    std::uint32_t shifted[4][256];
};

// Reads only a.values, so an alphabet whose table pointers are still null is enough here.
constexpr ShiftedTable MakeShifted(const RadixAlphabet& a) {
    ShiftedTable t{};
    for (unsigned k = 0; k < 4; ++k) {
        for (unsigned c = 0; c < 256; ++c) {
            const unsigned v = a.values[c];
            // The largest value, 63 << 18, stays below bit 24, so the mark cannot be confused with
            // data. 'B' (value 1) becomes 0x40000 at place 0 and 1 at place 3.
            t.shifted[k][c] =
                v == kRadixInvalid ? kBase64InvalidBit : std::uint32_t{v} << (18 - 6 * k);
        }
    }
    return t;
}

// A character or offset that the vector loops cannot use stops the compilation here.
constexpr void Require(bool ok) {
    // A throw that is reached during constant evaluation is a compile error; when ok is true it is
    // not evaluated and the caller stays a constant expression.
    if (!ok) throw "alphabet does not fit the vector kernels";
}

// Extends the first run as far as it goes, then requires all the rest to form the second.
// kBase32Chars gives 'A', '2' and split 26; kBase32HexChars gives '0', 'A' and split 10.
constexpr Base32Runs MakeBase32Runs(const char* chars) {
    unsigned split = 1;
    while (split < 32 && chars[split] == chars[0] + static_cast<char>(split)) ++split;
    for (unsigned v = split; v < 32; ++v)
        Require(chars[v] == chars[split] + static_cast<char>(v - split));
    return {chars[0], chars[split], static_cast<unsigned char>(split)};
}

// The range index of a 6-bit value in the encoder: 13 for 0-25, 0 for 26-51, value - 51 above.
constexpr unsigned EncodeRange(unsigned v) { return v <= 25 ? 13 : v <= 51 ? 0 : v - 51; }

// Each table entry can hold one offset only, so all characters that select the same entry must
// agree on it. `values` must already be filled from the same characters.
constexpr Base64Lanes MakeBase64Lanes(const char* chars, const unsigned char* values) {
    Base64Lanes l{};
    bool set[16] = {};
    for (unsigned v = 0; v < 64; ++v) {
        const unsigned r = EncodeRange(v);
        // For Base64 this gives 65 for 'A'-'Z', 71 for 'a'-'z', -4 for the digits, -19 for '+' and
        // -16 for '/'.
        const auto offset = static_cast<std::int8_t>(chars[v] - static_cast<int>(v));
        Require(!set[r] || l.encodeOffsets[r] == offset);
        l.encodeOffsets[r] = offset;
        set[r] = true;
    }
    // High nibbles 2 to 7 get a bit each; 0, 1 and 8 to 15 (no alphabet character) share one.
    constexpr std::uint8_t kNever = 0x40;
    for (unsigned h = 0; h < 16; ++h) {
        l.highNibbleBits[h] = h >= 2 && h <= 7 ? static_cast<std::uint8_t>(1u << (h - 2)) : kNever;
    }
    // Starting from kNever rejects high nibbles 0, 1 and 8 to 15 whatever the low nibble is. In
    // Base64, low nibble 15 is valid in '/', 'O' and 'o' but not under 3, 5 or 7, so its entry is
    // 0x40 | 0x02 | 0x08 | 0x20 = 0x6A.
    for (unsigned lo = 0; lo < 16; ++lo) {
        std::uint8_t bits = kNever;
        for (unsigned h = 2; h <= 7; ++h) {
            if (values[h << 4 | lo] == kRadixInvalid) bits |= l.highNibbleBits[h];
        }
        l.lowNibbleBits[lo] = bits;
    }
    // The nibble tables reject everything outside this range, so an alphabet character there could
    // not be decoded.
    for (unsigned c = 0; c < 256; ++c) {
        if (values[c] != kRadixInvalid) Require(c >= 0x20 && c < 0x80);
    }
    l.char63 = chars[63];
    const unsigned h63 = static_cast<unsigned char>(chars[63]) >> 4;
    bool used[16] = {};
    // Value 63 is left out because its high nibble is shared: '+' (0x2B) needs offset 19 but '/'
    // (0x2F) needs 16, and '_' shares nibble 5 with 'P' to 'Z'.
    for (unsigned v = 0; v < 63; ++v) {
        const auto c = static_cast<unsigned char>(chars[v]);
        const auto offset = static_cast<std::int8_t>(static_cast<int>(v) - c);
        Require(!used[c >> 4] || l.decodeOffsets[c >> 4] == offset);
        l.decodeOffsets[c >> 4] = offset;
        used[c >> 4] = true;
    }
    const auto offset63 = static_cast<std::int8_t>(63 - static_cast<unsigned char>(chars[63]));
    for (unsigned h = 0; h < 8; ++h) l.decodeOffsetsBelow[h] = l.decodeOffsets[h];
    // h63 is at most 7 after the range check above, so the index stays within 16 and clear of the
    // other characters' entries: 10 for '/', 13 for '_'.
    l.decodeOffsets[8 + h63] = offset63;
    // True for Base64, where '/' has high nibble 2 and nibble 1 is free; false for Base64url,
    // where '_' has 5 and nibble 4 belongs to 'A' to 'O'.
    l.char63Below = h63 >= 1 && !used[h63 - 1];
    if (l.char63Below) l.decodeOffsetsBelow[h63 - 1] = offset63;
    return l;
}

// An alphabet of `radix` characters that no vector loop reads as runs or lanes.
constexpr RadixAlphabet MakeAlphabet(const char* chars, unsigned bits, bool caseless = false,
                                     unsigned radix = 0) {
    RadixAlphabet a{};
    a.chars = chars;
    a.bits = bits;
    // An alphabet with bits 0 must pass its radix, since 1u << 0 would make it 1.
    a.radix = radix != 0 ? radix : 1u << bits;
    for (unsigned c = 0; c < 256; ++c) a.values[c] = kRadixInvalid;
    for (unsigned v = 0; v < a.radix; ++v) {
        const auto c = static_cast<unsigned char>(chars[v]);
        // Stops on a repeated character and, when caseless, on two letters that differ only in
        // case, because the first has already filled both entries.
        Require(a.values[c] == kRadixInvalid);
        a.values[c] = static_cast<unsigned char>(v);
        if (caseless && c >= 'A' && c <= 'Z') a.values[c + 32] = static_cast<unsigned char>(v);
        if (caseless && c >= 'a' && c <= 'z') a.values[c - 32] = static_cast<unsigned char>(v);
    }
    Require(chars[a.radix] == '\0');
    if (bits == 5) a.base32 = MakeBase32Runs(chars);
    if (bits == 6) a.base64 = MakeBase64Lanes(chars, a.values);
    return a;
}

struct OctetTable {
    char octets[256][8];
};

// Byte 0x01 becomes "10000000" with lsbFirst and "00000001" without.
constexpr OctetTable MakeOctets(bool lsbFirst) {
    OctetTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned bit = lsbFirst ? k : 7 - k;
            t.octets[b][k] = kBase2Chars[(b >> bit) & 1];
        }
    }
    return t;
}

// `octets` must come from MakeOctets with the same lsbFirst, or the table and the flag would
// describe different bit orders.
constexpr RadixAlphabet MakeBase2(bool lsbFirst, const char (*octets)[8]) {
    RadixAlphabet a = MakeAlphabet(kBase2Chars, 1);
    a.lsbFirst = lsbFirst;
    a.octets = octets;
    return a;
}

// The division form of MakePairs, for a radix that is no power of two. In Z85, v = 100 is 1 * 85 +
// 15 and gives "1f".
template <std::size_t N>
constexpr PairTable<N> MakeDigitPairs(const char* chars, unsigned radix) {
    PairTable<N> t{};
    for (std::size_t v = 0; v < N; ++v) {
        t.pairs[v][0] = chars[v / radix];
        t.pairs[v][1] = chars[v % radix];
    }
    return t;
}

struct Table128 {
    std::uint8_t bytes[128];
};

constexpr Table128 MakeTable128(const char* chars, unsigned radix) {
    Table128 t{};
    for (unsigned v = 0; v < radix; ++v) t.bytes[v] = static_cast<std::uint8_t>(chars[v]);
    return t;
}

// The tables are named objects at namespace scope because the alphabets keep pointers into them,
// which must stay valid for the whole program and be constant expressions.
constexpr OctetTable kMsbfOctets = MakeOctets(false);
constexpr OctetTable kLsbfOctets = MakeOctets(true);
constexpr PairTable<85 * 85> kZ85Pairs = MakeDigitPairs<85 * 85>(kZ85Chars, 85);
constexpr Table128 kZ85Chars128 = MakeTable128(kZ85Chars, 85);

constexpr PairTable<4096> kBase64Pairs = MakePairs<4096>(kBase64Chars, 6);
constexpr PairTable<4096> kBase64UrlPairs = MakePairs<4096>(kBase64UrlChars, 6);
constexpr PairTable<256> kBase16Pairs = MakePairs<256>(kBase16Chars, 4);
constexpr PairTable<256> kHexPairs = MakePairs<256>(kHexChars, 4);

constexpr RadixAlphabet WithTables(RadixAlphabet a, const char (*pairs)[2],
                                   const std::uint32_t (*shifted)[256] = nullptr) {
    a.pairs = pairs;
    a.shifted = shifted;
    return a;
}

constexpr RadixAlphabet MakeZ85() {
    RadixAlphabet a = WithTables(MakeAlphabet(kZ85Chars, 0, false, 85), kZ85Pairs.pairs);
    a.chars128 = kZ85Chars128.bytes;
    return a;
}

// Built from a temporary alphabet, since the final one needs the address of this table and so
// cannot come first.
constexpr ShiftedTable kBase64Shifted = MakeShifted(MakeAlphabet(kBase64Chars, 6));
constexpr ShiftedTable kBase64UrlShifted = MakeShifted(MakeAlphabet(kBase64UrlChars, 6));

}  // namespace

// A constexpr object at namespace scope would be private to this file; the extern declaration in
// the included RadixAlphabets.h is what lets other files link to it.
constexpr RadixAlphabet kBase64Alphabet =
    WithTables(MakeAlphabet(kBase64Chars, 6), kBase64Pairs.pairs, kBase64Shifted.shifted);
constexpr RadixAlphabet kBase64UrlAlphabet =
    WithTables(MakeAlphabet(kBase64UrlChars, 6), kBase64UrlPairs.pairs, kBase64UrlShifted.shifted);
constexpr RadixAlphabet kBase32Alphabet = MakeAlphabet(kBase32Chars, 5);
constexpr RadixAlphabet kBase32HexAlphabet = MakeAlphabet(kBase32HexChars, 5);
constexpr RadixAlphabet kBase16Alphabet =
    WithTables(MakeAlphabet(kBase16Chars, 4, true), kBase16Pairs.pairs);
constexpr RadixAlphabet kHexAlphabet =
    WithTables(MakeAlphabet(kHexChars, 4, true), kHexPairs.pairs);
constexpr RadixAlphabet kBase2MsbfAlphabet = MakeBase2(false, kMsbfOctets.octets);
constexpr RadixAlphabet kBase2LsbfAlphabet = MakeBase2(true, kLsbfOctets.octets);
constexpr RadixAlphabet kZ85Alphabet = MakeZ85();
constexpr RadixAlphabet kBase58Alphabet = MakeAlphabet(kBase58Chars, 0, false, 58);

}  // namespace textkit::internal
