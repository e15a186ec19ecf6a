// A command per encoding of the library (base64, base64url, base32, base32hex, base16,
// base2msbf, base2lsbf, z85, base58) and basenc: the block codecs on files and pipes, with the
// options and defaults of the usual base64/basenc tools, streamed through BlockStreamEncoder
// and the decoders of BlockStream.h. The commands, basenc's options and the help texts are
// made from the library's descriptions of its encodings (DescribeEncoding). base64 --tolerant
// decodes with the library's tolerant Base64 text codec instead. Base58 has no groups to
// stream: its text is one number, read whole, up to kBase58MaxInput bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <textkit/codec/Base64.h>
#include <textkit/codec/Base64Stream.h>
#include <textkit/codec/BlockCodec.h>

#include "BlockStream.h"
#include "Commands.h"

namespace textkit::tool {
namespace {

constexpr std::size_t kDefaultWidth = 76;
// A width no text reaches: one line, ended by a line feed.
constexpr std::size_t kOneLine = static_cast<std::size_t>(-1);

// COLS of --wrap: decimal digits only ("08" is 8), as large as a size_t holds.
std::size_t ParseWidth(const std::string& value) {
    std::size_t width = 0;
    bool ok = !value.empty();
    for (const char c : value) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        if (width > (SIZE_MAX - digit) / 10) {
            ok = false;
            break;
        }
        width = width * 10 + digit;
    }
    if (!ok) throw UsageError{"invalid wrap size: '" + value + "'"};
    return width;
}

// Streams the input through `coder`, whose Update and Finish cannot fail, to the output.
template <typename Coder>
void StreamThrough(InputFile& in, Coder& coder) {
    std::string out;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        coder.Update(d, n, o);
        return true;
    });
    // The coder may still hold an incomplete group, which only Finish turns into output. It
    // appends to out, so one last write covers that and whatever the loop left there.
    coder.Finish(&out);
    Output::Write(out);
}

[[noreturn]] void RejectText(const InputFile& in, Encoding encoding, std::uint64_t offset,
                             const std::string& reason);

template <typename Decoder>
void DecodeStream(InputFile& in, Encoding encoding, Decoder& decoder) {
    std::string out;
    bool ok = true;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        ok = decoder.Update(d, n, o);
        return ok;
    });
    if (ok) ok = decoder.Finish(&out);
    Output::Write(out);
    if (!ok) {
        const StreamFault& e = decoder.error();
        RejectText(in, encoding, e.offset, e.reason);
    }
}

// Base58's input is held whole, and its time grows with the square of its length: at the limit
// encoding takes about a second. The limit of the text to decode is that of the text of that
// many bytes, line feeds included, with room to spare.
constexpr std::size_t kBase58MaxInput = std::size_t{1} << 17;
constexpr std::size_t kBase58MaxText = 3 * (kBase58MaxInput / 2);

// The whole input, up to `limit` bytes; more is a failure.
std::string ReadWhole(InputFile& in, std::size_t limit, const char* what) {
    std::string all;
    std::string out;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string*) {
        if (n > limit - all.size()) {
            throw Failure{in.name() + ": " + what + " input larger than " +
                          std::to_string(limit >> 10) + " KiB"};
        }
        all.append(d, n);
        return true;
    });
    return all;
}

// `text` in lines of `width` characters (0: one line without a line feed), as the streaming
// encoder writes them.
std::string Wrapped(const std::string& text, std::size_t width) {
    if (width == 0 || text.empty()) return text;
    std::string out;
    out.reserve(text.size() + text.size() / width + 1);
    for (std::size_t i = 0; i < text.size(); i += width) {
        out.append(text, i, width);
        out.push_back('\n');
    }
    return out;
}

[[noreturn]] void RejectText(const InputFile& in, Encoding encoding, std::uint64_t offset,
                             const std::string& reason) {
    throw Failure{in.name() + ": invalid " + EncodingName(encoding) + " input at offset " +
                  std::to_string(offset) + ": " + reason};
}

