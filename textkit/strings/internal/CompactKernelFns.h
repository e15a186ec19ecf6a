// textkit/strings/internal/CompactKernelFns.h: the kernels that take the whitespace out of
// hexadecimal text, checking the bytes they take out, one per instruction set (CompactScalar.cpp,
// CompactSse41.cpp and CompactAvx512.cpp on x86-64, CompactNeon.cpp on AArch64).
//
// This header is included by files built with wide instruction-set flags: it must stay free of
// templates, inline functions and standard-library containers.
#ifndef TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H
#define TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H

#include <cstddef>

namespace textkit::internal {

// What the kernels return for a text that holds a byte at or below ' ' other than " \t\r\n".
constexpr std::size_t kCompactBadByte = static_cast<std::size_t>(-1);

// Copies the bytes of src[0, n) above ' ' to dst, in order, and returns how many it copied; or
// returns kCompactBadByte (dst then holds scratch) when a byte it would drop is not one of
// " \t\r\n". A kernel may also return it for a copied byte that is not a hexadecimal digit, or
// leave those to the digit decoder that reads them.
// REQUIRES: dst holds n bytes.
std::size_t CompactDigitsScalar(const char* src, std::size_t n, char* dst);
std::size_t CompactDigitsSse41(const char* src, std::size_t n, char* dst);
std::size_t CompactDigitsAvx512(const char* src, std::size_t n, char* dst);
std::size_t CompactDigitsNeon(const char* src, std::size_t n, char* dst);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H
