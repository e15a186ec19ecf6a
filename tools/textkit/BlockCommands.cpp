// base64, base64url, base32, base32hex, base16 and basenc: the block codecs on files and pipes,
// with the options and defaults of the usual base64/basenc tools, streamed through
// BlockStreamEncoder and the decoders of BlockStream.h. base64 --tolerant decodes with the
// library's tolerant Base64 text codec instead.

#include <string>
#include <vector>

#include <textkit/codec/Base64.h>
#include <textkit/codec/Base64Stream.h>
#include <textkit/codec/BlockCodec.h>

#include "BlockStream.h"
#include "Commands.h"

namespace textkit::tool {
namespace {

constexpr std::size_t kDefaultWidth = 76;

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
    coder.Finish(&out);
    Output::Write(out);
}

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
        throw Failure{in.name() + ": invalid " + EncodingName(encoding) + " input at offset " +
                      std::to_string(e.offset) + ": " + e.reason};
    }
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
    const auto w = args.Value("wrap");
    const std::size_t width = w ? ParseWidth(*w) : kDefaultWidth;
    InputFile in(InputOperand(args));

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
        StreamThrough(in, encoder);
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

template <Encoding E>
int RunOne(const Args& args) {
    return RunCodec(args, E);
}

struct EncodingChoice {
    const char* option;
    Encoding encoding;
};

const EncodingChoice kEncodings[] = {
    {"base64", Encoding::Base64}, {"base64url", Encoding::Base64Url},
    {"base32", Encoding::Base32}, {"base32hex", Encoding::Base32Hex},
    {"base16", Encoding::Base16},
};

int RunBasenc(const Args& args) {
    // The last encoding named wins.
    const EncodingChoice* chosen = nullptr;
    for (const std::string& name : args.order) {
        for (const EncodingChoice& e : kEncodings) {
            if (name == e.option) chosen = &e;
        }
    }
    if (chosen == nullptr) throw UsageError{"missing encoding type"};
    return RunCodec(args, chosen->encoding);
}

std::vector<OptionSpec> CodecOptions(bool tolerant) {
    std::vector<OptionSpec> options = {{'d', "decode", false},
                                       {'i', "ignore-garbage", false},
                                       {'w', "wrap", true},
                                       {'\0', "strict", false}};
    if (tolerant) options.push_back({'\0', "tolerant", false});
    return options;
}

// The part of the help that every codec shares. `what` names the encoding in a sentence,
// `padded` says whether its text is padded with "=".
std::string CodecHelp(const std::string& usage, const std::string& intro, bool padded,
                      bool tolerant) {
    std::string s =
        usage + intro +
        "Encoded text is cut into lines of 76 characters, each ended by a line feed.\n"
        "\n"
        "  -d, --decode          decode instead of encode\n"
        "  -i, --ignore-garbage  when decoding, skip every byte outside the alphabet\n"
        "  -w, --wrap=COLS       end a line after COLS characters (default 76); 0: one\n"
        "                        line without a final line feed\n"
        "      --strict          when decoding, accept only what encoding with the same\n"
        "                        --wrap writes: lines of exactly COLS characters, the\n"
        "                        last one shorter or as long, at most one final line\n"
        "                        feed\n";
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
                  "group padded with \"=\" may be followed by more) and a last group without its\n"
                  "padding, and rejects anything else: it"
                : " and rejects anything else: it\n";
    s += padded ? " writes the bytes of the whole groups\nbefore the first fault, reports\n"
                : "writes the bytes of the whole groups before the first fault, reports\n";
    s += ""
         "  textkit: FILE: invalid ENCODING input at offset N: REASON\n"
         "(N counts every byte of the input) and exits with status 1.\n";
    return s;
}

std::string OneCodecHelp(const std::string& name, const std::string& what,
                         const std::string& padding, bool tolerant) {
    return CodecHelp("Usage: textkit " + name + " [OPTION]... [FILE]\n",
                     what +
                         " encode or decode FILE, or standard input when FILE\n"
                         "is absent or \"-\", to standard output. " +
                         padding + "\n",
                     padding.find("no padding") == std::string::npos, tolerant);
}

}  // namespace

const char* Base64KernelName() { return Base64::KernelName(); }

std::vector<Command> BlockCommands() {
    std::vector<OptionSpec> basencOptions = CodecOptions(false);
    for (const EncodingChoice& e : kEncodings) basencOptions.push_back({'\0', e.option, false});
    return {
        {"base64", "Base64 encode or decode (RFC 4648 section 4)",
         OneCodecHelp("base64", "Base64 (RFC 4648 section 4)", "The text is padded with \"=\".",
                      true),
         CodecOptions(true), RunOne<Encoding::Base64>},
        {"base64url", "Base64url encode or decode (RFC 4648 section 5)",
         OneCodecHelp("base64url", "Base64url (RFC 4648 section 5)",
                      "The text is padded with \"=\".", false),
         CodecOptions(false), RunOne<Encoding::Base64Url>},
        {"base32", "Base32 encode or decode (RFC 4648 section 6)",
         OneCodecHelp("base32", "Base32 (RFC 4648 section 6)", "The text is padded with \"=\".",
                      false),
         CodecOptions(false), RunOne<Encoding::Base32>},
        {"base32hex", "Base32hex encode or decode (RFC 4648 section 7)",
         OneCodecHelp("base32hex", "Base32hex (RFC 4648 section 7)",
                      "The text is padded with \"=\".", false),
         CodecOptions(false), RunOne<Encoding::Base32Hex>},
        {"base16", "Base16 encode or decode (RFC 4648 section 8)",
         OneCodecHelp("base16", "Base16 (RFC 4648 section 8)",
                      "The text is two upper-case\nhexadecimal digits a byte, with no padding; "
                      "decoding also accepts lower case.",
                      false),
         CodecOptions(false), RunOne<Encoding::Base16>},
        {"basenc", "encode or decode with the encoding an option names",
         CodecHelp("Usage: textkit basenc ENCODING [OPTION]... [FILE]\n",
                   "Encode FILE (standard input when FILE is absent or \"-\"), or decode it, with\n"
                   "ENCODING, one of:\n"
                   "      --base64          as \"textkit base64\"\n"
                   "      --base64url       as \"textkit base64url\"\n"
                   "      --base32          as \"textkit base32\"\n"
                   "      --base32hex       as \"textkit base32hex\"\n"
                   "      --base16          as \"textkit base16\"\n"
                   "The last one given counts. Base16 has no padding; the others pad with \"=\".\n",
                   true, false),
         basencOptions, RunBasenc},
    };
}

}  // namespace textkit::tool
