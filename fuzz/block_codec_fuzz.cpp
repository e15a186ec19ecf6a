// Fuzz target for the strict block codecs (every encoding of BlockCodec.h), under each padding
// rule. The first byte picks the encoding (its low four bits: the value of Encoding, so that a
// seed keeps its encoding when one is added; an unused value ends the run) and the padding
// rule (the rest, modulo 3):
//   - the input as bytes: Encode writes EncodedLength characters, and decoding them gives the
//     bytes back, through the raw-buffer call and the string call;
//   - the input as text: Validate gives the reference decoder's verdict and, for RFC 4648,
//     accepts it exactly when a plain bit reader finds bytes whose encoding is that text; Decode,
//     into a buffer of exactly DecodedLength bytes, returns what Validate returned, and when
//     accepted its bytes encode back to the text; when rejected, DecodeToString leaves its output
//     empty;
//   - every set of bulk loops this CPU supports (and none) gives the reference implementation's
//     result, byte for byte and fault for fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "support/BlockCodecTestKernels.h"
#include "support/BlockReference.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/codec/internal/BlockCodecImpl.h"

namespace {

using textkit::DecodeResult;
using textkit::DecodeStatus;
using textkit::Encoding;
using textkit::Padding;

// The reference encoding.
std::string RefEncode(Encoding e, const std::string& bytes, bool pad) {
    std::string out(bytes.size() * 8 + 8, '\0');
    out.resize(textkit::test::ReferenceEncode(
        e, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), pad));
    return out;
}

// Reads every character of `text` as its value, whatever the length and padding, and says
// whether that succeeded; the caller then checks that encoding the bytes gives `text` back.
bool RefLooseDecode(Encoding e, const std::string& text, std::string* bytes) {
    const textkit::test::ReferenceShape& shape = *textkit::test::ReferenceShapeOf(e);
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '=') --end;
    unsigned buffer = 0, held = 0;
    bytes->clear();
    for (std::size_t i = 0; i < end; ++i) {
        char c = text[i];
        if (shape.caseless && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const char* hit = c == '\0' ? nullptr : std::strchr(shape.alphabet, c);
        if (hit == nullptr) return false;
        buffer = (buffer << shape.bits) | static_cast<unsigned>(hit - shape.alphabet);
        held += shape.bits;
        if (held >= 8) {
            held -= 8;
            *bytes += static_cast<char>((buffer >> held) & 255);
        }
        buffer &= (1u << held) - 1;
    }
    return true;
}