// Base58: the whole input at once. Decoding skips line feeds (with -i every byte outside the
// alphabet); --strict accepts only the layout the encoder writes with the same width.
int RunWholeText(const Args& args, InputFile& in, Encoding encoding, std::size_t width) {
    const std::string input = ReadWhole(in, args.Has("decode") ? kBase58MaxText : kBase58MaxInput,
                                        EncodingName(encoding));
    if (!args.Has("decode")) {
        Output::Write(Wrapped(EncodeToString(encoding, input), width));
        return kExitOk;
    }
    const bool ignoreGarbage = args.Has("ignore-garbage");
    std::string text;
    std::vector<std::uint64_t> at;  // the input offset of each kept character
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (c == '\n' || (ignoreGarbage && !InAlphabet(encoding, c))) continue;
        text.push_back(input[i]);
        at.push_back(i);
    }
    if (args.Has("strict")) {
        const std::string layout = Wrapped(text, width);
        // The encoder's layout, or that of width 0 with one final line feed.
        if (input != layout && !(width == 0 && input == text + "\n")) {
            std::size_t i = 0;
            while (i < input.size() && i < layout.size() && input[i] == layout[i]) ++i;
            RejectText(in, encoding, i, "not the layout of --wrap=" + std::to_string(width));
        }
    }
    std::string bytes;
    const DecodeResult r = DecodeToString(encoding, text, &bytes);
    if (!r) {
        RejectText(in, encoding, r.offset < at.size() ? at[r.offset] : input.size(),
                   DescribeStatus(r.status));
    }
    Output::Write(bytes);
    return kExitOk;
}

int RunCodec(const Args& args, Encoding encoding) {
    const bool strict = args.Has("strict");
    const bool tolerant = args.Has("tolerant");
    const bool ignoreGarbage = args.Has("ignore-garbage");
    if (tolerant && (strict || ignoreGarbage)) {
        throw UsageError{std::string("--tolerant cannot be combined with ") +
                         (strict ? "--strict" : "--ignore-garbage")};
    }
    if (strict && ignoreGarbage) {
        throw UsageError{"--strict cannot be combined with --ignore-garbage"};
    }
    const EncodingInfo& info = *DescribeEncoding(encoding);
    const auto w = args.Value("wrap");
    // Base58's text is one number, written on one line unless --wrap is given, as basenc does.
    const std::size_t width =
        w ? ParseWidth(*w) : (info.groupChars == 0 ? kOneLine : kDefaultWidth);
    InputFile in(InputOperand(args));
    if (info.groupChars == 0) return RunWholeText(args, in, encoding, width);

    if (!args.Has("decode") && encoding == Encoding::Base64 && width == kDefaultWidth) {
        // The Base64 text codec writes 76-character lines itself, in one pass, which is
        // faster than cutting its text into lines afterwards; the bytes are the same.
        Base64StreamEncoder encoder(true);
        std::string out;
        bool wroteAny = false;
        ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
            encoder.Update(d, n, o);
            wroteAny = wroteAny || !o->empty();
            return true;
        });
        encoder.Finish(&out);
        if (wroteAny || !out.empty()) out.push_back('\n');
        Output::Write(out);
        return kExitOk;
    }
    if (!args.Has("decode")) {
        BlockStreamEncoder encoder(encoding, width);
        std::string out;
        std::uint64_t total = 0;
        ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
            encoder.Update(d, n, o);
            total += n;
            return true;
        });
        if (!encoder.Finish(&out)) {
            RejectText(in, encoding, total - total % info.groupBytes,
                       "length not a multiple of " + std::to_string(info.groupBytes) + " bytes");
        }
        Output::Write(out);
        return kExitOk;
    }
    if (tolerant) {
        Base64StreamDecoder decoder(width != 0);
        StreamThrough(in, decoder);
        return kExitOk;
    }
    if (strict) {
        BlockStreamDecoder decoder(encoding, width);
        DecodeStream(in, encoding, decoder);
    } else {
        FreeformStreamDecoder decoder(encoding, ignoreGarbage);
        DecodeStream(in, encoding, decoder);
    }
    return kExitOk;
}

