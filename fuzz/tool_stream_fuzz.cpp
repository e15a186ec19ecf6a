// Fuzz target for the textkit tool's streaming adapters (tools/textkit/BlockStream.h and
// TextStream.h). The input is cut into blocks of random sizes, and the result must be what
// one pass over the whole text gives:
//   - both decoders give the same status, offset and bytes before the fault for any cutting;
//     a text without line feeds decodes under --strict -w 0 exactly as the library's Decode
//     (status, offset, bytes before the fault), and so does the default decoder when it has no
//     "=" before its last group (where the two rule sets meet);
//   - the encoder, at any width, writes the library's text cut into lines, and both decoders
//     read it back to the input;
//   - split, kv, hex -d and lower give what StringUtils::split, splitToKeyValueMap,
//     isHexString, fromHexString and u_tolower give for the whole text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"
#include "tools/textkit/BlockStream.h"
#include "tools/textkit/TextStream.h"

namespace {

using textkit::DecodeResult;
using textkit::Encoding;
using textkit::Padding;
namespace tool = textkit::tool;

// Cuts `text` into pieces of random sizes (some empty) and hands each to `take`.
template <typename Take>
void InPieces(const std::string& text, std::uint32_t seed, Take take) {
    std::mt19937 rng(seed);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto r = static_cast<std::uint32_t>(rng());
        const std::size_t n = std::min<std::size_t>(text.size() - pos, (r & 3) == 0 ? 0 : r % 19);
        take(text.data() + pos, n);
        pos += n;
    }
}

struct Decoded {
    bool ok;
    std::string bytes;
    tool::StreamFault fault;
    bool operator==(const Decoded& o) const {
        return ok == o.ok && bytes == o.bytes &&
               (ok || (fault.status == o.fault.status && fault.offset == o.fault.offset &&
                       fault.reason == o.fault.reason));
    }
};

template <typename Decoder, typename Make>
Decoded Run(Make make, const std::string& text, std::uint32_t seed, bool whole) {
    Decoder d = make();
    Decoded r{true, "", {}};
    if (whole) {
        r.ok = d.Update(text.data(), text.size(), &r.bytes);
    } else {
        InPieces(text, seed, [&](const char* p, std::size_t n) {
            if (r.ok) r.ok = d.Update(p, n, &r.bytes);
        });
    }
    if (r.ok) r.ok = d.Finish(&r.bytes);
    if (!r.ok) r.fault = d.error();
    return r;
}

std::string Wrap(const std::string& text, std::size_t width) {
    if (width == 0 || text.empty()) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += width) {
        out.append(text, i, width);
        out.push_back('\n');
    }
    return out;
}

void CheckDecoders(Encoding e, const std::string& text, std::size_t width, bool ignoreGarbage,
                   std::uint32_t seed) {
    auto strict = [&] { return tool::BlockStreamDecoder(e, width); };
    auto freeform = [&] { return tool::FreeformStreamDecoder(e, ignoreGarbage); };
    const Decoded s = Run<tool::BlockStreamDecoder>(strict, text, seed, true);
    const Decoded f = Run<tool::FreeformStreamDecoder>(freeform, text, seed, true);
    FUZZ_CHECK(Run<tool::BlockStreamDecoder>(strict, text, seed, false) == s);
    FUZZ_CHECK(Run<tool::FreeformStreamDecoder>(freeform, text, seed, false) == f);
    if (!s.ok) FUZZ_CHECK(s.fault.offset <= text.size());
    if (!f.ok) FUZZ_CHECK(f.fault.offset <= text.size());
    // Whatever --strict accepts, the default decoder accepts with the same bytes.
    if (s.ok) FUZZ_CHECK(f.ok && f.bytes == s.bytes);

    if (text.find('\n') != std::string::npos) return;
    std::string out(textkit::DecodedLength(e, text.data(), text.size()), '\0');
    const DecodeResult lib = textkit::Decode(e, text.data(), text.size(), out.data());
    out.resize(lib.written);
    if (width == 0) {
        FUZZ_CHECK(s.ok == static_cast<bool>(lib));
        FUZZ_CHECK(s.bytes == out);
        if (!lib) FUZZ_CHECK(s.fault.status == lib.status && s.fault.offset == lib.offset);
    }
    const std::size_t group = tool::GroupChars(e);
    const std::size_t lastGroup = text.empty() ? 0 : (text.size() - 1) / group * group;
    if (!ignoreGarbage && text.find('=') >= lastGroup) {
        out.assign(textkit::DecodedLength(e, text.data(), text.size()), '\0');
        const DecodeResult opt =
            textkit::Decode(e, text.data(), text.size(), out.data(), Padding::Optional);
        out.resize(opt.written);
        FUZZ_CHECK(f.ok == static_cast<bool>(opt));
        FUZZ_CHECK(f.bytes == out);
        if (!opt) FUZZ_CHECK(f.fault.status == opt.status && f.fault.offset == opt.offset);
    }
}

