// The textkit tool, run as a process: round trips through files and pipes, agreement with the
// GNU coreutils encoders, streamed output equal to the library's whole-text calls, every error
// path with its exit status and message, and bounded memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestData.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixKernels.h"
#include "textkit/strings/StringUtils.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kTool = TEXTKIT_TOOL_PATH;
constexpr std::size_t kMiB = std::size_t{1} << 20;

struct RunResult {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

using textkit::test::RandomBytes;

// A scratch directory for one test, removed afterwards.
class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "textkit-tool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        WriteFile(p, content);
        return p;
    }

    // Runs `argv` (argv[0] is looked up in PATH) with standard input from `stdinPath`
    // ("/dev/null" when empty) and standard output to `stdoutPath` (a scratch file when empty).
    RunResult Run(const std::vector<std::string>& argv, const std::string& stdinPath = "",
                  const std::string& stdoutPath = "") {
        const std::string outPath = stdoutPath.empty() ? (dir_ / "stdout").string() : stdoutPath;
        const std::string errPath = (dir_ / "stderr").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(
            &fa, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        RunResult r;
        const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            ADD_FAILURE() << "cannot run " << argv[0];
            return r;
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        if (stdoutPath.empty()) r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    // The tool with `args`.
    RunResult Tool(std::vector<std::string> args, const std::string& stdinPath = "") {
        args.insert(args.begin(), kTool);
        return Run(args, stdinPath);
    }

    // Standard output of a successful run.
    std::string Output(std::vector<std::string> argv, const std::string& stdinPath = "") {
        const RunResult r = Run(argv, stdinPath);
        EXPECT_EQ(r.status, 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ": "
                               << r.err;
        return r.out;
    }

    // Output of a shell pipeline, run in the scratch directory.
    std::string Shell(const std::string& script) {
        return Output({"sh", "-c", "cd '" + dir_.string() + "' && " + script});
    }

    static bool HaveCoreutils() {
        return ::access("/usr/bin/basenc", X_OK) == 0 || ::access("/bin/basenc", X_OK) == 0;
    }

    fs::path dir_;
};

// Sizes around the group sizes (3, 5 bytes), the line length (57 bytes per 76 characters) and
// the tool's 1 MiB read blocks.
const std::size_t kSizes[] = {0, 1, 2, 3, 4, 5, 6, 56, 57, 58, 114, 1000, kMiB + 7, 3 * kMiB + 2};

// Every width gives coreutils' bytes; every layout coreutils writes decodes back, both by the
// default decoder and by --strict with the same width.
TEST_F(ToolTest, CodecsAgreeWithCoreutils) {
    if (!HaveCoreutils()) GTEST_SKIP() << "GNU coreutils not installed";
    for (const char* codec : {"base64", "base64url", "base32", "base32hex", "base16"}) {
        for (const std::size_t n : kSizes) {
            if (n > kMiB && std::string(codec) != "base32") continue;  // one codec suffices
            const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n) + 1);
            const std::string f = File("data", bytes).string();
            const std::string opt = std::string("--") + codec;
            for (const std::string width : {"", "0", "1", "4", "5", "64", "76", "77", "1000"}) {
                if (n > 1000 && width != "" && width != "0" && width != "77") continue;
                SCOPED_TRACE(std::string(codec) + " size " + std::to_string(n) + " -w '" + width +
                             "'");
                std::vector<std::string> theirs = {"basenc", opt, f};
                std::vector<std::string> ours = {kTool, codec, f};
                std::vector<std::string> basenc = {kTool, "basenc", opt, f};
                if (!width.empty()) {
                    for (auto* v : {&theirs, &ours, &basenc}) v->push_back("--wrap=" + width);
                }
                const std::string text = Output(theirs);
                EXPECT_TRUE(Output(ours) == text);
                EXPECT_TRUE(Output(basenc) == text);

                const std::string t = File("text", text).string();
                EXPECT_TRUE(Output({kTool, codec, "-d", t}) == bytes);
                std::vector<std::string> strict = {kTool, codec, "-d", "--strict", t};
                if (!width.empty()) strict.push_back("-w" + width);
                EXPECT_TRUE(Output(strict) == bytes);
                EXPECT_TRUE(Output({"basenc", opt, "-d", t}) == bytes);
            }
        }
    }
}

TEST_F(ToolTest, RoundTripsThroughPipes) {
    File("data", RandomBytes(2 * kMiB + 11, 7));
    for (const std::string cmd : {"base64", "base64 -w 0", "base64url", "base32 -w 5", "base16",
                                  "basenc --base32hex", "hex"}) {
        SCOPED_TRACE(cmd);
        EXPECT_EQ(Shell("cat data | '" + kTool + "' " + cmd + " | '" + kTool + "' " + cmd +
                        " -d - | cmp - data && echo same"),
                  "same\n");
    }
}

// With --tolerant, whatever the text, the streamed output is what one library call over the
// whole text gives: stray characters, "=" inside, CR LF line ends, lines of other lengths, a
// short last group. Encoding is the library's too.
TEST_F(ToolTest, TolerantBase64StreamsLikeTheWholeTextCall) {
    std::mt19937 rng(99);
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n*\xff";
    std::string text(3 * kMiB + 3, 'A');
    for (char& c : text) {
        const auto r = rng() % 1000;
        c = r < 990 ? alphabet[rng() % 64] : alphabet[64 + rng() % (alphabet.size() - 64)];
    }
    // A stretch wrapped as Encode wraps it, with CR LF, across the first block boundary.
    std::string wrappedBytes;
    Base64().Encode(RandomBytes(3000, 5), wrappedBytes, true);
    text.replace(kMiB - 1500, wrappedBytes.size(), wrappedBytes);

    const std::string f = File("text", text).string();
    for (const bool lineBreaks : {false, true}) {
        SCOPED_TRACE(lineBreaks ? "76 columns" : "-w 0");
        std::string expected;
        Base64().Decode(text, expected, lineBreaks);
        std::vector<std::string> args = {kTool, "base64", "-d", "--tolerant"};
        if (!lineBreaks) args.push_back("-w0");
        EXPECT_TRUE(Output(args, f) == expected);  // from standard input

        std::string encoded;
        Base64().Encode(text, encoded, lineBreaks);
        args = {kTool, "base64", f};
        if (!lineBreaks) args.push_back("-w0");
        EXPECT_TRUE(Output(args) == encoded + (lineBreaks ? "\n" : ""));
    }
}

