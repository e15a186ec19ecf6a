// tests/support/FindReference.h: substring search position by position, byte by byte: the
// oracle the search kernels are tested against.
#ifndef TEXTKIT_TESTS_SUPPORT_FINDREFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_FINDREFERENCE_H

#include <cstddef>

namespace textkit::test {

// The position of the first occurrence of needle[0, m) in hay[0, n), or
// textkit::internal::kNotFound.
std::size_t FindReference(const char* hay, std::size_t n, const char* needle, std::size_t m);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_FINDREFERENCE_H