// Binds the encoding at compile time, which gives each command a plain function that takes only
// the arguments.
template <Encoding E>
int RunOne(const Args& args) {
    return RunCodec(args, E);
}

// The library's encodings, in the order of the enumeration.
std::vector<const EncodingInfo*> Encodings() {
    std::vector<const EncodingInfo*> all;
    for (int i = 0; const EncodingInfo* e = DescribeEncoding(static_cast<Encoding>(i)); ++i) {
        all.push_back(e);
    }
    return all;
}

// The command for each encoding, by its value; checked against the table in BlockCommands().
using Runner = int (*)(const Args&);
template <int... I>
constexpr std::array<Runner, sizeof...(I)> MakeRunners(std::integer_sequence<int, I...>) {
    return {RunOne<static_cast<Encoding>(I)>...};
}
constexpr auto kRunners = MakeRunners(std::make_integer_sequence<int, 16>{});

int RunBasenc(const Args& args) {
    // The last encoding named wins.
    const EncodingInfo* chosen = nullptr;
    for (const std::string& name : args.order) {
        for (const EncodingInfo* e : Encodings()) {
            if (name == e->name) chosen = e;
        }
    }
    if (chosen == nullptr) throw UsageError{"missing encoding type"};
    return RunCodec(args, chosen->encoding);
}

// The long names must match the strings RunCodec asks for. The last field says whether the option
// takes a value, and '\0' stands for no short letter.
std::vector<OptionSpec> CodecOptions(bool tolerant) {
    std::vector<OptionSpec> options = {{'d', "decode", false},
                                       {'i', "ignore-garbage", false},
                                       {'w', "wrap", true},
                                       {'\0', "strict", false}};
    if (tolerant) options.push_back({'\0', "tolerant", false});
    return options;
}

// What the text of `e` looks like, from its description, in a sentence or two.
std::string ShapeText(const EncodingInfo& e) {
    if (e.groupChars == 0) {
        return "The bytes are one big-endian number written in base 58, each leading zero\n"
               "byte as a \"1\". The input is read whole, at most " +
               std::to_string(kBase58MaxInput >> 10) + " KiB to encode and " +
               std::to_string(kBase58MaxText >> 10) +
               " KiB\nto decode, and the time grows with the square of its length.";
    }
    std::string s = e.groupBytes == 1 ? std::string("Each byte makes ")
                                      : "Each " + std::to_string(e.groupBytes) + " bytes make ";
    s += std::to_string(e.groupChars) + " characters";
    if (e.padded) {
        s += "; the text is padded with \"=\".";
    } else if (e.wholeGroups) {
        s += ", with no padding; the input is\na whole number of groups (encoding: of " +
             std::to_string(e.groupBytes) + " bytes, decoding: of " + std::to_string(e.groupChars) +
             " characters).";
    } else {
        s += ", with no padding.";
    }
    if (e.caseless) s += "\nDecoding also accepts lower case.";
    return s;
}