// What the default decoder accepts and rejects, case by case: line feeds anywhere, texts one
// after the other, a last group without padding; everything else is rejected at the offset
// (line feeds counted) of the first byte after which no accepted text can follow, after the
// bytes of the whole groups before it.
TEST_F(ToolTest, DecodersAcceptWhatCoreutilsAccepts) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string output;
        long offset;  // -1: accepted
    };
    const std::vector<Case> cases = {
        {{"base64"}, "aQ", "i", -1},
        {{"base64"}, "Zzw", "g<", -1},
        {{"base64"}, "MTIzNA==MTIzNA", "12341234", -1},
        {{"base64"}, "MTIzNA==\nMTIzNA\n\n", "12341234", -1},
        {{"base64"}, "\n\nZm\n9v\n", "foo", -1},
        {{"base64"}, "QQ=\n=", "A", -1},
        {{"base64"}, "", "", -1},
        {{"base64"}, "\n", "", -1},
        {{"base64"}, "a", "", 1},
        {{"base64"}, "Zz=", "", 3},  // stray bits in "z" read as zero; the padding is short
        {{"base64"}, "Z===", "", 1},
        {{"base64"}, "SB==", "H", -1},  // "B"'s stray bits read as zero
        {{"base64"}, "Zm9vYmF=", "fooba", -1},
        {{"base32"}, "MZXW7===", "foo", -1},
        {{"base64"}, "SGVsbG9=", "Hello", -1},
        {{"base64"}, "MTIzNA=", "123", 7},
        {{"base64"}, "MTIzNA=\n", "123", 8},  // ends too early: the fault is at the end
        {{"base64"}, "QQ===", "A", 4},
        {{"base64"}, "hello world", "\x85\xe9\x65", 5},
        {{"base64"}, "Zm9v\r\n", "foo", 4},
        {{"base64", "-i"}, "*Q\r\nQ=\t=*QUJD", "AABC", -1},
        {{"base64", "-i"}, "Q*", "", 2},
        {{"base64url"}, "VA/c", "", 2},
        {{"base64url", "-i"}, "/VA_c8A-vSg==+", "\x54\x0f\xdc\xf0\x0f\xaf\x4a", -1},
        {{"base32"}, "MFRGGZDF\nMFRGG", "abcdeabc", -1},
        {{"base32"}, "IFBA====\nIE", "ABA", -1},
        {{"base32"}, "MFRGGZDF=\n", "abcde", 8},
        {{"base32hex"}, "VNC0FKD5W", "\xfd\xd8\x07\xd1\xa5", 8},
        {{"base16"}, "ab\nCD", "\xab\xcd", -1},
        {{"base16"}, "AB\nC", "\xab", 4},
        {{"base16"}, "=", "", 0},
        {{"base16", "-i"}, "=a-b", "\xab", -1},
        {{"basenc", "--base64", "--base32"}, "ME======", "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " '" + c.input + "'");
        const fs::path in = File("in", c.input);
        std::vector<std::string> args = c.args;
        args.push_back("-d");
        args.push_back(in.string());
        const RunResult r = Tool(args);
        EXPECT_TRUE(r.out == c.output);
        if (c.offset < 0) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_THAT(r.err, StartsWith("textkit: " + in.string() + ": invalid "));
            EXPECT_THAT(r.err, HasSubstr(" input at offset " + std::to_string(c.offset) + ": "));
        }
    }
}

