// Fuzz target for line wrapping: Format and Extract against plain references for any line
// length, and Extract(Format(x, n), n) == x for every line length n >= 1, whatever x holds
// (line feeds of its own included).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "support/Base64Reference.h"
#include "textkit/codec/Base64.h"

namespace {

std::string RefFormat(const std::string& in, unsigned long lineLength) {
    std::string out;
    textkit::test::ReferenceBase64Format(in, out, lineLength);
    return out;
}

std::string RefExtract(const std::string& in, unsigned long lineLength) {
    std::string out;
    textkit::test::ReferenceBase64Extract(in, out, lineLength);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    // Mostly short lines, sometimes the codec's 76 or a length no text reaches.
    const std::uint8_t pick = in.byte();
    unsigned long lineLength = pick & 63;
    if (pick >= 0xF0) lineLength = 76;
    if (pick == 0xFF) lineLength = ~0UL;
    const std::string text = in.rest();
    Base64 codec;

    std::string formatted = "left over";
    codec.Format(text, formatted, lineLength);
    FUZZ_CHECK(formatted == RefFormat(text, lineLength));

    std::string extracted = "left over";
    codec.Extract(text, extracted, lineLength);
    FUZZ_CHECK(extracted == RefExtract(text, lineLength));

    std::string same = text;
    codec.Format(same, same, lineLength);
    FUZZ_CHECK(same == formatted);
    same = text;
    codec.Extract(same, same, lineLength);
    FUZZ_CHECK(same == extracted);

    if (lineLength >= 1) {
        codec.Extract(formatted, extracted, lineLength);
        FUZZ_CHECK(extracted == text);
    }
    return 0;
}
