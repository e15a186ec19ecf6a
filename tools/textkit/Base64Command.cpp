// base64: the tolerant Base64 text codec, streamed through Base64StreamEncoder/Decoder so that
// the output is what one Encode or Decode call over the whole input gives.

#include <string>

#include <textkit/codec/Base64.h>
#include <textkit/codec/Base64Stream.h>

#include "Commands.h"

namespace textkit::tool {
namespace {

// Streams the input block by block through a decoder or an encoder into the shared buffer `out`;
// Finish runs once after the last Update, and a final Output::Write sends what it leaves there.
// The Command built at the end of the file declares the "decode" and "wrap" names that are looked
// up here, so the spellings must stay in step.
int RunBase64(const Args& args) {
    InputFile in(InputOperand(args));
    const bool lineBreaks = args.Has("wrap");
    std::string out;
    // Room for one encoded block: 4 characters per 3 bytes, a line feed per 57 bytes (57 / 3 * 4 =
    // 76, one wrapped line) and 16 spare. 5700 bytes would give 7600 + 100 + 16.
    out.reserve(kBlockSize / 3 * 4 + kBlockSize / 57 + 16);
    if (args.Has("decode")) {
        textkit::Base64StreamDecoder decoder(lineBreaks);
        ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
            decoder.Update(d, n, o);
            return true;
        });
        decoder.Finish(&out);
        // No line feed is added here, since it would become an extra byte of the decoded data.
        Output::Write(out);
        return kExitOk;
    }
    textkit::Base64StreamEncoder encoder(lineBreaks);
    bool wroteAny = false;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        encoder.Update(d, n, o);
        wroteAny = wroteAny || !o->empty();
        return true;
    });
    encoder.Finish(&out);
    // Checked again after Finish, whose output no block callback sees; if nothing was ever
    // produced, the closing line feed is left out too.
    wroteAny = wroteAny || !out.empty();
    if (wroteAny) out.push_back('\n');
    Output::Write(out);
    return kExitOk;
}

}  // namespace

const char* Base64KernelName() { return Base64::KernelName(); }

Command Base64Command() {
    return {"base64",
            "Base64 encode or decode (tolerant decoder)",
            "Usage: textkit base64 [-d] [-w] [FILE]\n"
            "Encode FILE (standard input when FILE is absent or \"-\") to Base64, ended by a\n"
            "line feed, or decode Base64 text to bytes. Decoding never fails: line breaks are\n"
            "skipped where a group of four characters would start, characters outside the\n"
            "alphabet count as \"A\", and a last incomplete group is ignored.\n"
            "\n"
            "  -d, --decode   decode instead of encode\n"
            "  -w, --wrap     encode: break lines after 76 characters; decode: first remove the\n"
            "                 line feeds that encoding with -w puts in\n"
            "  -h, --help     show this help\n",
            {{'d', "decode", false}, {'w', "wrap", false}},
            RunBase64};
}

}  // namespace textkit::tool