// --strict accepts only what the encoder writes with the same width; the rejection names the
// offset of the first byte after which no such text can follow (line feeds counted) and
// exits with 1 after writing the bytes of the whole groups before it.
TEST_F(ToolTest, StrictDecodersNameTheFirstFault) {
    struct Case {
        const char* codec;
        std::string width;
        std::string input;
        std::size_t offset;
        std::string decodedPrefix;
    };
    const std::string line(76, 'A');  // decodes to 57 zero bytes
    const std::string zeros57(57, '\0');
    const std::vector<Case> cases = {
        {"base64url", "0", "Zm9v!Zm9v", 4, "foo"},
        {"base64url", "0", "Zm9v+A==", 4, "foo"},  // standard alphabet's "+"
        {"base64url", "0", "Zg==Zm9v", 4, "f"},    // text after the padding
        {"base64url", "0", "Zm9vYg", 6, "foo"},    // padding missing
        {"base64url", "0", "Zm9vYg\n", 6, "foo"},  // the line feed cannot end it
        {"base64url", "0", "Zh==", 1, ""},         // stray bits in the last group
        {"base64url", "0", "\n", 0, ""},
        {"base32", "0", "MZXW6===\n\n", 9, "foo"},  // only one final line feed is allowed
        {"base32", "0", "MZXW6===\nMZXW6===", 9, "foo"},
        {"base32", "0", "MZXW6YQ", 7, ""},
        {"base16", "0", "666F6G", 5, "fo"},
        {"base16", "0", "666", 3, "f"},
        {"base64url", "76", line + "\n" + line + "\nZm9v\nZm9v", 159,
         std::string(114, '\0') + "foo"},
        {"base64url", "76", line + "\n\n", 77, zeros57},  // the case
        {"base64url", "76", line + "\n" + line + "\n\n", 154, zeros57 + zeros57},
        {"base64url", "76", line + "A", 76, zeros57},       // a line too long
        {"base64url", "76", line + "\nZg\n", 79, zeros57},  // ends inside a group
        {"base64url", "0", line + "\nZm9v", 77, zeros57},   // line breaks need a width
        {"base64url", "76", "Zm9v\nZm9v", 5, "foo"},        // a line feed not after 76 characters
        {"base64url", "4", "Zm9v\nZm9v\nZg", 12, "foofoo"},
        {"base64url", "4", "Zm9v\nZm9v\n\n", 10, "foofoo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " -w " + c.width + " '" + c.input + "'");
        const fs::path in = File("in", c.input);
        const RunResult r = Tool({c.codec, "-d", "--strict", "-w", c.width, in.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, StartsWith("textkit: " + in.string() + ": invalid " + c.codec +
                                      " input at offset " + std::to_string(c.offset) + ": "));
        EXPECT_TRUE(r.out == c.decodedPrefix);
    }
    // What the encoder writes is accepted, whatever the width.
    for (const std::string width : {"0", "1", "4", "7", "76"}) {
        for (const std::size_t n :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{57}, std::size_t{100}}) {
            SCOPED_TRACE("-w " + width + " size " + std::to_string(n));
            const std::string bytes = RandomBytes(n, 3);
            const std::string text = Output({kTool, "base32", "-w", width, File("b", bytes)});
            EXPECT_TRUE(Output({kTool, "base32", "-d", "--strict", "-w", width, File("t", text)}) ==
                        bytes);
        }
    }
}

// Faults just before, at and after the tool's block boundaries give the offset that the
// library's whole-text call gives.
TEST_F(ToolTest, StrictRejectionAcrossBlocksMatchesTheWholeText) {
    const std::string valid =
        textkit::EncodeToString(textkit::Encoding::Base64Url, RandomBytes(3 * kMiB, 3), false);
    struct Fault {
        std::size_t at;
        std::string text;
    };
    std::vector<Fault> faults;
    for (const std::size_t at : {kMiB - 4, kMiB - 3, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB + 2}) {
        faults.push_back({at, "!"});
        faults.push_back({at, "Zg=="});
        faults.push_back({at, "Zh=="});
        faults.push_back({at, "="});
    }
    for (const Fault& fault : faults) {
        SCOPED_TRACE("'" + fault.text + "' at " + std::to_string(fault.at));
        std::string text = valid;
        text.replace(fault.at, fault.text.size(), fault.text);
        std::string decoded(
            textkit::DecodedLength(textkit::Encoding::Base64Url, text.data(), text.size()), '\0');
        const textkit::DecodeResult expected =
            textkit::Decode(textkit::Encoding::Base64Url, text.data(), text.size(), decoded.data());
        ASSERT_FALSE(expected);

        // The default decoder reads a padded group followed by more as two texts.
        const bool twoTexts =
            (fault.text == "Zg==" && fault.at % 4 == 0) || (fault.text == "=" && fault.at % 4 == 3);
        const std::string in = File("in", text).string();
        // A pipe is read in blocks of its own size, a file in smaller ones.
        for (const std::string mode : {"--strict", "default", "--strict from a pipe"}) {
            const bool strict = mode != "default";
            // The default decoder reads stray bits as zero.
            if ((twoTexts || expected.status == textkit::DecodeStatus::NonZeroPadBits) && !strict)
                continue;
            SCOPED_TRACE(mode);
            std::vector<std::string> args = {"base64url", "-d"};
            if (strict) args.insert(args.end(), {"--strict", "-w0"});
            const RunResult r =
                mode == "--strict from a pipe"
                    ? Run({"sh", "-c",
                           "cat '" + in + "' | '" + kTool + "' base64url -d --strict -w0"})
                    : Tool(args, in);
            EXPECT_EQ(r.status, 1);
            EXPECT_THAT(r.err, HasSubstr(" at offset " + std::to_string(expected.offset) + ": " +
                                         textkit::DescribeStatus(expected.status)));
            EXPECT_EQ(r.out.size(), expected.written);
            EXPECT_TRUE(r.out == decoded.substr(0, expected.written));
        }
    }
}

TEST_F(ToolTest, TextCommands) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"hex"}, "AB\n", "0x41420a\n"},
        {{"hex"}, "sixteen or more b", "0x7369787465656e206f72206d6f72652062\n"},
        {{"hex", "-d"}, "0x41420a\n", "AB\n"},
        {{"hex", "-d"}, "0X 4 14\t2 1\r\n", "\x04\x14\x21"},  // odd: a "0" first
        {{"lower"}, "ÀB İ ΣΑΣ\n", "àb i̇ σας\n"},
        {{"lower", "--locale", "tr"}, "IİI\n", "ıiı\n"},
        {{"split"}, "a,,b \n", "a\n\nb \n"},
        {{"split", "--trim", "-d;"}, " a ;b\t;\n", "a\nb\n\n"},
        {{"split", "-d", "\\t"}, "a\tb", "a\nb\n"},
        {{"split"}, "", "\n"},
        {{"kv"}, "b = 2\na=1\nnoise\nx=y=z\nb=3\n", "a=1\nb=3\n"},
        {{"kv", "-p", ",", "-k", ":"}, "port: 80, host :a", "host=a\nport=80\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " '" + c.input + "'");
        const fs::path in = File("in", c.input);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), kTool);
        EXPECT_EQ(Output(args, in.string()), c.output);  // standard input
        args.push_back(in.string());
        EXPECT_EQ(Output(args), c.output);  // a file operand
    }
}

