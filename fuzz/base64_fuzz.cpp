// Fuzz target for the tolerant Base64 decoder and the encoder: the public Decode against a
// plain reference that follows the decoding steps literally (with and without line breaks),
// Encode against the encoding rules, and Decode(Encode(x)) == x for every combination of
// line-break flags; through the public calls (output aliasing the input included) and with
// every kernel this CPU supports, under the CPU's cache sizes and under small ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "support/Base64Reference.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/internal/Base64Text.h"
#include "textkit/core/internal/CacheInfo.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixAlphabets.h"

namespace {

std::string RefEncode(const std::string& in, bool lineBreaks) {
    std::string out;
    textkit::test::ReferenceBase64Encode(in, out, lineBreaks);
    return out;
}

std::string RefDecode(const std::string& in, bool lineBreaks) {
    std::string out;
    textkit::test::ReferenceBase64Decode(in, out, lineBreaks);
    return out;
}

// memcmp, for buffers that may be empty (and then null).
bool SameBytes(const void* a, const void* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    // Bit 0: line breaks; bits 1-5: where the input starts within a 32-byte block, bit 6: the
    // alphabet and bit 7: where the output starts, for the raw kernel calls below.
    const std::uint8_t flags = in.byte();
    const bool lineBreaks = (flags & 1) != 0;
    const std::string input = in.rest();
    Base64 codec;
    // Long inputs (a run with a larger -max_len reaches them) take every treatment of memory
    // that the kernels choose by size against the caches: for three lengths in four the sizes
    // are made small.
    using textkit::internal::CacheSizes;
    static const CacheSizes machine = textkit::internal::CpuCacheSizes();
    const CacheSizes sizes[4] = {
        machine, {1024, 16384, 1u << 20}, {1024, 8192, 96 * 1024}, {1024, 16384, 16384}};
    textkit::internal::SetCpuCacheSizesForTesting(sizes[size % 4]);

    std::string out = "left over";
    const int status = codec.Decode(input, out, lineBreaks);
    FUZZ_CHECK(status == (input.empty() ? 1 : 0));
    const std::string expected = RefDecode(input, lineBreaks);
    FUZZ_CHECK(out == expected);
    std::string same = input;
    FUZZ_CHECK(codec.Decode(same, same, lineBreaks) == status);
    FUZZ_CHECK(same == expected);

    using namespace textkit::internal;
    ForEachSupportedKernel(kRadixKernels, [&](const RadixKernel& kernel) {
        std::string decoded = "left over";
        FUZZ_CHECK(Base64DecodeWith(kernel, input, decoded, lineBreaks) == status);
        FUZZ_CHECK(decoded == expected);
        for (bool encodeBreaks : {false, true}) {
            std::string encoded = "left over";
            Base64EncodeWith(kernel, input, encoded, encodeBreaks);
            FUZZ_CHECK(encoded == RefEncode(input, encodeBreaks));
        }
    });

    // The raw loops at every alignment, on exact-size buffers, against the portable row.
    const std::size_t inOffset = (flags >> 1) & 31, outOffset = (flags & 0x80) ? 16 : 0;
    const RadixAlphabet& alphabet = (flags & 0x40) ? kBase64UrlAlphabet : kBase64Alphabet;
    const std::size_t n = input.size();
    std::unique_ptr<char[]> source(new char[inOffset + n]);
    std::memcpy(source.get() + inOffset, input.data(), n);
    const char* text = source.get() + inOffset;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const RadixKernel& portable = kRadixKernels[std::size(kRadixKernels) - 1];
    std::vector<unsigned char> wantBytes(n / 4 * 3);
    const std::size_t wantStop = portable.decode64(text, n, wantBytes.data(), alphabet);
    std::vector<char> wantText(n / 3 * 4);
    FUZZ_CHECK(portable.encode64(bytes, n, wantText.data(), alphabet) == n / 3 * 3);
    ForEachSupportedKernel(kRadixKernels, [&](const RadixKernel& kernel) {
        std::unique_ptr<unsigned char[]> decoded(new unsigned char[outOffset + n / 4 * 3]);
        const std::size_t stop = kernel.decode64(text, n, decoded.get() + outOffset, alphabet);
        FUZZ_CHECK(stop == wantStop);
        FUZZ_CHECK(SameBytes(decoded.get() + outOffset, wantBytes.data(), stop / 4 * 3));
        std::unique_ptr<char[]> encoded(new char[outOffset + n / 3 * 4]);
        FUZZ_CHECK(kernel.encode64(bytes, n, encoded.get() + outOffset, alphabet) == n / 3 * 3);
        FUZZ_CHECK(SameBytes(encoded.get() + outOffset, wantText.data(), n / 3 * 4));
    });

    // The input as bytes: encode, compare, decode again with either flag.
    for (bool encodeBreaks : {false, true}) {
        std::string encoded = "left over";
        FUZZ_CHECK(codec.Encode(input, encoded, encodeBreaks) == (input.empty() ? 1 : 0));
        FUZZ_CHECK(encoded == RefEncode(input, encodeBreaks));
        std::string inPlace = input;
        codec.Encode(inPlace, inPlace, encodeBreaks);
        FUZZ_CHECK(inPlace == encoded);
        for (bool decodeBreaks : {false, true}) {
            std::string decoded = "left over";
            codec.Decode(encoded, decoded, decodeBreaks);
            FUZZ_CHECK(decoded == input);
        }
        // Line ends written as CR LF decode the same.
        if (encodeBreaks) {
            std::string crlf;
            for (char c : encoded) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            std::string decoded;
            codec.Decode(crlf, decoded, false);
            FUZZ_CHECK(decoded == input);
        }
    }
    return 0;
}
