// Fuzz target for the streaming Base64 encoder and decoder: for any split of an input into
// pieces, what Update and Finish append is what one Base64 call over the whole input gives,
// with and without line breaks; pieces may be read from the output string itself, and an
// object is ready for a new stream after Finish. The piecewise decoding runs on every kernel
// this CPU supports as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/Base64Stream.h"
#include "textkit/codec/internal/Base64Text.h"
#include "textkit/core/internal/CpuFeatures.h"

namespace {

// Feeds `pieces` to `stream`, appending to an output that starts as "prefix"; returns what was
// appended. With `aliased`, each piece is first copied to the end of the output and read from
// there, so an Update that grows the output must not lose its input.
template <typename Stream>
std::string Run(Stream& stream, const std::vector<std::string>& pieces, bool aliased) {
    const std::string prefix = "prefix";
    std::string out = prefix;
    for (const std::string& piece : pieces) {
        if (aliased) {
            const std::size_t at = out.size();
            out += piece;
            stream.Update(out.data() + at, piece.size(), &out);
            FUZZ_CHECK(out.compare(at, piece.size(), piece) == 0);
            out.erase(at, piece.size());
        } else {
            stream.Update(piece.empty() ? nullptr : piece.data(), piece.size(), &out);
        }
    }
    stream.Finish(&out);
    FUZZ_CHECK(out.compare(0, prefix.size(), prefix) == 0);
    return out.substr(prefix.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    const bool lineBreaks = (flags & 1) != 0;
    const bool aliased = (flags & 2) != 0;
    std::vector<std::string> pieces;
    std::string whole;
    while (in.remaining() > 0) {
        pieces.push_back(in.shortString());
        whole += pieces.back();
    }

    Base64 codec;
    std::string expected;
    codec.Decode(whole, expected, lineBreaks);
    textkit::Base64StreamDecoder decoder(lineBreaks);
    FUZZ_CHECK(Run(decoder, pieces, aliased) == expected);
    FUZZ_CHECK(Run(decoder, pieces, !aliased) == expected);
    using namespace textkit::internal;
    ForEachSupportedKernel(kRadixKernels, [&](const RadixKernel& kernel) {
        Base64DecodeState state;
        state.lineBreaks = lineBreaks;
        std::string bytes;
        for (const std::string& piece : pieces) {
            // Exactly the room promised, so that AddressSanitizer sees a write past it.
            std::vector<unsigned char> room(Base64MaxDecoded(state, piece.size()));
            const std::size_t n =
                Base64DecodePiece(kernel, state, piece.data(), piece.size(), room.data());
            FUZZ_CHECK(n <= room.size());
            bytes.append(reinterpret_cast<const char*>(room.data()), n);
        }
        FUZZ_CHECK(bytes == expected);
    });

    codec.Encode(whole, expected, lineBreaks);
    textkit::Base64StreamEncoder encoder(lineBreaks);
    const std::string encoded = Run(encoder, pieces, aliased);
    FUZZ_CHECK(encoded == expected);
    FUZZ_CHECK(Run(encoder, pieces, !aliased) == expected);

    // The encoder's text, cut at the same places, decodes back through the stream.
    std::vector<std::string> textPieces;
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        const std::size_t n = std::min(piece.size(), encoded.size() - at);
        textPieces.push_back(encoded.substr(at, n));
        at += n;
    }
    textPieces.push_back(encoded.substr(at));
    textkit::Base64StreamDecoder roundTrip(lineBreaks);
    FUZZ_CHECK(Run(roundTrip, textPieces, aliased) == whole);
    return 0;
}