// hex, split and kv read in blocks; their output is what one library call over the whole input
// gives, with the white space, the "0x" prefix, delimiters and pairs cut at the block edges.
TEST_F(ToolTest, TextCommandsStreamLikeTheWholeInputCall) {
    std::mt19937 rng(5);
    auto Text = [&](const std::string& alphabet, std::size_t n) {
        std::string t(n, ' ');
        for (char& c : t) c = alphabet[rng() % alphabet.size()];
        return t;
    };
    const std::size_t n = 2 * kMiB + 7;
    // Odd and even digit counts, white space right at the block edges, "0X".
    std::vector<std::string> hexTexts;
    for (const std::size_t extra : {0, 1}) {
        std::string t = "0X" + Text("0123456789abcdefABCDEF     \t\r\n", n + extra);
        t.replace(kMiB - 2, 4, " \n\t ");
        hexTexts.push_back(t);
    }
    hexTexts.push_back("0x");
    for (const std::string& t : hexTexts) {
        const std::string f = File("hex", t).string();
        EXPECT_TRUE(Output({kTool, "hex", "-d", f}) == StringUtils::fromHexString(t));
        EXPECT_TRUE(Shell("cat hex | '" + kTool + "' hex -d") == StringUtils::fromHexString(t));
    }

    const std::string bytes = RandomBytes(n, 8);
    EXPECT_TRUE(Output({kTool, "hex", File("bytes", bytes).string()}) ==
                StringUtils::toHexString(bytes) + "\n");

    for (const char delimiter : {',', '\n'}) {
        std::string t = Text("ab,, \t\r\n", n);
        t.replace(kMiB - 2, 4, " ,\n ");
        t.back() = '\n';
        const std::string f = File("list", t).string();
        for (const bool trim : {false, true}) {
            SCOPED_TRACE(std::string("split delimiter ") + (delimiter == ',' ? "," : "\\n") +
                         (trim ? " --trim" : ""));
            std::vector<std::string> pieces;
            StringUtils::split(&pieces, t.substr(0, t.size() - 1), delimiter, trim);
            std::string expected;
            for (const std::string& p : pieces) expected += p + "\n";
            std::vector<std::string> args = {kTool, "split", "-d", delimiter == ',' ? "," : "\\n",
                                             f};
            if (trim) args.push_back("--trim");
            EXPECT_TRUE(Output(args) == expected);
        }
        std::map<std::string, std::string> pairs;
        StringUtils::splitToKeyValueMap(t, delimiter, 'a', pairs);
        std::string expected;
        for (const auto& [k, v] : pairs) expected += k + "=" + v + "\n";
        EXPECT_TRUE(Output({kTool, "kv", "-p", delimiter == ',' ? "," : "\\n", "-k", "a", f}) ==
                    expected);
    }
}

// lower reads in blocks and hands the library pieces cut where no mapping looks across: the
// output is the whole-text call's, with final sigma, marks and Turkic "I" at the block edges;
// text that is not UTF-8 anywhere comes back unchanged.
TEST_F(ToolTest, LowerStreamsLikeTheWholeInputCall) {
    std::mt19937 rng(6);
    const std::vector<std::string> units = {"A",        "b",        " ",        "\xce\xa3",
                                            "'",        "\xcc\x87", "I",        "\xc4\xb0",
                                            "\xc3\x80", ".",        "\xcc\x81", "\n"};
    std::string text;
    while (text.size() < 2 * kMiB + 100) text += units[rng() % units.size()];
    // Around the block edges: a sigma ending a word, case-ignorables, a mark after "I".
    for (const std::size_t edge : {kMiB, 2 * kMiB}) {
        const std::string around = "AB\xce\xa3''\xce\xa3'I\xcc\x87\xcc\x81 \xce\xa3";
        std::size_t at = edge - 7;
        while ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.insert(at, around);
    }
    const std::string f = File("text", text).string();
    for (const std::string locale : {"root", "tr", "lt", "el"}) {
        SCOPED_TRACE(locale);
        EXPECT_TRUE(Output({kTool, "lower", "--locale", locale, f}) ==
                    StringUtils::u_tolower(text, locale.c_str()));
    }
    EXPECT_TRUE(Shell("cat text | '" + kTool + "' lower") == StringUtils::u_tolower(text));

    const RunResult r = Tool({"lower", "-l", "xx_bogus"}, File("in", "I\xc4\xb0\n").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "textkit: unknown locale 'xx_bogus'; using the root locale's rules\n");
    EXPECT_EQ(r.out, StringUtils::u_tolower("I\xc4\xb0\n", "root"));
}

// Ill-formed UTF-8 of every kind, just before, at and after the edges of the blocks a file
// (128 KiB) and a pipe (1 MiB) are read in, and cut short at the end: lower writes what one
// library call gives for the text before the sequence, names the sequence's offset and exits
// with 1.
TEST_F(ToolTest, LowerStopsAtTheFirstIllFormedSequence) {
    std::mt19937 rng(21);
    const std::vector<std::string> units = {
        "A",        "b", " ",        "\xce\xa3",     "'",
        "\xcc\x87", "I", "\xc4\xb0", "\xe2\x80\x99", "\xf0\x90\x90\x80",
        "\n"};
    std::string text;
    while (text.size() < kMiB + 300 * 1024) text += units[rng() % units.size()];
    const std::vector<std::string> faults = {"\x80",
                                             "\xbf\xbf",
                                             "\xc0\x80",
                                             "\xc1\xbf",
                                             "\xe0\x80\x80",
                                             "\xed\xa0\x80",
                                             "\xf0\x80\x80\x80",
                                             "\xf4\x90\x80\x80",
                                             "\xf5\x80",
                                             "\xff",
                                             "\xe2\x82"
                                             "A",
                                             "\xce"};
    const std::size_t kFileBlock = 128 * 1024;
    const char* locales[] = {"root", "tr", "lt", "el"};
    int n = 0;
    for (const bool pipe : {false, true}) {
        const std::size_t edge = pipe ? kMiB : kFileBlock;
        const std::size_t positions[] = {0,    edge - 3, edge - 2,       edge - 1,
                                         edge, edge + 1, text.size() - 2};
        for (const std::string& fault : faults) {
            for (std::size_t at : positions) {
                while ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
                const char* locale = locales[n++ % 4];
                SCOPED_TRACE(std::string(pipe ? "pipe" : "file") + " fault " +
                             std::to_string(&fault - faults.data()) + " at " + std::to_string(at) +
                             " " + locale);
                const std::string bad = text.substr(0, at) + fault + text.substr(at);
                const std::string in = File("bad", bad).string();
                const RunResult r =
                    pipe
                        ? Run({"sh", "-c", "cat '" + in + "' | '" + kTool + "' lower -l " + locale})
                        : Tool({"lower", "-l", locale, in});
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, "textkit: " + (pipe ? std::string("standard input") : in) +
                                     ": invalid UTF-8 at offset " + std::to_string(at) + "\n");
                EXPECT_TRUE(r.out == StringUtils::u_tolower(text.substr(0, at), locale));
            }
        }
    }
    // A sequence cut short by the end, in the last block or alone in a block of its own.
    for (const std::string cut : {"\xf0\x90\x90", "\xe2", "\xce"}) {
        for (const std::size_t size : {text.size(), kMiB, kMiB - 1}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, then " + std::to_string(cut.size()));
            std::size_t at = size;
            while ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
            const std::string in = File("cut", text.substr(0, at) + cut).string();
            const RunResult r = Run({"sh", "-c", "cat '" + in + "' | '" + kTool + "' lower"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "textkit: standard input: invalid UTF-8 at offset " +
                                 std::to_string(at) + "\n");
            EXPECT_TRUE(r.out == StringUtils::u_tolower(text.substr(0, at)));
        }
    }
}

