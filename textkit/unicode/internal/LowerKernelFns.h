// textkit/unicode/internal/LowerKernelFns.h: the lower-casing block kernels, one set per
// instruction set (LowerKernels.h holds the table that chooses among them).
//
// Plain declarations only: this header is included by files compiled with wide instruction-set
// flags, so it must not bring in templates or inline functions the linker could merge.
//
// Every kernel lower-cases whole blocks of `src` (A-Z become a-z, other bytes are copied) into
// `dst` for as long as a block holds only ASCII bytes, and returns the number of bytes done: a
// multiple of its block size, at most `n`. It stops in front of the first block that holds a
// byte >= 0x80 or that would reach past `n`; the caller handles the rest.
// REQUIRES: `dst` has room for `n` bytes and does not overlap `src`.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERKERNELFNS_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERKERNELFNS_H

#include <cstddef>
#include <cstdint>

namespace textkit::internal {

// What the lower-casing table knows about one code point under the root locale.
struct LowerEntry {
    enum Kind : std::uint8_t {
        kMapped = 0,   // lower-case form is `bytes` (UTF-8, first byte lowest), `len` bytes
        kSame = 1,     // lower-case form is the code point itself
        kContext = 2,  // mapping depends on the neighbours (or is too long): ask ICU
    };
    // Properties of the code point itself, filled in for U+0000..U+07FF.
    enum Flag : std::uint16_t {
        kCased = 1,         // Unicode's Cased property
        kIgnorable = 2,     // Unicode's Case_Ignorable property
        kCapitalSigma = 4,  // U+03A3: small sigma, or final sigma after a cased letter
        // The form holds only before ASCII or the end of the text: a letter whose locale's rule
        // looks at combining marks after it (Turkic and Lithuanian I); before another byte, the
        // code point needs context.
        kBeforeAscii = 8,
    };
    std::uint32_t bytes;
    std::uint8_t len;
    std::uint8_t kind;
    std::uint16_t flags;
};

std::size_t LowerAsciiScalar(const char* src, std::size_t n, char* dst);  // 8-byte blocks
std::size_t LowerAsciiSse41(const char* src, std::size_t n, char* dst);   // 16-byte blocks
std::size_t LowerAsciiAvx2(const char* src, std::size_t n, char* dst);    // 32-byte blocks
std::size_t LowerAsciiAvx512(const char* src, std::size_t n, char* dst);  // 64-byte blocks
std::size_t LowerAsciiNeon(const char* src, std::size_t n, char* dst);    // 16-byte blocks

// The two-byte tables of the block kernels, one pair per two lead bytes L = 0xC0 + 2p and
// 0xC1 + 2p (p = 0..15), indexed by ((L & 1) << 6) | (C & 0x3F) for the sequence L C: `cont`
// holds the second byte of its lower-case form, `meta` the first byte's difference from L (plus
// 4, in bits 0..2) and these flags:
inline constexpr std::uint8_t kLowerTwoCased = 1u << 3;      // Unicode's Cased property
inline constexpr std::uint8_t kLowerTwoIgnorable = 1u << 4;  // Unicode's Case_Ignorable
inline constexpr std::uint8_t kLowerTwoSigma = 1u << 5;      // capital sigma; form: small sigma
inline constexpr std::uint8_t kLowerTwoStop = 1u << 6;       // form not two bytes, or context
struct LowerTwoTables {
    std::uint8_t cont[16][128];
    std::uint8_t meta[16][128];
};

// The same for blocks that mix ASCII with three-byte sequences whose lead byte is E3..E9, EB,
// EC, EE or EF, or EA followed by B0..BF, or ED followed by 80..9F (U+3000..U+9FFF,
// U+AC00..U+D7FF, U+E000..U+FFFF: CJK, kana, Hangul, private use, half- and full-width forms),
// none of which lower-casing changes (LowerTable::wide_ok checks this against ICU) except the
// full-width capitals U+FF21..U+FF3A (EF BC A1..BA), which stop the kernel. `src` must start
// at a code point boundary; the return value is one too. The scalar row does no such blocks.
std::size_t LowerWideScalar(const char* src, std::size_t n, char* dst);
std::size_t LowerWideSse41(const char* src, std::size_t n, char* dst);
std::size_t LowerWideAvx2(const char* src, std::size_t n, char* dst);
std::size_t LowerWideAvx512(const char* src, std::size_t n, char* dst);
std::size_t LowerWideNeon(const char* src, std::size_t n, char* dst);

// The same for blocks that mix ASCII with two-byte sequences (U+0080..U+07FF: Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic...), each mapped through `two_byte` (the tables above). A
// block is taken only when no sequence in it has kLowerTwoStop, so output and input offsets
// agree; capital sigma is decided in the block (final sigma when the code point before it,
// over case-ignorable ones, is cased and the one after it is not), or the kernel stops in front
// of the block when the text after it would decide. `src` must start at a code point boundary;
// the return value is one too. The scalar row does none.
std::size_t LowerTwoScalar(const char* src, std::size_t n, char* dst,
                           const LowerTwoTables* two_byte);
std::size_t LowerTwoSse41(const char* src, std::size_t n, char* dst,
                          const LowerTwoTables* two_byte);
std::size_t LowerTwoAvx2(const char* src, std::size_t n, char* dst, const LowerTwoTables* two_byte);
std::size_t LowerTwoAvx512(const char* src, std::size_t n, char* dst,
                           const LowerTwoTables* two_byte);
std::size_t LowerTwoNeon(const char* src, std::size_t n, char* dst, const LowerTwoTables* two_byte);

// How the kernels treat ASCII under a locale's own rules.
enum LowerAsciiRule : std::uint8_t {
    kLowerAsciiRoot = 0,        // A-Z become a-z
    kLowerAsciiStopI = 1,       // the same, but the kernels stop in front of "I" (Turkic)
    kLowerAsciiStopIJMark = 2,  // ... in front of "I" and "J" before a byte >= 0x80 (Lithuanian)
};

// What the block kernels need to know about one locale's lower-casing (LowerTable::kernel).
struct LowerKernelTables {
    LowerTwoTables two;
    // Bit (L >> 1) & 7 of three[((L & 1) << 6) | (S & 0x3F)] is set when the 64 code points that
    // start with the bytes L S (L = E0..EF) hold one that lower-casing may change; four[] is the
    // same for L = F0..F7, over 4096 code points each.
    std::uint8_t three[128];
    std::uint8_t four[128];
    // The lowest and highest third byte of those code points in the ranges of three[] at the
    // same index, over every lead byte that has such a range there.
    std::uint8_t three_lo[128];
    std::uint8_t three_hi[128];
    // For each lead byte E0 + v (F0 + v), the bit of three[] (four[]) it uses, when it has a
    // range with case mappings at all; 0 when none.
    std::uint8_t lead3_bits[16];
    std::uint8_t lead4_bits[16];
    // For three-byte sequences whose form differs in the third byte only: third_of[L & 0x0F]
    // [(S & 0x3F) >> 1] is 1 + the number of the table of the pair of second bytes of S after
    // lead byte L (0: none), whose entry ((S & 1) << 6) | (T & 0x3F) for the sequence L S T holds
    // the form's third byte minus T, or 0x80 when the form is otherwise.
    std::uint8_t third_of[16][32];
    const std::uint8_t* third;  // 128 bytes a table
    // The code point table (LowerTable::index, LowerTable::entries).
    const std::uint16_t* index;
    const LowerEntry* entries;
    std::uint8_t ascii_rule;  // a LowerAsciiRule
};

// The same for blocks that mix ASCII with sequences of every length: each block of the register
// width is validated (Unicode's table of well-formed sequences), its ASCII letters and two-byte
// sequences are mapped in registers, its three- and four-byte sequences are range-checked and
// the few in ranges with case mappings looked up in the code point table one by one; the block
// is stored when each of its code points keeps its length. The kernel stops in front of an
// ill-formed sequence, a code point whose form has another length or needs context (capital
// sigma is decided in the block when the code points that decide are ASCII or two-byte and
// near), a letter the locale's ASCII rule names, and the last bytes of the text. `src` must
// start at a code point boundary; the return value is one too. The scalar row does none.
std::size_t LowerMixedScalar(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerMixedSse41(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerMixedAvx2(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerMixedAvx512(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerMixedNeon(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);

// Blocks that lower-casing keeps as they are, copied: no capital A-Z, no two-byte sequence, no
// three- or four-byte sequence in a range with case mappings (the ranges of LowerMixed*), and
// well-formed. Such code points need no context and decide none for their neighbours, so the
// kernel stops only at the first block that is not of this kind and at the last bytes of the
// text. `src` must start at a code point boundary; the return value is one too. The scalar row
// does none.
std::size_t LowerKeptScalar(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerKeptSse41(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerKeptAvx2(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerKeptAvx512(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);
std::size_t LowerKeptNeon(const char* src, std::size_t n, char* dst, const LowerKernelTables* t);

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERKERNELFNS_H
