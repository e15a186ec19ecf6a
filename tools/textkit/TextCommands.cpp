// hex, lower, split and kv: each streams its input, read once, through the classes of
// TextStream.h, with the output of one StringUtils call over the whole input or, where that
// call would need the whole input first, the fault and offset the help texts describe.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <textkit/strings/StringUtils.h>
#include <textkit/unicode/LowerCaseStream.h>
#include <unicode/uloc.h>

#include "Commands.h"
#include "TextStream.h"

namespace textkit::tool {
namespace {

// Encodes or decodes block by block. When encoding, toHexString puts "0x" before each block's
// digits, and all blocks but the first lose it again: "AB" and "C" become "0x4142" and "43". When
// decoding, one HexTextDecoder sees all the blocks, and its fault becomes the Failure.
int RunHex(const Args& args) {
    InputFile in(InputOperand(args));
    std::string out;
    if (!args.Has("decode")) {
        // "0x" goes out with the first block, so that an input that cannot be read from the
        // start writes nothing.
        bool started = false;
        std::string block;
        ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
            block.assign(d, n);
            *o = StringUtils::toHexString(block);
            if (started) o->erase(0, 2);
            started = true;
            return true;
        });
        // ForEachBlock does not call back for empty input, so started is still false and the
        // prefix has to be written here.
        Output::Write(started ? "\n" : "0x\n");
        return kExitOk;
    }
    HexTextDecoder decoder;
    bool ok = true;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        // ForEachBlock returns nothing, so ok carries the verdict out of the callback; returning
        // false also stops the reading.
        ok = decoder.Update(d, n, o);
        return ok;
    });
    // Finish runs only on a text not yet rejected, and can still reject it. ForEachBlock has
    // already written and cleared out, so out now holds only what Finish adds, written before any
    // throw.
    if (ok) ok = decoder.Finish(&out);
    Output::Write(out);
    if (!ok) throw Failure{in.name() + ": " + decoder.fault().Describe()};
    return kExitOk;
}

// Whether ICU knows the language of `localeId` ("", "root" and the ISO 639 codes).
bool KnownLocale(const std::string& localeId) {
    if (localeId.empty() || localeId == "root") return true;
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(localeId.c_str(), language, sizeof language, &status);
    // An ID without a language, such as "_US", yields an empty string and counts as unknown.
    if (U_FAILURE(status) || language[0] == '\0') return false;
    // The list ends with a null pointer. Only the language is compared, so "en_US" is looked up as
    // "en" and an unknown country passes.
    for (const char* const* l = uloc_getISOLanguages(); *l != nullptr; ++l) {
        if (std::strcmp(*l, language) == 0) return true;
    }
    return false;
}

// Lower-cases the input through one Utf8Lowerer that sees every block. An unknown locale is no
// usage error: it gets a warning on standard error and is replaced by "root" before the lowerer is
// built.
int RunLower(const Args& args) {
    auto locale = args.Value("locale");
    if (locale && !KnownLocale(*locale)) {
        std::fprintf(stderr, "textkit: unknown locale '%s'; using the root locale's rules\n",
                     locale->c_str());
        locale = "root";
    }
    InputFile in(InputOperand(args));
    // locale is declared earlier and not changed after this, so the c_str() pointer stays valid
    // for as long as lower exists.
    Utf8Lowerer lower(locale ? locale->c_str() : nullptr);
    std::string out;
    bool ok = true;
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string* o) {
        ok = lower.Update(d, n, o);
        return ok;
    });
    // Only here is it known that no more bytes will complete a sequence cut off by the end of the
    // input, so Finish may fail too.
    if (ok) ok = lower.Finish(&out);
    Output::Write(out);
    if (!ok) throw Failure{in.name() + ": " + lower.fault().Describe()};
    return kExitOk;
}

// Parses the delimiter before opening the input, so a bad one is reported as a usage error even if
// the file does not exist.
int RunSplit(const Args& args) {
    const auto d = args.Value("delimiter");
    const char delimiter = d ? ParseCharOption("-d", *d) : ',';
    InputFile in(InputOperand(args));
    // The callback writes what the string holds and empties it, so output can leave in the middle
    // of a block. ForEachBlock also uses Output::Write, which keeps the pieces in order.
    PieceWriter writer(delimiter, args.Has("trim"), [](std::string* o) {
        Output::Write(*o);
        o->clear();
    });
    std::string out;
    bool ok = true;
    ForEachBlock(in, out, [&](const char* data, std::size_t n, std::string* o) {
        ok = writer.Update(data, n, o);
        return ok;
    });
    // Only Update decides ok. After a fault Finish is skipped, and what was written up to there
    // stands.
    if (ok) writer.Finish(&out);
    Output::Write(out);
    if (!ok) throw Failure{in.name() + ": " + writer.fault().Describe()};
    return kExitOk;
}

