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

// Texts of digits only, up to this many after the prefix (keys, hashes, identifiers), are
// decoded by DecodeShortHexDigits: for them the kernels' dispatch and set-up and the passes for
// whitespace cost more than the decoding.
constexpr std::size_t kShortHexDigits = 128;

// StringUtils::fromHexString for a text of at most kShortHexDigits digits after the prefix and
// nothing else: true with *out set for such a text; false for any other (*out then holds
// scratch), which FromHexStringWith takes.
bool FromShortHexString(const std::string& s, std::string* out);

// Decodes text[0, n) (n even, at most kShortHexDigits) to dst[0, n / 2) and returns true when it
// holds digits only (either case); false for any other byte (dst then holds scratch). Reads
// only text[0, n) and writes only dst[0, n / 2). Portable code (SSE2 on x86-64).
bool DecodeShortHexDigits(const char* text, std::size_t n, unsigned char* dst);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_HEXTEXT_H
