// Fuzz target for the textkit tool's streaming adapters (tools/textkit/BlockStream.h and
// TextStream.h), for every encoding with groups. The input is cut into blocks of random sizes, and
// the result must be what one pass over the whole text gives:
//   - both decoders give the same status, offset and bytes before the fault for any cutting;
//     a text without line feeds decodes under --strict -w 0 exactly as the library's Decode
//     (status, offset, bytes before the fault), and so does the default decoder when it has no
//     "=" before its last group (where the two rule sets meet), reading a last character with
//     bits the encoder leaves zero as if they were cleared;
//   - the encoder, at any width, writes the library's text cut into lines, and both decoders
//     read it back to the input;
//   - split, kv, hex -d and lower give what StringUtils::split, splitToKeyValueMap,
//     fromHexString and u_tolower give for the whole text, and where that call needs the
//     whole text first (ill-formed UTF-8, an odd number of hexadecimal digits beyond what is
//     kept) or a limit is reached, the fault and the output before it that the tool's help
//     describes, at the same offset for every cutting.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <random>
#include <string>
#include <tuple>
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

// The library's decoding with optional padding of `text` as the default decoder reads it: a
// last character with bits that the encoder leaves zero counts as the character with those
// bits cleared (as coreutils reads it).
DecodeResult DecodeMended(Encoding e, std::string text, std::string* out) {
    const textkit::EncodingInfo* info = textkit::DescribeEncoding(e);
    const std::size_t radix = std::strlen(info->alphabet);
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < radix) ++bits;
    for (;;) {
        out->assign(textkit::DecodedLength(e, text.data(), text.size()), '\0');
        const DecodeResult r =
            textkit::Decode(e, text.data(), text.size(), out->data(), Padding::Optional);
        out->resize(r.written);
        if (r.status != textkit::DecodeStatus::NonZeroPadBits) return r;
        const unsigned spare = (r.offset % info->groupChars + 1) * bits % 8;
        const char* at = std::strchr(info->alphabet, text[r.offset]);
        if ((std::size_t{1} << bits) != radix || spare == 0 || at == nullptr) return r;
        const auto value = static_cast<std::size_t>(at - info->alphabet);
        text[r.offset] = info->alphabet[value & ~((std::size_t{1} << spare) - 1)];
    }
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
    // Where only whole groups are taken (Z85), a short last group is the tool's fault alone.
    const std::size_t group = tool::GroupChars(e);
    if (textkit::DescribeEncoding(e)->wholeGroups && text.size() % group != 0) return;
    std::string out(textkit::DecodedLength(e, text.data(), text.size()), '\0');
    const DecodeResult lib = textkit::Decode(e, text.data(), text.size(), out.data());
    out.resize(lib.written);
    if (width == 0) {
        FUZZ_CHECK(s.ok == static_cast<bool>(lib));
        FUZZ_CHECK(s.bytes == out);
        if (!lib) FUZZ_CHECK(s.fault.status == lib.status && s.fault.offset == lib.offset);
    }
    const std::size_t lastGroup = text.empty() ? 0 : (text.size() - 1) / group * group;
    if (!ignoreGarbage && text.find('=') >= lastGroup) {
        const DecodeResult opt = DecodeMended(e, text, &out);
        FUZZ_CHECK(f.ok == static_cast<bool>(opt));
        FUZZ_CHECK(f.bytes == out);
        if (!opt) FUZZ_CHECK(f.fault.status == opt.status && f.fault.offset == opt.offset);
    }
}