// hex -d reads its input once: a text of up to 1048576 digits is decoded as fromHexString
// decodes it, odd digit counts included; a longer one must have an even number of digits. At
// a fault, at any block edge, the bytes of the digit pairs before it are written.
TEST_F(ToolTest, HexDecodingInOnePass) {
    std::mt19937 rng(22);
    auto Digits = [&](std::size_t n) {
        const std::string digits = "0123456789abcdefABCDEF";
        std::string t;
        for (std::size_t i = 0; i < n; ++i) {
            t += digits[rng() % digits.size()];
            if (rng() % 5 == 0) t += " \n\t\r"[rng() % 4];
        }
        return t;
    };
    // The bytes of the digit pairs, from the first, in `text` ("0x" and digits).
    auto Pairs = [](const std::string& text) {
        int digits = 0;
        EXPECT_TRUE(StringUtils::isHexString(text, &digits));
        std::string even = text;
        if (digits % 2 == 1) even.erase(even.find_last_of("0123456789abcdefABCDEF"));
        return StringUtils::fromHexString(even);
    };
    const std::uint64_t kHeld = std::uint64_t{1} << 20;
    for (const std::uint64_t digits : {kHeld - 1, kHeld, kHeld + 1, kHeld + 2, 3 * kHeld + 1}) {
        SCOPED_TRACE(std::to_string(digits) + " digits");
        const std::string text = "0x" + Digits(digits);
        const std::string in = File("hex", text).string();
        for (const bool pipe : {false, true}) {
            const RunResult r = pipe
                                    ? Run({"sh", "-c", "cat '" + in + "' | '" + kTool + "' hex -d"})
                                    : Tool({"hex", "-d", in});
            if (digits % 2 == 0 || digits <= kHeld) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(r.out == StringUtils::fromHexString(text));
            } else {
                const std::size_t last = text.find_last_of("0123456789abcdefABCDEF");
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, "textkit: " + (pipe ? std::string("standard input") : in) +
                                     ": invalid hexadecimal text at offset " +
                                     std::to_string(last) +
                                     ": an odd number of digits, in a text of more than "
                                     "1048576 digits\n");
                EXPECT_TRUE(r.out == Pairs(text));
            }
        }
    }
    const std::string text = "0X" + Digits(3 * kHeld);
    const std::size_t positions[] = {2,    3,        128 * 1024 - 1, 128 * 1024, kMiB - 1,
                                     kMiB, kMiB + 1, 2 * kMiB + 5,   text.size()};
    for (const std::size_t at : positions) {
        for (const char bad : {'g', 'x', '\0', '\xff'}) {
            const std::string t = text.substr(0, at) + bad + text.substr(at);
            const std::string in = File("bad", t).string();
            for (const bool pipe : {false, true}) {
                SCOPED_TRACE(std::string(pipe ? "pipe" : "file") + ": " + std::to_string(at));
                const RunResult r =
                    pipe ? Run({"sh", "-c", "cat '" + in + "' | '" + kTool + "' hex -d"})
                         : Tool({"hex", "-d", in});
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, "textkit: " + (pipe ? std::string("standard input") : in) +
                                     ": invalid hexadecimal text at offset " + std::to_string(at) +
                                     ": neither a hexadecimal digit nor white space\n");
                EXPECT_TRUE(r.out == Pairs(text.substr(0, at)));
            }
        }
    }
}

