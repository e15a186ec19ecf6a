// tests/support/Base64Reference.h: the tolerant Base64 text codec written plainly, a
// character at a time, step by step as its rules read. The tests and fuzz targets hold the
// shipped codec, every kernel and the streaming classes to these results.
#ifndef TEXTKIT_TESTS_SUPPORT_BASE64REFERENCE_H
#define TEXTKIT_TESTS_SUPPORT_BASE64REFERENCE_H

#include <string>

namespace textkit::test {

// Same results and statuses as Base64::Encode, Base64::Decode, Base64Base::Format and
// Base64Base::Extract.
int ReferenceBase64Encode(const std::string& in, std::string& out, bool lineBreaks);
int ReferenceBase64Decode(const std::string& in, std::string& out, bool lineBreaks);
void ReferenceBase64Format(const std::string& in, std::string& out, unsigned long lineLength);
void ReferenceBase64Extract(const std::string& in, std::string& out, unsigned long lineLength);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_BASE64REFERENCE_H