void CheckEncoder(Encoding e, const std::string& bytes, std::size_t width, std::uint32_t seed) {
    tool::BlockStreamEncoder encoder(e, width);
    std::string text;
    InPieces(bytes, seed, [&](const char* p, std::size_t n) { encoder.Update(p, n, &text); });
    if (!encoder.Finish(&text)) {
        // Whole groups only (Z85): the units of kWholeGroupUnit bytes before the rest.
        FUZZ_CHECK(textkit::DescribeEncoding(e)->wholeGroups &&
                   bytes.size() % tool::GroupBytes(e) != 0);
        const std::size_t units = bytes.size() / tool::kWholeGroupUnit * tool::kWholeGroupUnit;
        std::string expected = Wrap(textkit::EncodeToString(e, bytes.substr(0, units)), width);
        if (width != 0 && units / tool::GroupBytes(e) * tool::GroupChars(e) % width != 0) {
            expected.pop_back();  // the line is not ended
        }
        FUZZ_CHECK(text == expected);
        return;
    }
    FUZZ_CHECK(text == Wrap(textkit::EncodeToString(e, bytes), width));
    const Decoded s = Run<tool::BlockStreamDecoder>(
        [&] { return tool::BlockStreamDecoder(e, width); }, text, seed, false);
    FUZZ_CHECK(s.ok && s.bytes == bytes);
    const Decoded f = Run<tool::FreeformStreamDecoder>(
        [&] { return tool::FreeformStreamDecoder(e, false); }, text, seed, false);
    FUZZ_CHECK(f.ok && f.bytes == bytes);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What hex -d gives for the whole text, from the rules as its help states them: the bytes of
// the digit pairs from the first, and for a well-formed text of at most `held` digits exactly
// fromHexString; a fault at the first byte that cannot belong, or, for an odd number of more
// than `held` digits, at the last digit.
struct HexResult {
    bool ok = true;
    std::string bytes;
    std::uint64_t offset = 0;
    bool operator==(const HexResult& o) const {
        return ok == o.ok && bytes == o.bytes && (ok || offset == o.offset);
    }
};

HexResult ExpectedHex(const std::string& text, std::uint64_t held) {
    HexResult r;
    if (text.empty() || text[0] != '0') return {false, "", 0};
    if (text.size() < 2 || (text[1] != 'x' && text[1] != 'X')) return {false, "", 1};
    std::string digits;
    std::uint64_t lastDigit = 0;
    auto pairs = [&] {
        std::string even = "0x" + digits.substr(0, digits.size() / 2 * 2);
        return StringUtils::fromHexString(even);
    };
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (IsHexDigit(text[i])) {
            digits.push_back(text[i]);
            lastDigit = i;
        } else if (!IsSpace(text[i])) {
            return {false, pairs(), i};
        }
    }
    if (digits.size() % 2 == 0) return {true, pairs(), 0};
    if (digits.size() <= held) return {true, StringUtils::fromHexString(text), 0};
    return {false, pairs(), lastDigit};
}