// The limits of split --trim and kv, just within and just past them.
TEST_F(ToolTest, SplitAndKvLimits) {
    std::string space;
    for (int i = 0; i < 1 << 19; ++i) space += " \t";  // 1048576 runs of white space
    RunResult r = Tool({"split", "--trim"}, File("in", "x,a" + space + "b, c").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == "x\na" + space + "b\nc\n");
    r = Tool({"split", "--trim"}, File("in", "x,a" + space + " b").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "textkit: standard input: white space held too long at offset " +
                         std::to_string(3 + (1 << 20)) +
                         ": more than 1048576 changes of white space character inside a piece\n");
    EXPECT_EQ(r.out, "x\na");
    // One run, however long, is kept as its character and its length.
    r = Tool({"split", "--trim"}, File("in", "x,a" + std::string(3 * kMiB, ' ') + "y ").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == "x\na" + std::string(3 * kMiB, ' ') + "y\n");

    const std::size_t kMaxPiece = kMiB;
    const std::string value(kMaxPiece - 2, 'v');
    r = Tool({"kv"}, File("in", "a=1\nk=" + value + "\nb=2").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == "a=1\nb=2\nk=" + value + "\n");
    r = Tool({"kv"}, File("in", "a=1\nk=" + value + "v\nb=2").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "textkit: standard input: piece too long at offset 4: more than 1048576 bytes "
              "before the pair delimiter\n");
    EXPECT_EQ(r.out, "");
    r = Tool({"kv", "/dev/zero"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, StartsWith("textkit: /dev/zero: piece too long at offset 0: "));
}

// The files the tool opens are closed on exec, and it opens no other, seen from /proc while it
// reads a FIFO.
TEST_F(ToolTest, InputFilesAreClosedOnExec) {
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"base64", fifo},
                                                 {"hex", "-d", fifo},
                                                 {"lower", fifo},
                                                 {"kv", fifo}}) {
        SCOPED_TRACE(args[0]);
        std::vector<char*> argv = {const_cast<char*>(kTool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&fa, 3);  // what the test runner left open
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
        ASSERT_GE(writer, 0);
        const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
        bool found = false;
        for (int tries = 0; tries < 1000 && !found; ++tries) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(fds, ec)) {
                if (fs::read_symlink(entry.path(), ec) != fs::path(fifo)) continue;
                found = true;
                const std::string info = ReadFile("/proc/" + std::to_string(pid) + "/fdinfo/" +
                                                  entry.path().filename().string());
                const std::size_t at = info.find("flags:");
                ASSERT_NE(at, std::string::npos);
                const unsigned long flags = std::stoul(info.substr(at + 6), nullptr, 8);
                EXPECT_NE(flags & O_CLOEXEC, 0u) << info;
            }
            if (!found) ::usleep(1000);
        }
        EXPECT_TRUE(found);
        // And it holds no other file: nothing is kept in a temporary file meanwhile.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fds, ec)) {
            if (std::stoi(entry.path().filename().string()) <= 2) continue;
            EXPECT_EQ(fs::read_symlink(entry.path(), ec), fs::path(fifo));
        }
        ::close(writer);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
    }
}

// Every failure: exit status 1 for a failed job, 2 for a wrong command line (1 for the codec
// commands, as coreutils' base64 and basenc), the message on standard error, and nothing on
// standard output.
TEST_F(ToolTest, ErrorsGoToStandardErrorWithTheirExitStatus) {
    const std::string missing = (dir_ / "missing").string();
    const std::string dir = dir_.string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // the first line of standard error
        bool usage;           // the usage follows
    };
    const std::vector<Case> cases = {
        {{"base64", missing}, 1, "textkit: " + missing + ": No such file or directory", false},
        {{"base32", "-d", missing},
         1,
         "textkit: " + missing + ": No such file or directory",
         false},
        {{"kv", missing}, 1, "textkit: " + missing + ": No such file or directory", false},
        {{"base64", dir}, 1, "textkit: " + dir + ": Is a directory", false},
        {{"lower", dir}, 1, "textkit: " + dir + ": Is a directory", false},
        {{"hex", "-d", File("plain", "4142").string()},
         1,
         "textkit: " + (dir_ / "plain").string() +
             ": invalid hexadecimal text at offset 0: it does not start with \"0x\"",
         false},
        {{"hex", "-d", File("prefix", "0").string()},
         1,
         "textkit: " + (dir_ / "prefix").string() +
             ": invalid hexadecimal text at offset 1: it does not start with \"0x\"",
         false},
        {{"lower", File("latin1", "\xc0").string()},
         1,
         "textkit: " + (dir_ / "latin1").string() + ": invalid UTF-8 at offset 0",
         false},
        {{}, 2, "textkit: missing command", true},
        {{"frobnicate"}, 2, "textkit: unknown command 'frobnicate'", true},
        {{"--frobnicate"}, 2, "textkit: unrecognized option '--frobnicate'", true},
        {{"--help", "base64"}, 2, "textkit: extra operand 'base64'", true},
        {{"--version", "-x"}, 2, "textkit: unrecognized option '-x'", true},
        {{"--kernel", "x"}, 2, "textkit: extra operand 'x'", true},
        {{"help", "base64", "x"}, 2, "textkit: extra operand 'x'", true},
        {{"help", "nope"}, 2, "textkit: unknown command 'nope'", true},
        {{"base64", "-x"}, 1, "textkit: invalid option -- 'x'", true},
        {{"base64", "--decode=3"}, 1, "textkit: option '--decode' doesn't allow an argument", true},
        {{"base64", "--help", "--bogus"}, 1, "textkit: unrecognized option '--bogus'", true},
        {{"base64", "a", "b"}, 1, "textkit: extra operand 'b'", true},
        {{"base64", "-w"}, 1, "textkit: option requires an argument -- 'w'", true},
        {{"base64", "-w", "1k"}, 1, "textkit: invalid wrap size: '1k'", true},
        {{"base64", "--wrap=-1"}, 1, "textkit: invalid wrap size: '-1'", true},
        {{"base64", "-w", "99999999999999999999999"},
         1,
         "textkit: invalid wrap size: '99999999999999999999999'",
         true},
        {{"base64", "-w", "18446744073709551616"},  // SIZE_MAX + 1
         1,
         "textkit: invalid wrap size: '18446744073709551616'",
         true},
        {{"base64", "-d", "--tolerant", "-i"},
         1,
         "textkit: --tolerant cannot be combined with --ignore-garbage",
         true},
        {{"base32", "--tolerant"}, 1, "textkit: unrecognized option '--tolerant'", true},
        {{"base16", "-w", "x"}, 1, "textkit: invalid wrap size: 'x'", true},
        {{"basenc", "-d"}, 1, "textkit: missing encoding type", true},
        {{"basenc", "--base3"},
         1,
         "textkit: option '--base3' is ambiguous; possibilities: '--base32' '--base32hex'",
         true},
        {{"hex", "-x"}, 2, "textkit: invalid option -- 'x'", true},
        {{"lower", "--locale"}, 2, "textkit: option '--locale' requires an argument", true},
        {{"split", "-d"}, 2, "textkit: option requires an argument -- 'd'", true},
        {{"split", "-d", "ab"},
         2,
         "textkit: option '-d' wants one character (or \\n, \\t, \\r, \\0, \\\\), got 'ab'",
         true},
        {{"kv", "-k", ""},
         2,
         "textkit: option '-k' wants one character (or \\n, \\t, \\r, \\0, \\\\), got ''",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = Tool(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.usage) {
            // One line, and where to look for help.
            const std::string command = c.args.empty() || c.args[0][0] == '-' ||
                                                c.args[0] == "help" || c.args[0] == "frobnicate"
                                            ? ""
                                            : c.args[0] + " ";
            EXPECT_EQ(r.err,
                      c.message + "\nTry 'textkit " + command + "--help' for more information.\n");
        } else {
            EXPECT_EQ(r.err, c.message + "\n");
        }
        EXPECT_EQ(r.out, "");
    }
}

