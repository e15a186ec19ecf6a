// strict_decode: decode text that must be rejected, not repaired, when it is malformed.
//
// textkit::Decode accepts exactly the texts textkit::Encode writes. On anything else it says
// what is wrong and where: the offset of the first character at fault, and how many bytes the
// whole groups before it decoded to. This program reports both, and still writes those good
// bytes, as a program that salvages what it can would.
//
//   strict_decode [--base16|--base32|--base32hex|--base64|--base64url] [FILE]
//
// FILE (standard input when absent) holds one text without line breaks (a trailing line feed
// is allowed). The bytes go to standard output; the exit status is 1 for a rejected text.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <textkit/codec/BlockCodec.h>

namespace {

struct Named {
    const char* option;
    textkit::Encoding encoding;
};
constexpr Named kEncodings[] = {
    {"--base16", textkit::Encoding::Base16},       {"--base32", textkit::Encoding::Base32},
    {"--base32hex", textkit::Encoding::Base32Hex}, {"--base64", textkit::Encoding::Base64},
    {"--base64url", textkit::Encoding::Base64Url},
};

}  // namespace

int main(int argc, char** argv) {
    textkit::Encoding encoding = textkit::Encoding::Base64;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (const Named& n : kEncodings) {
            if (std::strcmp(argv[i], n.option) == 0) {
                encoding = n.encoding;
                known = true;
            }
        }
        if (!known && argv[i][0] != '-' && path == nullptr) {
            path = argv[i];
        } else if (!known) {
            std::fprintf(stderr,
                         "usage: strict_decode [--base16|--base32|--base32hex|--base64|"
                         "--base64url] [FILE]\n");
            return 2;
        }
    }

    std::FILE* in = path == nullptr ? stdin : std::fopen(path, "rb");
    if (in == nullptr) {
        std::perror(path);
        return 1;
    }
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
        text.append(block, got);
    if (!text.empty() && text.back() == '\n') text.pop_back();

    // The raw call writes into a buffer the caller sizes: DecodedLength bounds what any text
    // of this length decodes to, and nothing past it is ever written.
    std::vector<unsigned char> bytes(textkit::DecodedLength(encoding, text.data(), text.size()));
    const textkit::DecodeResult r =
        textkit::Decode(encoding, text.data(), text.size(), bytes.data());
    std::fwrite(bytes.data(), 1, r.written,
                stdout);  // all of it, or the whole groups before a fault
    std::fflush(stdout);
    if (r) return 0;

    // offset == size: the text ended too early (a missing "=", a group cut short).
    std::fprintf(stderr, "strict_decode: invalid %s text at offset %zu: %s",
                 textkit::EncodingName(encoding), r.offset, textkit::DescribeStatus(r.status));
    if (r.offset < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[r.offset]);
        if (c > 0x20 && c < 0x7f) {
            std::fprintf(stderr, " ('%c')", c);
        } else {
            std::fprintf(stderr, " (byte 0x%02x)", c);
        }
    } else {
        std::fprintf(stderr, " (the text ends there)");
    }
    std::fprintf(stderr, "; the %zu bytes before it were written\n", r.written);
    return 1;
}
