// hex, lower, split and kv: each reads its input whole and hands it to one StringUtils call.

#include <map>
#include <string>
#include <vector>

#include <textkit/strings/StringUtils.h>

#include "Commands.h"

namespace textkit::tool {
namespace {

int RunHex(const Args& args) {
    const std::string path = InputOperand(args);
    const std::string input = ReadWholeInput(path);
    if (!args.Has("decode")) {
        Output::Write(StringUtils::toHexString(input));
        Output::Write("\n", 1);
        return kExitOk;
    }
    // fromHexString hands text that is not hexadecimal back unchanged; the tool says so
    // instead of passing it on as if it had been decoded.
    int digits = 0;
    if (!StringUtils::isHexString(input, &digits)) {
        if (input.size() < 2 || input[0] != '0' || (input[1] != 'x' && input[1] != 'X')) {
            throw Failure{path + ": not hexadecimal text: it does not start with \"0x\""};
        }
        throw Failure{path + ": not hexadecimal text: bad character after " +
                      std::to_string(digits) + (digits == 1 ? " digit" : " digits")};
    }
    Output::Write(StringUtils::fromHexString(input));
    return kExitOk;
}

int RunLower(const Args& args) {
    const std::string input = ReadWholeInput(InputOperand(args));
    const auto locale = args.Value("locale");
    Output::Write(locale ? StringUtils::u_tolower(input, locale->c_str())
                         : StringUtils::u_tolower(input));
    return kExitOk;
}

// The line feed that ends a text file ends its last piece; it is not part of it.
std::string WithoutFinalLineFeed(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

int RunSplit(const Args& args) {
    const auto d = args.Value("delimiter");
    const char delimiter = d ? ParseCharOption("-d", *d) : ',';
    const std::string input = WithoutFinalLineFeed(ReadWholeInput(InputOperand(args)));
    std::vector<std::string> pieces;
    StringUtils::split(&pieces, input, delimiter, args.Has("trim"));
    std::string out;
    for (const std::string& piece : pieces) {
        out += piece;
        out += '\n';
    }
    Output::Write(out);
    return kExitOk;
}

int RunKv(const Args& args) {
    const auto p = args.Value("pair-delimiter");
    const auto k = args.Value("key-delimiter");
    const char pairDelimiter = p ? ParseCharOption("-p", *p) : '\n';
    const char keyDelimiter = k ? ParseCharOption("-k", *k) : '=';
    const std::string input = ReadWholeInput(InputOperand(args));
    std::map<std::string, std::string> pairs;
    StringUtils::splitToKeyValueMap(input, pairDelimiter, keyDelimiter, pairs);
    std::string out;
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

std::vector<Command> TextCommands() {
    return {
        {"hex",
         "bytes to \"0x\" hexadecimal text and back",
         "Usage: textkit hex [-d] [FILE]\n"
         "Write FILE (standard input when FILE is absent or \"-\") as \"0x\" followed by two\n"
         "lower-case hexadecimal digits per byte and a line feed, or decode such text.\n"
         "Decoding accepts \"0x\" or \"0X\", digits of either case and white space anywhere\n"
         "after the prefix; an odd number of digits reads as if a \"0\" came first.\n"
         "\n"
         "  -d, --decode   decode hexadecimal text to bytes; other text is an error\n"
         "  -h, --help     show this help\n",
         {{'d', "decode", false}},
         RunHex},
        {"lower",
         "lower-case UTF-8 text (full Unicode rules)",
         "Usage: textkit lower [--locale ID] [FILE]\n"
         "Write FILE (standard input when FILE is absent or \"-\") in lower case, by the full\n"
         "Unicode rules of the default locale or of ICU locale ID (\"tr\", \"lt\", \"en_US\",\n"
         "\"root\"). Text that is not well-formed UTF-8 is written unchanged.\n"
         "\n"
         "  -l, --locale ID   the locale whose rules apply\n"
         "  -h, --help        show this help\n",
         {{'l', "locale", true}},
         RunLower},
        {"split",
         "one piece of a delimited list a line",
         "Usage: textkit split [-d CHAR] [--trim] [FILE]\n"
         "Split FILE (standard input when FILE is absent or \"-\") at every CHAR and write the\n"
         "pieces, empty ones included, one a line. A line feed that ends the input ends the\n"
         "last piece and is not part of it.\n"
         "\n"
         "  -d, --delimiter CHAR   the delimiter (default \",\"; \\n \\t \\r \\0 \\\\ accepted)\n"
         "  -t, --trim             remove leading and trailing space, tab, CR and LF of each "
         "piece\n"
         "  -h, --help             show this help\n",
         {{'d', "delimiter", true}, {'t', "trim", false}},
         RunSplit},
        {"kv",
         "key-value pairs, sorted, as key=value lines",
         "Usage: textkit kv [-p CHAR] [-k CHAR] [FILE]\n"
         "Read the key-value pairs of FILE (standard input when FILE is absent or \"-\") and\n"
         "write them sorted by key, one \"key=value\" a line. Pairs are separated by the pair\n"
         "delimiter, key and value by the key delimiter; both are trimmed of space, tab, CR\n"
         "and LF. A piece without exactly one key delimiter is skipped; a later key wins.\n"
         "\n"
         "  -p, --pair-delimiter CHAR   between pairs (default: line feed)\n"
         "  -k, --key-delimiter CHAR    between key and value (default \"=\")\n"
         "  -h, --help                  show this help\n",
         {{'p', "pair-delimiter", true}, {'k', "key-delimiter", true}},
         RunKv},
    };
}

}  // namespace textkit::tool