// The command names the tool's usage lists, with an encoding for basenc.
std::vector<std::vector<std::string>> EveryCommand(const std::string& usage) {
    std::vector<std::vector<std::string>> commands;
    const std::size_t from = usage.find("Commands:\n");
    for (std::size_t at = usage.find("\n  ", from); at != std::string::npos && usage[at + 3] != '-';
         at = usage.find("\n  ", at + 1)) {
        const std::string name = usage.substr(at + 3, usage.find(' ', at + 3) - at - 3);
        if (name.empty()) break;
        commands.push_back({name});
        if (name == "basenc") commands.back().push_back("--base64");
    }
    return commands;
}

// An input that opens but cannot be read from its start (a directory, /proc/self/mem at
// offset 0): every command, encoding and decoding, reports it and writes nothing.
TEST_F(ToolTest, InputsThatCannotBeReadWriteNothing) {
    const std::vector<std::vector<std::string>> commands = EveryCommand(Tool({"--help"}).out);
    ASSERT_GE(commands.size(), 10u);
    const std::string inputs[] = {dir_.string(), "/proc/self/mem"};
    for (const std::string& input : inputs) {
        for (const std::vector<std::string>& args : commands) {
            for (const bool decode : {false, true}) {
                if (decode && (args[0] == "lower" || args[0] == "split" || args[0] == "kv"))
                    continue;
                std::vector<std::string> a = args;
                if (decode) a.push_back("-d");
                a.push_back(input);
                SCOPED_TRACE(a[0] + (decode ? " -d " : " ") + input);
                const RunResult r = Tool(a);
                EXPECT_EQ(r.status, 1);
                EXPECT_THAT(r.err, StartsWith("textkit: " + input + ": "));
                EXPECT_EQ(r.out, "");
            }
        }
    }
}

// A width may be as large as a size_t holds: one line, then a line feed.
TEST_F(ToolTest, WidthsUpToTheLargestSize) {
    const std::string in = File("in", RandomBytes(1000, 4)).string();
    const std::string oneLine = Output({kTool, "base32", "-w0", in}) + "\n";
    for (const std::string width :
         {"18446744073709551615", "0018446744073709551615", "9999999999999999999"}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(Output({kTool, "base32", "-w", width, in}), oneLine);
    }
}

