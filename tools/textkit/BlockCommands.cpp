// base16, base32, base32hex and base64url: the strict block codecs, streamed through
// BlockStreamEncoder/Decoder.

#include <string>
#include <vector>

#include <textkit/codec/BlockCodec.h>

#include "BlockStream.h"
#include "Commands.h"

namespace textkit::tool {
namespace {

void RunBlockCodec(const Args& args, Encoding encoding) {
    InputFile in(InputOperand(args));
    const bool wrap = args.Has("wrap");
    std::string out;
    out.reserve(2 * kBlockSize + kBlockSize / 38 + 16);
    if (!args.Has("decode")) {
        BlockStreamEncoder encoder(encoding, wrap);
        ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
            encoder.Update(d, n, o);
            return true;
        });
        encoder.Finish(&out);
        Output::Write(out);
        return;
    }
    BlockStreamDecoder decoder(encoding, wrap);
    bool ok = true;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        ok = decoder.Update(d, n, o);
        return ok;
    });
    if (ok) ok = decoder.Finish(&out);
    Output::Write(out);
    if (!ok) {
        const DecodeResult& e = decoder.error();
        throw Failure{in.name() + ": invalid " + EncodingName(encoding) + " input at offset " +
                      std::to_string(e.offset) + ": " + DescribeStatus(e.status)};
    }
}

template <Encoding E>
int RunStrict(const Args& args) {
    RunBlockCodec(args, E);
    return kExitOk;
}

std::string StrictHelp(const std::string& name, const std::string& what) {
    return "Usage: textkit " + name +
           " [-d] [-w] [FILE]\n"
           "Encode FILE (standard input when FILE is absent or \"-\") to " +
           what +
           " (RFC 4648),\n"
           "padded with \"=\" and ended by a line feed, or decode such text strictly: text the\n"
           "encoder does not write is rejected with the offset of the first bad character and\n"
           "exit status 1, after the bytes of the whole groups before it have been written.\n"
           "One line feed may end the text.\n"
           "\n"
           "  -d, --decode   decode instead of encode\n"
           "  -w, --wrap     encode: break lines after 76 characters; decode: accept exactly\n"
           "                 those line breaks\n"
           "  -h, --help     show this help\n";
}

}  // namespace

std::vector<Command> BlockCommands() {
    const std::vector<OptionSpec> codecOptions = {{'d', "decode", false}, {'w', "wrap", false}};
    return {
        {"base64url", "strict Base64url (RFC 4648 section 5) encode or decode",
         StrictHelp("base64url", "Base64url"), codecOptions, RunStrict<Encoding::Base64Url>},
        {"base32", "strict Base32 encode or decode", StrictHelp("base32", "Base32"), codecOptions,
         RunStrict<Encoding::Base32>},
        {"base32hex", "strict Base32hex encode or decode", StrictHelp("base32hex", "Base32hex"),
         codecOptions, RunStrict<Encoding::Base32Hex>},
        {"base16", "strict Base16 (upper-case hexadecimal) encode or decode",
         StrictHelp("base16", "Base16"), codecOptions, RunStrict<Encoding::Base16>},
    };
}

}  // namespace textkit::tool