void CheckText(const std::string& text, char delimiter, char keyDelimiter, bool trim,
               std::uint32_t seed) {
    // Limits small enough to be reached, from the seed's top bits (0: the tool's own).
    const std::size_t small = (seed >> 12) & 7;

    // split, one piece a line, over the text without its final line feed; with --trim, a
    // stretch of white space inside a piece that changes character more than `maxRuns` times
    // is a fault where the change too many starts.
    std::string body = text;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    std::vector<std::string> pieces;
    StringUtils::split(&pieces, body, delimiter, trim);
    std::string expected;
    for (const std::string& p : pieces) expected += p + "\n";
    const std::size_t maxRuns = small == 0 ? tool::PieceWriter::kMaxRuns : small;
    long splitFault = -1;
    if (trim) {
        bool started = false;
        std::size_t runs = 0;
        for (std::size_t i = 0; i < body.size() && splitFault < 0; ++i) {
            const char c = body[i];
            if (c == delimiter) {
                started = false;
                runs = 0;
            } else if (!IsSpace(c)) {
                started = true;
                runs = 0;
            } else if (started && (runs == 0 || body[i - 1] != c) && ++runs > maxRuns) {
                splitFault = static_cast<long>(i);
            }
        }
    }
    auto split = [&](bool whole) {
        tool::PieceWriter writer(delimiter, trim, {}, maxRuns);
        std::string written;
        bool ok = true;
        if (whole) {
            ok = writer.Update(text.data(), text.size(), &written);
        } else {
            InPieces(text, seed, [&](const char* p, std::size_t n) {
                if (ok) ok = writer.Update(p, n, &written);
            });
        }
        if (ok) writer.Finish(&written);
        return std::make_tuple(ok, written, ok ? 0 : writer.fault().offset);
    };
    const auto splitWhole = split(true);
    FUZZ_CHECK(split(false) == splitWhole);
    FUZZ_CHECK(std::get<0>(splitWhole) == (splitFault < 0));
    if (splitFault < 0) {
        FUZZ_CHECK(std::get<1>(splitWhole) == expected);
    } else {
        FUZZ_CHECK(std::get<2>(splitWhole) == static_cast<std::uint64_t>(splitFault));
        // What was written is the pieces before the fault, then the start of the piece that
        // holds it.
        FUZZ_CHECK(expected.compare(0, std::get<1>(splitWhole).size(), std::get<1>(splitWhole)) ==
                   0);
    }

    // kv: a piece longer than `maxPiece` is a fault at its first byte.
    const std::size_t maxPiece = small == 0 ? tool::PairCollector::kMaxPiece : 4 * small;
    long kvFault = -1;
    for (std::size_t start = 0; start <= text.size() && kvFault < 0;) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        if (end - start > maxPiece) kvFault = static_cast<long>(start);
        start = end + 1;
    }
    std::map<std::string, std::string> pairs;
    StringUtils::splitToKeyValueMap(text, delimiter, keyDelimiter, pairs);
    tool::PairCollector collector(delimiter, keyDelimiter, maxPiece);
    bool kvOk = true;
    InPieces(text, seed, [&](const char* p, std::size_t n) {
        if (kvOk) kvOk = collector.Update(p, n);
    });
    FUZZ_CHECK(kvOk == (kvFault < 0));
    if (kvOk) {
        FUZZ_CHECK(collector.Finish() == pairs);
    } else {
        FUZZ_CHECK(collector.fault().offset == static_cast<std::uint64_t>(kvFault));
    }

    // hex -d, with every whole text of at most `held` digits kept.
    const std::uint64_t held = small == 0 ? tool::HexTextDecoder::kHeldDigits : small - 1;
    const HexResult hexWanted = ExpectedHex(text, held);
    if (hexWanted.ok && text.size() <= held + 2) {
        FUZZ_CHECK(hexWanted.bytes == StringUtils::fromHexString(text));
    }
    for (const bool whole : {true, false}) {
        tool::HexTextDecoder decoder(held);
        HexResult got;
        if (whole) {
            got.ok = decoder.Update(text.data(), text.size(), &got.bytes);
        } else {
            InPieces(text, seed + 1, [&](const char* p, std::size_t n) {
                if (got.ok) got.ok = decoder.Update(p, n, &got.bytes);
            });
        }
        if (got.ok) got.ok = decoder.Finish(&got.bytes);
        if (!got.ok) got.offset = decoder.fault().offset;
        FUZZ_CHECK(got == hexWanted);
    }

    // lower: well-formed text gives u_tolower of the whole; an ill-formed one (which u_tolower
    // hands back unchanged) gives u_tolower of the text before the first ill-formed sequence,
    // whose offset the library's stream, given the whole text at once, reports.
    const char* locales[] = {"root", "tr", "lt", "el"};
    const char* locale = locales[seed % 4];
    textkit::LowerCaseStream reference(locale);
    std::string ignored;
    const bool wellFormed = reference.Update(text, &ignored) && reference.Finish(&ignored);
    const std::uint64_t fault = reference.faultOffset();
    if (!wellFormed) FUZZ_CHECK(StringUtils::u_tolower(text, locale) == text);
    const std::string lowered =
        StringUtils::u_tolower(wellFormed ? text : text.substr(0, fault), locale);
    tool::Utf8Lowerer lower(locale);
    std::string mapped;
    bool ok = true;
    InPieces(text, seed + 2, [&](const char* p, std::size_t n) {
        if (ok) ok = lower.Update(p, n, &mapped);
    });
    if (ok) ok = lower.Finish(&mapped);
    FUZZ_CHECK(ok == wellFormed);
    FUZZ_CHECK(mapped == lowered);
    if (!ok) FUZZ_CHECK(lower.fault().offset == fault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint8_t shape = in.byte();
    const std::uint32_t seed = in.byte() | (std::uint32_t{in.byte()} << 8);
    // Modes 0 to 239: the RFC 4648 encodings (value mode % 5) and the job ((mode / 5) % 3).
    // From 240: the encoding of value 5 + (mode - 240) / 3 and the job (mode - 240) % 3, so
    // that a seed keeps its encoding when one is added.
    const Encoding e = static_cast<Encoding>(mode < 240 ? mode % 5 : 5 + (mode - 240) / 3);
    const unsigned job = mode < 240 ? (mode / 5) % 3 : (mode - 240) % 3;
    const std::size_t widths[] = {0, 1, 2, 3, 4, 5, 7, 8, 76};
    const std::size_t width = widths[shape % 9];
    const std::string rest = in.rest();
    // The stream adapters are for encodings with groups; Base58 is read whole.
    const textkit::EncodingInfo* info = textkit::DescribeEncoding(e);
    if (job != 2 && (info == nullptr || info->groupChars == 0)) return 0;
    switch (job) {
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
