// textkit/strings/internal/CompactKernelFns.h: the kernels that take the whitespace out of
// validated hexadecimal text, one per instruction set (CompactScalar.cpp, CompactSse41.cpp,
// CompactAvx512.cpp).
//
// This header is included by files built with wide instruction-set flags: it must stay free of
// templates, inline functions and standard-library containers.
#ifndef TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H
#define TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H

#include <cstddef>

namespace textkit::internal {

// Copies the bytes of src[0, n) above ' ' to dst, in order, and returns how many it copied.
// REQUIRES: every byte of src is a hexadecimal digit or one of " \t\r\n"; dst holds n bytes.
std::size_t CompactDigitsScalar(const char* src, std::size_t n, char* dst);
std::size_t CompactDigitsSse41(const char* src, std::size_t n, char* dst);
std::size_t CompactDigitsAvx512(const char* src, std::size_t n, char* dst);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_COMPACTKERNELFNS_H