// Collects every pair before writing, since a later key may replace an earlier one and the output
// is sorted. With -p ";" and -k ":", "b:2;a:1;b:3" gives the lines "a=1" and "b=3"; the output
// form does not follow the delimiters.
int RunKv(const Args& args) {
    const auto p = args.Value("pair-delimiter");
    const auto k = args.Value("key-delimiter");
    const char pairDelimiter = p ? ParseCharOption("-p", *p) : '\n';
    const char keyDelimiter = k ? ParseCharOption("-k", *k) : '=';
    InputFile in(InputOperand(args));
    PairCollector collector(pairDelimiter, keyDelimiter);
    std::string out;
    bool ok = true;
    // The string parameter is left unused, so out stays empty and ForEachBlock writes nothing
    // while the input is read.
    ForEachBlock(in, out, [&](const char* d, std::size_t n, std::string*) {
        ok = collector.Update(d, n);
        return ok;
    });
    // Checked before Finish, so a fault leaves standard output untouched.
    if (!ok) throw Failure{in.name() + ": " + collector.fault().Describe()};
    const std::map<std::string, std::string>& pairs = collector.Finish();
    // std::map orders std::string keys by byte value, so "B" comes before "a".
    for (const auto& [key, value] : pairs) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    }
    Output::Write(out);
    return kExitOk;
}

}  // namespace

// Each long name in an option list is the key its handler passes to Has or Value, so the two must
// change together. The entries leave out usageStatus and so take its default, kExitUsage. The
// limit 1048576 is written out in the help strings, which have to be edited by hand if it changes.
std::vector<Command> TextCommands() {
    return {
        {"hex",
         "bytes to \"0x\" hexadecimal text and back",
         "Usage: textkit hex [-d] [FILE]\n"
         "Write FILE (standard input when FILE is absent or \"-\") as \"0x\" followed by two\n"
         "lower-case hexadecimal digits per byte and a line feed, or decode such text.\n"
         "Decoding accepts \"0x\" or \"0X\", digits of either case and white space anywhere\n"
         "after the prefix, and reads the input once. The digits pair up from the first; a\n"
         "text of at most 1048576 digits is kept until its end, so that an odd number of\n"
         "digits reads as if a \"0\" came first, and a longer text must have an even number.\n"
         "Anything else is rejected: the bytes of the digit pairs before the fault are\n"
         "written, then\n"
         "  textkit: FILE: invalid hexadecimal text at offset N: REASON\n"
         "(N counts every byte of the input) and the exit status is 1.\n"
         "\n"
         "  -d, --decode   decode hexadecimal text to bytes; other text is an error\n"
         "  -h, --help     show this help\n"
         "      --version  show the version\n",
         {{'d', "decode", false}},
         RunHex},
        {"lower",
         "lower-case UTF-8 text (full Unicode rules)",
         "Usage: textkit lower [--locale ID] [FILE]\n"
         "Write FILE (standard input when FILE is absent or \"-\") in lower case, by the full\n"
         "Unicode rules of the default locale or of ICU locale ID (\"tr\", \"lt\", \"en_US\",\n"
         "\"root\"), reading it once. At the first sequence that is not well-formed UTF-8\n"
         "(the library's u_tolower gives such a text back unchanged, which needs all of\n"
         "it first), the lower-case form of the text before it is written, as if the text\n"
         "ended there, then\n"
         "  textkit: FILE: invalid UTF-8 at offset N\n"
         "(N: the offset of the sequence's first byte) and the exit status is 1.\n"
         "\n"
         "  -l, --locale ID   the locale whose rules apply (an unknown one: a warning and\n"
         "                    the root locale's rules)\n"
         "  -h, --help        show this help\n"
         "      --version     show the version\n",
         {{'l', "locale", true}},
         RunLower},
        {"split",
         "one piece of a delimited list a line",
         "Usage: textkit split [-d CHAR] [--trim] [FILE]\n"
         "Split FILE (standard input when FILE is absent or \"-\") at every CHAR and write the\n"
         "pieces, empty ones included, one a line. A line feed that ends the input ends the\n"
         "last piece and is not part of it. With --trim, white space inside a piece waits\n"
         "until a later byte shows it is not trailing; it is kept as runs of one\n"
         "character, and a stretch of it that changes character more than 1048576 times is\n"
         "an error (\"white space held too long at offset N\", exit status 1).\n"
         "\n"
         "  -d, --delimiter CHAR   the delimiter (default \",\"; \\n \\t \\r \\0 \\\\ accepted)\n"
         "  -t, --trim             remove leading and trailing space, tab, CR and LF of each "
         "piece\n"
         "  -h, --help             show this help\n"
         "      --version          show the version\n",
         {{'d', "delimiter", true}, {'t', "trim", false}},
         RunSplit},
        {"kv",
         "key-value pairs, sorted, as key=value lines",
         "Usage: textkit kv [-p CHAR] [-k CHAR] [FILE]\n"
         "Read the key-value pairs of FILE (standard input when FILE is absent or \"-\") and\n"
         "write them sorted by key, one \"key=value\" a line. Pairs are separated by the pair\n"
         "delimiter, key and value by the key delimiter; both are trimmed of space, tab, CR\n"
         "and LF. A piece without exactly one key delimiter is skipped; a later key wins.\n"
         "The pairs are kept until the end; a piece longer than 1048576 bytes is an error,\n"
         "  textkit: FILE: piece too long at offset N: ...\n"
         "(N: the piece's first byte), exit status 1, and nothing is written.\n"
         "\n"
         "  -p, --pair-delimiter CHAR   between pairs (default: line feed)\n"
         "  -k, --key-delimiter CHAR    between key and value (default \"=\")\n"
         "  -h, --help                  show this help\n"
         "      --version               show the version\n",
         {{'p', "pair-delimiter", true}, {'k', "key-delimiter", true}},
         RunKv},
    };
}

}  // namespace textkit::tool