void CheckEncoder(Encoding e, const std::string& bytes, std::size_t width, std::uint32_t seed) {
    tool::BlockStreamEncoder encoder(e, width);
    std::string text;
    InPieces(bytes, seed, [&](const char* p, std::size_t n) { encoder.Update(p, n, &text); });
    encoder.Finish(&text);
    FUZZ_CHECK(text == Wrap(textkit::EncodeToString(e, bytes), width));
    const Decoded s = Run<tool::BlockStreamDecoder>(
        [&] { return tool::BlockStreamDecoder(e, width); }, text, seed, false);
    FUZZ_CHECK(s.ok && s.bytes == bytes);
    const Decoded f = Run<tool::FreeformStreamDecoder>(
        [&] { return tool::FreeformStreamDecoder(e, false); }, text, seed, false);
    FUZZ_CHECK(f.ok && f.bytes == bytes);
}

void CheckText(const std::string& text, char delimiter, char keyDelimiter, bool trim,
               std::uint32_t seed) {
    // split, one piece a line, over the text without its final line feed.
    std::string body = text;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    std::vector<std::string> pieces;
    StringUtils::split(&pieces, body, delimiter, trim);
    std::string expected;
    for (const std::string& p : pieces) expected += p + "\n";
    tool::PieceWriter writer(delimiter, trim);
    std::string written;
    InPieces(text, seed, [&](const char* p, std::size_t n) { writer.Update(p, n, &written); });
    writer.Finish(&written);
    FUZZ_CHECK(written == expected);

    std::map<std::string, std::string> pairs;
    StringUtils::splitToKeyValueMap(text, delimiter, keyDelimiter, pairs);
    tool::PairCollector collector(delimiter, keyDelimiter);
    InPieces(text, seed, [&](const char* p, std::size_t n) { collector.Update(p, n); });
    FUZZ_CHECK(collector.Finish() == pairs);

    int digits = 0;
    const bool hex = StringUtils::isHexString(text, &digits);
    tool::HexTextChecker checker;
    bool going = true;
    InPieces(text, seed, [&](const char* p, std::size_t n) {
        if (going) going = checker.Update(p, n);
    });
    FUZZ_CHECK(checker.Finish() == hex);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        FUZZ_CHECK(checker.digits() == static_cast<std::uint64_t>(digits));
    }
    if (hex) {
        tool::HexTextDecoder decoder(checker.digits());
        std::string bytes;
        InPieces(text, seed + 1,
                 [&](const char* p, std::size_t n) { decoder.Update(p, n, &bytes); });
        FUZZ_CHECK(bytes == StringUtils::fromHexString(text));
    }

    // lower: the first pass tells ill-formed UTF-8, which comes back unchanged, from
    // well-formed text, which the second maps piece by piece.
    tool::Utf8Checker utf8;
    InPieces(text, seed, [&](const char* p, std::size_t n) { utf8.Update(p, n); });
    const char* locales[] = {"root", "tr", "lt", "el"};
    const char* locale = locales[seed % 4];
    const std::string lower = StringUtils::u_tolower(text, locale);
    if (!utf8.Finish()) {
        FUZZ_CHECK(lower == text);
        return;
    }
    textkit::LowerCaseStream stream(locale);
    std::string mapped;
    bool ok = true;
    InPieces(text, seed + 2,
             [&](const char* p, std::size_t n) { ok = stream.Update(p, n, &mapped) && ok; });
    FUZZ_CHECK(ok && stream.Finish(&mapped));
    FUZZ_CHECK(mapped == lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint8_t shape = in.byte();
    const std::uint32_t seed = in.byte() | (std::uint32_t{in.byte()} << 8);
    const Encoding e = static_cast<Encoding>(mode % 5);
    const std::size_t widths[] = {0, 1, 2, 3, 4, 5, 7, 8, 76};
    const std::size_t width = widths[shape % 9];
    const std::string rest = in.rest();
    switch ((mode / 5) % 3) {
        case 0:
            CheckDecoders(e, rest, width, (shape & 0x80) != 0, seed);
            break;
        case 1:
            CheckEncoder(e, rest, width, seed);
            break;
        default: {
            const char delimiters[] = {',', '\n', ' ', '='};
            CheckText(rest, delimiters[shape & 3], delimiters[(shape >> 2) & 3], (shape & 16) != 0,
                      seed);
            break;
        }
    }
    return 0;
}
