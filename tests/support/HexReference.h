// tests/support/HexReference.h: plain implementations of the hexadecimal text
// operations, written step by step with no tables and no kernels.
//
// They are the oracle that the tests and fuzz targets hold every kernel against.
#ifndef TEXTKIT_TESTS_SUPPORT_HEXREFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_HEXREFERENCE_H

#include <cstddef>
#include <string>

namespace textkit::test {

std::string ReferenceToHexString(const std::string& s);
bool ReferenceIsHexString(const std::string& s, std::size_t* digitCount);
std::string ReferenceFromHexString(const std::string& s);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_HEXREFERENCE_H
