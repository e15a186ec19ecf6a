// stream_codec: Base64 over a file of any size, in memory bounded by one block.
//
// It reads the input in blocks of 64 KiB, hands each to textkit::Base64StreamEncoder (or
// Base64StreamDecoder), writes what comes back and reuses the output string for the next
// block, so a file of many GiB takes no more memory than a small one. The result is byte for
// byte what one Base64::Encode or Base64::Decode over the whole file would give, wrapped in
// 76-character lines.
//
//   stream_codec encode|decode INPUT OUTPUT     ("-" for standard input or output)

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <textkit/codec/Base64Stream.h>

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::FILE* OpenFile(const char* path, const char* mode, std::FILE* standard) {
    return std::strcmp(path, "-") == 0 ? standard : std::fopen(path, mode);
}

// Runs the bytes of `in` through `codec` into `out`; Codec is either stream class. Returns
// false on a read or write error.
template <typename Codec>
bool Stream(Codec& codec, std::FILE* in, std::FILE* out, std::size_t* largestOutput) {
    std::vector<char> block(kBlockSize);
    std::string text;
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in);
        text.clear();  // keeps its capacity: no allocation after the first block
        if (got > 0) {
            codec.Update(block.data(), got, &text);
        } else {
            if (std::ferror(in)) return false;
            codec.Finish(&text);  // the last group, padded
        }
        if (text.size() > *largestOutput) *largestOutput = text.size();
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
        if (got == 0) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "encode") != 0 && std::strcmp(argv[1], "decode") != 0)) {
        std::fprintf(stderr, "usage: stream_codec encode|decode INPUT OUTPUT\n");
        return 2;
    }
    const bool encode = std::strcmp(argv[1], "encode") == 0;
    std::FILE* in = OpenFile(argv[2], "rb", stdin);
    if (in == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::FILE* out = OpenFile(argv[3], "wb", stdout);
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }

    std::size_t largest = 0;
    bool ok;
    if (encode) {
        textkit::Base64StreamEncoder encoder(/*lineBreaks=*/true);
        ok = Stream(encoder, in, out, &largest);
    } else {
        // Tolerant, as Base64::Decode: it never rejects a text. For text that must be
        // rejected when malformed, see strict_decode.cpp.
        textkit::Base64StreamDecoder decoder(/*lineBreaks=*/true);
        ok = Stream(decoder, in, out, &largest);
    }
    const long long read = std::ftell(in);
    if (out != stdout && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "stream_codec: read or write error\n");
        return 1;
    }
    // Memory is bounded by the block: the largest output string held, whatever the input size.
    std::fprintf(stderr,
                 "stream_codec: %s %lld bytes in blocks of %zu; largest output held: %zu bytes\n",
                 argv[1], read, kBlockSize, largest);
    return 0;
}