TEST_F(ToolTest, UnreadableFilesAreReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
    const fs::path locked = File("locked", "secret");
    fs::permissions(locked, fs::perms::none);
    for (const char* cmd : {"base64", "hex"}) {  // streamed, and read whole
        const RunResult r = Tool({cmd, locked.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "textkit: " + locked.string() + ": Permission denied\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ToolTest, WriteErrorsAreReported) {
    const std::string in = File("data", RandomBytes(3 * kMiB, 1)).string();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {kTool, "base64", in}, {kTool, "base16", in}, {kTool, "hex", in}, {kTool, "--help"}}) {
        SCOPED_TRACE(args[1]);
        const RunResult r = Run(args, "", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "textkit: standard output: No space left on device\n");
    }
}

TEST_F(ToolTest, HelpVersionAndKernel) {
    const RunResult top = Tool({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_THAT(top.out, StartsWith("Usage: textkit COMMAND"));
    const std::string version = Tool({"--version"}).out;
    EXPECT_EQ(version, "textkit 1.0.0\n");
    for (const char* cmd : {"base64", "base64url", "base32", "base32hex", "base16", "basenc", "hex",
                            "lower", "split", "kv"}) {
        SCOPED_TRACE(cmd);
        EXPECT_THAT(top.out, HasSubstr(std::string("\n  ") + cmd + " "));
        for (const char* help : {"--help", "-h", "--he"}) {
            const RunResult r = Tool({cmd, help});
            EXPECT_EQ(r.status, 0);
            EXPECT_THAT(r.out, StartsWith(std::string("Usage: textkit ") + cmd + " "));
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(Tool({"help", cmd}).out, Tool({cmd, "--help"}).out);
        EXPECT_EQ(Tool({cmd, "--version"}).out, version);
        // Only the codecs with padding speak of it.
        const bool padded = std::string(cmd).rfind("base", 0) == 0 && std::string(cmd) != "base16";
        EXPECT_EQ(Tool({cmd, "--help"}).out.find("padded with \"=\"") != std::string::npos, padded);
    }
    EXPECT_EQ(Tool({"--kernel"}).out, std::string(Base64::KernelName()) + "\n");
}

// TEXTKIT_FORCE_KERNEL: the tool runs on every tier this CPU can run, with the same output; a
// tier it cannot run, or a name that is no tier, is refused with one line on standard error
// and the kernels are those of the CPU's features.
TEST_F(ToolTest, ForcedKernelRunsOrIsRefused) {
    namespace in = textkit::internal;
    const std::string own = std::string(SelectKernelFor(in::kRadixKernels, in::CpuFeatures()).name);
    const char* before = std::getenv("TEXTKIT_FORCE_KERNEL");
    const std::string saved = before != nullptr ? before : "";
    const std::string bytes = RandomBytes(70000, 21);
    const std::string data = File("bytes", bytes).string();
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "Hello, WORLD \xc3\x84\xce\xa3 0x1F \xe4\xb8\xad\n";
    const std::string textFile = File("text", text).string();
    ::unsetenv("TEXTKIT_FORCE_KERNEL");
    const std::string b64 = Output({kTool, "base64", data});
    const std::string b32 = Output({kTool, "base32", "-w", "0", data});
    const std::string hex = Output({kTool, "hex", data});
    const std::string lower = Output({kTool, "lower", textFile});
    const std::string b64File = File("b64", b64).string();
    std::vector<std::string> names;
    for (const in::KernelTier& tier : in::kKernelTiers) names.push_back(tier.name);
    names.push_back("avx9");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ::setenv("TEXTKIT_FORCE_KERNEL", name.c_str(), 1);
        const RunResult k = Tool({"--kernel"});
        EXPECT_EQ(k.status, 0);
        bool runs = false;
        for (const in::KernelTier& tier : in::kKernelTiers) {
            runs = runs || (name == tier.name && in::CpuSupports(tier.needs));
        }
        if (runs) {
            EXPECT_EQ(k.out, name + "\n");
            EXPECT_EQ(k.err, "");
        } else {
            EXPECT_EQ(k.out, own + "\n");
            EXPECT_THAT(k.err, StartsWith("textkit: TEXTKIT_FORCE_KERNEL=" + name + " "));
            EXPECT_EQ(std::count(k.err.begin(), k.err.end(), '\n'), 1);
        }
        EXPECT_TRUE(Output({kTool, "base64", data}) == b64);
        EXPECT_TRUE(Output({kTool, "base64", "-d", b64File}) == bytes);
        EXPECT_TRUE(Output({kTool, "base32", "-w", "0", data}) == b32);
        EXPECT_TRUE(Output({kTool, "hex", data}) == hex);
        EXPECT_TRUE(Output({kTool, "lower", textFile}) == lower);
    }
    if (before != nullptr) {
        ::setenv("TEXTKIT_FORCE_KERNEL", saved.c_str(), 1);
    } else {
        ::unsetenv("TEXTKIT_FORCE_KERNEL");
    }
}

// The manual page holds the tool's usage and every command's help, and the completion offers
// what the help texts name.
TEST_F(ToolTest, ManualPageAndCompletionFollowTheHelpTexts) {
    const std::string page = ReadFile(TEXTKIT_MAN_PAGE);
    ASSERT_THAT(page, StartsWith(".\\\" Generated from the help texts"));
    auto Roff = [](std::string text) {
        std::string out;
        for (const char c : text) {
            if (c == '\\') {
                out += "\\e";
            } else if (c == '-') {
                out += "\\-";
            } else {
                out += c;
            }
        }
        return out;
    };
    EXPECT_THAT(page, HasSubstr(Roff(Tool({"--help"}).out)));
    const std::string completion = std::string("source '") + TEXTKIT_COMPLETION + "'; ";
    auto Complete = [&](const std::string& words, int cword) {
        return Output({"bash", "-c",
                       completion + "COMP_WORDS=(" + words +
                           "); COMP_CWORD=" + std::to_string(cword) +
                           "; _textkit; printf '%s\\n' \"${COMPREPLY[@]}\""});
    };
    const std::string commands = Complete("'" + kTool + "' bas", 1);
    EXPECT_THAT(commands, HasSubstr("base64url\n"));
    EXPECT_THAT(commands, HasSubstr("basenc\n"));
    for (const char* cmd : {"base64", "base64url", "base32", "base32hex", "base16", "basenc", "hex",
                            "lower", "split", "kv"}) {
        SCOPED_TRACE(cmd);
        const std::string help = Tool({cmd, "--help"}).out;
        EXPECT_THAT(page, HasSubstr(".SS " + std::string(cmd) + "\n.nf\n" + Roff(help) + ".fi\n"));
        const std::string options = Complete("'" + kTool + "' " + cmd + " --", 2);
        EXPECT_THAT(options, HasSubstr("--help\n"));
        EXPECT_THAT(options, HasSubstr("--version\n"));
        for (std::size_t at = help.find("  --"); at != std::string::npos;
             at = help.find("  --", at + 1)) {
            const std::size_t end = help.find_first_of(" =\n", at + 2);
            EXPECT_THAT(options, HasSubstr(help.substr(at + 2, end - at - 2) + "\n"));
        }
    }
}

// The codecs stream: their peak memory does not grow with the input, and stays at a few MiB.
// The peak is taken by /usr/bin/time, whose own child starts small: a child spawned by this
// test would count the test's own memory as its peak.
TEST_F(ToolTest, CodecsRunInBoundedMemory) {
    if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "/usr/bin/time not installed";
    const std::string block = RandomBytes(kMiB, 11);
    const std::string peak = (dir_ / "peak").string();
    auto PeakKiB = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", peak, kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        const RunResult r = Run(argv, "", "/dev/null");
        EXPECT_EQ(r.status, 0) << r.err;
        return std::stol(ReadFile(peak));
    };
    std::map<int, std::vector<long>> peaks;  // MiB of input -> peak of each job
    for (const int mib : {16, 64}) {
        const std::string bytes = (dir_ / "bytes").string();
        {
            std::ofstream out(bytes, std::ios::binary);
            for (int i = 0; i < mib; ++i) {
                out.write(block.data(), static_cast<std::streamsize>(kMiB));
            }
        }
        const std::string b64 = (dir_ / "b64").string(), b32 = (dir_ / "b32").string();
        ASSERT_EQ(Run({kTool, "base64", bytes}, "", b64).status, 0);
        ASSERT_EQ(Run({kTool, "base32", bytes}, "", b32).status, 0);
        peaks[mib] = {PeakKiB({"base64", bytes}), PeakKiB({"base64", "-d", b64}),
                      PeakKiB({"base32", bytes}), PeakKiB({"base32", "-d", b32})};
    }
    for (std::size_t job = 0; job < peaks[16].size(); ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        EXPECT_LT(peaks[64][job], peaks[16][job] + 4 * 1024);
#ifndef TEXTKIT_TEST_SANITIZED
        EXPECT_LT(peaks[64][job], 16 * 1024);
#endif
    }
}

}  // namespace