bool RefValid(Encoding e, const std::string& text, Padding padding) {
    std::string bytes;
    if (!RefLooseDecode(e, text, &bytes)) return false;
    std::string canonical = text;
    if (textkit::test::ReferenceShapeOf(e)->caseless) {
        for (char& c : canonical) {
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const bool padded = RefEncode(e, bytes, true) == canonical;
    const bool unpadded = RefEncode(e, bytes, false) == canonical;
    switch (padding) {
        case Padding::Required:
            return padded;
        case Padding::Forbidden:
            return unpadded;
        case Padding::Optional:
            return padded || unpadded;
    }
    return false;
}

bool Same(const DecodeResult& a, const DecodeResult& b) {
    return a.status == b.status && a.offset == b.offset && a.written == b.written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const std::uint8_t selector = in.byte();
    const auto encoding = static_cast<Encoding>(selector & 15);
    const auto padding = static_cast<Padding>((selector >> 4) % 3);
    const textkit::test::ReferenceShape* shape = textkit::test::ReferenceShapeOf(encoding);
    if (textkit::DescribeEncoding(encoding) == nullptr) return 0;
    FUZZ_CHECK(shape != nullptr);  // every encoding has a reference
    const bool bits = shape->kind == textkit::test::ReferenceKind::Bits;
    const bool grouped = shape->groupChars != 0;
    std::string input = in.rest();
    // Base58 is quadratic, in the library and more so in the reference.
    if (!grouped && input.size() > 1024) input.resize(1024);

    // The input as bytes.
    for (bool pad : {true, false}) {
        const std::size_t bound = textkit::EncodedLength(encoding, input.size(), pad);
        std::unique_ptr<char[]> text(new char[bound + 1]);
        const std::size_t length =
            textkit::Encode(encoding, input.data(), input.size(), text.get(), pad);
        FUZZ_CHECK(grouped ? length == bound : length <= bound);
        const std::string encoded(text.get(), length);
        FUZZ_CHECK(encoded == RefEncode(encoding, input, pad));
        FUZZ_CHECK(textkit::EncodeToString(encoding, input, pad) == encoded);
        const Padding rule = pad || !shape->padded ? Padding::Required : Padding::Forbidden;
        for (Padding p : {rule, Padding::Optional}) {
            std::string decoded = "left over";
            const DecodeResult r = textkit::DecodeToString(encoding, encoded, &decoded, p);
            FUZZ_CHECK(r && r.written == input.size() && r.offset == encoded.size());
            FUZZ_CHECK(decoded == input);
        }
    }

    // The input as text.
    const DecodeResult verdict = textkit::Validate(encoding, input.data(), input.size(), padding);
    if (bits) FUZZ_CHECK(bool(verdict) == RefValid(encoding, input, padding));
    FUZZ_CHECK(verdict.offset <= input.size());
    const std::size_t room = textkit::DecodedLength(encoding, input.data(), input.size());
    FUZZ_CHECK(verdict.written <= room);
    FUZZ_CHECK(verdict.written <= textkit::MaxDecodedLength(encoding, input.size()));
    // Exactly `room` bytes, so that AddressSanitizer sees any write past it.
    std::unique_ptr<unsigned char[]> out(new unsigned char[room]);
    const DecodeResult decoded =
        textkit::Decode(encoding, input.data(), input.size(), out.get(), padding);
    FUZZ_CHECK(Same(decoded, verdict));
    std::string bytes = "left over";
    const DecodeResult viaString = textkit::DecodeToString(encoding, input, &bytes, padding);
    FUZZ_CHECK(Same(viaString, verdict));
    std::string inPlace = input;  // the text may be a view of the output
    FUZZ_CHECK(Same(textkit::DecodeToString(encoding, inPlace, &inPlace, padding), verdict));
    FUZZ_CHECK(inPlace == bytes);
    if (verdict) {
        FUZZ_CHECK((grouped ? verdict.written == room : verdict.written <= room) &&
                   verdict.offset == input.size());
        const std::string written(reinterpret_cast<const char*>(out.get()), decoded.written);
        FUZZ_CHECK(bytes == written);
        if (bits) {
            std::string reference;
            FUZZ_CHECK(RefLooseDecode(encoding, input, &reference) && reference == written);
        } else {
            FUZZ_CHECK(RefEncode(encoding, written, true) == input);  // no padding, one case
        }
    } else {
        FUZZ_CHECK(verdict.status != DecodeStatus::Ok);
        FUZZ_CHECK(bytes.empty());
        // The whole groups before the fault were written, correctly.
        if (bits) {
            std::string reference;
            const std::string head = input.substr(0, verdict.offset);
            RefLooseDecode(encoding, head, &reference);
            FUZZ_CHECK(verdict.written <= reference.size());
            FUZZ_CHECK(std::memcmp(out.get(), reference.data(), verdict.written) == 0);
        }
        FUZZ_CHECK(grouped
                       ? verdict.written <= verdict.offset / shape->groupChars * shape->groupBytes
                       : verdict.written == 0);
    }

    // Every kernel against the literal reference.
    namespace internal = textkit::internal;
    const internal::BlockTraits& traits = *internal::TraitsOf(encoding);
    const auto* bytesIn = reinterpret_cast<const unsigned char*>(input.data());
    std::unique_ptr<unsigned char[]> expected(new unsigned char[room]);
    const DecodeResult reference = textkit::test::ReferenceDecode(
        encoding, input.data(), input.size(), expected.get(), padding);
    FUZZ_CHECK(Same(reference, verdict));
    for (const auto& [name, loops] : textkit::test::LoopsFor(encoding)) {
        for (bool pad : {true, false}) {
            const std::size_t bound = textkit::EncodedLength(encoding, input.size(), pad);
            std::unique_ptr<char[]> text(new char[bound]);
            std::unique_ptr<char[]> want(new char[8 * input.size() + 8]);
            const std::size_t length =
                internal::EncodeWith(traits, loops, bytesIn, input.size(), text.get(), pad);
            FUZZ_CHECK(textkit::test::ReferenceEncode(encoding, bytesIn, input.size(), want.get(),
                                                      pad) == length);
            FUZZ_CHECK(std::memcmp(text.get(), want.get(), length) == 0);
        }
        std::unique_ptr<unsigned char[]> got(new unsigned char[room]);
        const DecodeResult r =
            internal::DecodeWith(traits, loops, input.data(), input.size(), got.get(), padding);
        FUZZ_CHECK(Same(r, reference));
        FUZZ_CHECK(std::memcmp(got.get(), expected.get(), r.written) == 0);
        FUZZ_CHECK(
            Same(internal::DecodeWith(traits, loops, input.data(), input.size(), nullptr, padding),
                 reference));
    }
    return 0;
}
