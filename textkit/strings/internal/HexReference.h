// textkit/strings/internal/HexReference.h: plain implementations of the hexadecimal text
// operations, written step by step with no tables and no kernels.
//
// They are the oracle that the tests hold every kernel against; nothing in the library calls
// them.
#ifndef TEXTKIT_STRINGS_INTERNAL_HEXREFERENCE_H
#define TEXTKIT_STRINGS_INTERNAL_HEXREFERENCE_H

#include <cstddef>
#include <string>

namespace textkit::internal {

std::string ReferenceToHexString(const std::string& s);
bool ReferenceIsHexString(const std::string& s, std::size_t* digitCount);
std::string ReferenceFromHexString(const std::string& s);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_HEXREFERENCE_H