// The part of the help that every codec shares. `padded` says whether the text (or one of
// basenc's) is padded with "=", `wrapped` whether it is cut into lines by default.
std::string CodecHelp(const std::string& usage, const std::string& intro, bool padded,
                      bool tolerant, bool wrapped = true) {
    const char* wrap =
        wrapped ? "  -w, --wrap=COLS       end a line after COLS characters (default 76); 0: one\n"
                  "                        line without a final line feed\n"
                : "  -w, --wrap=COLS       end a line after COLS characters (default: one line);\n"
                  "                        0: one line without a final line feed\n";
    std::string s = usage + intro;
    if (wrapped)
        s += "Encoded text is cut into lines of 76 characters, each ended by a line feed.\n";
    s += "\n"
         "  -d, --decode          decode instead of encode\n"
         "  -i, --ignore-garbage  when decoding, skip every byte outside the alphabet\n";
    s += wrap;
    s += "      --strict          when decoding, accept only what encoding with the same\n"
         "                        --wrap writes: lines of exactly COLS characters, the\n"
         "                        last one shorter or as long, at most one final line\n"
         "                        feed, and no stray bits in the last character\n";
    if (tolerant) {
        s += "      --tolerant        when decoding, never fail: decode as the library's\n"
             "                        Base64::Decode does (characters outside the alphabet\n"
             "                        count as \"A\", a last incomplete group is ignored, line\n"
             "                        feeds after 76-character lines are removed first unless\n"
             "                        -w 0 is given)\n";
    }
    s += "  -h, --help            show this help\n"
         "      --version         show the version\n"
         "\n"
         "\n"
         "Decoding skips line feeds anywhere";
    s += padded ? ", reads texts written one after the other (a\n"
                  "group padded with \"=\" may be followed by more), a last group without its\n"
                  "padding and a last character whose unused bits are not zero (as if they\n"
                  "were), and rejects anything else: it"
                : " and rejects anything else: it\n";
    s += padded ? " writes the bytes of the whole groups\nbefore the first fault, reports\n"
                : "writes the bytes of the whole groups before the first fault, reports\n";
    s += ""
         "  textkit: FILE: invalid ENCODING input at offset N: REASON\n"
         "(N counts every byte of the input) and exits with status 1.\n";
    return s;
}

// The one-line summary of the command of `e`, kept for the life of the program.
const char* Summary(const EncodingInfo& e) {
    static std::deque<std::string> kept;
    return kept.emplace_back(std::string(e.title) + " encode or decode (" + e.standard + ")")
        .c_str();
}

std::string OneCodecHelp(const EncodingInfo& e, bool tolerant) {
    return CodecHelp(std::string("Usage: textkit ") + e.name + " [OPTION]... [FILE]\n",
                     std::string(e.title) + " (" + e.standard +
                         "): encode or decode FILE, or standard input\nwhen FILE is absent or "
                         "\"-\", to standard output.\n" +
                         ShapeText(e) + "\n",
                     e.padded, tolerant, e.groupChars != 0);
}

std::string BasencHelp() {
    std::string list;
    std::string padded;
    for (const EncodingInfo* e : Encodings()) {
        std::string option = std::string("      --") + e->name;
        option.resize(24, ' ');
        list += option + "as \"textkit " + e->name + "\"\n";
        if (e->padded) padded += padded.empty() ? e->name : std::string(", ") + e->name;
    }
    return CodecHelp(
        "Usage: textkit basenc ENCODING [OPTION]... [FILE]\n",
        "Encode FILE (standard input when FILE is absent or \"-\"), or decode it, with\n"
        "ENCODING, one of:\n" +
            list + "The last one given counts. Of these " + padded +
            " pad with \"=\".\nBase58 is written on one line unless --wrap is given.\n",
        !padded.empty(), false);
}

}  // namespace

const char* Base64KernelName() { return Base64::KernelName(); }

std::vector<Command> BlockCommands() {
    std::vector<OptionSpec> basencOptions = CodecOptions(false);
    std::vector<Command> commands;
    for (const EncodingInfo* e : Encodings()) {
        const auto i = static_cast<std::size_t>(e->encoding);
        if (i >= kRunners.size()) throw std::logic_error("more encodings than kRunners holds");
        basencOptions.push_back({'\0', e->name, false});
        const bool tolerant = e->encoding == Encoding::Base64;
        commands.push_back({e->name, Summary(*e), OneCodecHelp(*e, tolerant),
                            CodecOptions(tolerant), kRunners[i]});
    }
    commands.push_back({"basenc", "encode or decode with the encoding an option names",
                        BasencHelp(), basencOptions, RunBasenc});
    return commands;
}

}  // namespace textkit::tool
