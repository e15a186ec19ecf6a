// textkit/strings/internal/HexText.h: the hexadecimal text operations with an explicit kernel.
//
// StringUtils::toHexString, isHexString and fromHexString call these with ActiveRadixKernel();
// tests call them with every row the CPU supports.
#ifndef TEXTKIT_STRINGS_INTERNAL_HEXTEXT_H
#define TEXTKIT_STRINGS_INTERNAL_HEXTEXT_H

#include <cstddef>
#include <string>

#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"
#include "textkit/strings/internal/CompactKernels.h"

namespace textkit::internal {

std::string ToHexStringWith(const RadixKernel& kernel, const std::string& s);

// Like StringUtils::isHexString, but counts into a size_t, which cannot overflow.
bool IsHexStringWith(const RadixKernel& kernel, const std::string& s, std::size_t* digitCount);

// With the whitespace-removal kernel given too; the two-argument form uses the active one.
std::string FromHexStringWith(const RadixKernel& kernel, const CompactKernel& compact,
                              const std::string& s);
std::string FromHexStringWith(const RadixKernel& kernel, const std::string& s);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_HEXTEXT_H
