// textkit/strings/internal/LowerCaseKernels.h: the ASCII lower-casing kernels, one per
// instruction set.
//
// Plain declarations only: this header is included by files compiled with wide instruction-set
// flags, so it must not bring in templates or inline functions the linker could merge.
//
// Every kernel lower-cases whole blocks of `src` (A-Z become a-z, other bytes are copied) into
// `dst` for as long as a block holds only ASCII bytes, and returns the number of bytes done: a
// multiple of its block size, at most `n`. It stops in front of the first block that holds a
// byte >= 0x80 or that would reach past `n`; the caller handles the rest.
// REQUIRES: `dst` has room for `n` bytes and does not overlap `src`.
#ifndef TEXTKIT_STRINGS_INTERNAL_LOWERCASEKERNELS_H
#define TEXTKIT_STRINGS_INTERNAL_LOWERCASEKERNELS_H

#include <cstddef>

namespace textkit::internal {

std::size_t LowerAsciiPortable(const char* src, std::size_t n, char* dst);  // 8-byte blocks
std::size_t LowerAsciiSse2(const char* src, std::size_t n, char* dst);      // 16-byte blocks
std::size_t LowerAsciiAvx2(const char* src, std::size_t n, char* dst);      // 32-byte blocks

// The same for blocks that mix ASCII with three-byte sequences whose lead byte is E3..E9, EB,
// EC, EE or EF (U+3000..U+9FFF, U+B000..U+CFFF, U+E000..U+FFFF: CJK, kana, Hangul, private
// use, half- and full-width forms), none of which lower-casing changes except the full-width
// capitals U+FF21..U+FF3A (EF BC A1..BA), which stop the kernel. `src` must start at a code
// point boundary; the return value is one too. The portable row does no such blocks.
std::size_t LowerWidePortable(const char* src, std::size_t n, char* dst);
std::size_t LowerWideSse2(const char* src, std::size_t n, char* dst);
std::size_t LowerWideAvx2(const char* src, std::size_t n, char* dst);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_LOWERCASEKERNELS_H
