// The textkit tool, run as a process: round trips through files and pipes, agreement with the
// GNU coreutils encoders, streamed output equal to the library's whole-text calls, every error
// path with its exit status and message, and bounded memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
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

TEST_F(ToolTest, Base64AgreesWithCoreutils) {
    if (!HaveCoreutils()) GTEST_SKIP() << "GNU coreutils not installed";
    for (const std::size_t n : kSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
        const std::string f = File("data", bytes).string();
        const std::string wrapped = Output({"base64", "-w", "76", f});
        const std::string oneLine = Output({"base64", "-w", "0", f}) + (n > 0 ? "\n" : "");

        EXPECT_EQ(Output({kTool, "base64", "-w", f}), wrapped);
        EXPECT_EQ(Output({kTool, "base64", f}), oneLine);

        const std::string w = File("wrapped", wrapped).string();
        const std::string o = File("oneline", oneLine).string();
        EXPECT_EQ(Output({kTool, "base64", "-d", "-w", w}), bytes);
        EXPECT_EQ(Output({kTool, "base64", "-d", w}), bytes);
        EXPECT_EQ(Output({kTool, "base64", "-d", o}), bytes);
        EXPECT_EQ(Output({"base64", "-d", o}), bytes);
    }
}

TEST_F(ToolTest, BlockCodecsAgreeWithCoreutils) {
    if (!HaveCoreutils()) GTEST_SKIP() << "GNU coreutils not installed";
    for (const char* codec : {"base64url", "base32", "base32hex", "base16"}) {
        for (const std::size_t n : kSizes) {
            if (n > kMiB && std::string(codec) != "base32") continue;  // one codec suffices
            SCOPED_TRACE(std::string(codec) + " size " + std::to_string(n));
            const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n) + 1);
            const std::string f = File("data", bytes).string();
            const std::string opt = std::string("--") + codec;
            const std::string wrapped = Output({"basenc", opt, f});
            const std::string oneLine = Output({"basenc", opt, "-w", "0", f});

            EXPECT_EQ(Output({kTool, codec, "-w", f}), wrapped);
            const std::string ours = Output({kTool, codec, f});
            EXPECT_EQ(ours, oneLine + (n > 0 ? "\n" : ""));

            const std::string w = File("wrapped", wrapped).string();
            EXPECT_EQ(Output({kTool, codec, "-d", "-w", w}), bytes);
            EXPECT_EQ(Output({kTool, codec, "-d", File("ours", ours).string()}), bytes);
            EXPECT_EQ(Output({kTool, codec, "-d", File("bare", oneLine).string()}), bytes);
            EXPECT_EQ(Output({"basenc", "-d", opt, File("ours", ours).string()}), bytes);
        }
    }
}

TEST_F(ToolTest, RoundTripsThroughPipes) {
    File("data", RandomBytes(2 * kMiB + 11, 7));
    for (const std::string cmd :
         {"base64", "base64 -w", "base64url", "base32 -w", "base16", "hex"}) {
        SCOPED_TRACE(cmd);
        const std::string decode = cmd.substr(0, cmd.find(' ')) + " -d" +
                                   (cmd.find(" -w") != std::string::npos ? " -w" : "");
        EXPECT_EQ(Shell("cat data | '" + kTool + "' " + cmd + " | '" + kTool + "' " + decode +
                        " - | cmp - data && echo same"),
                  "same\n");
    }
}

// Whatever the text, the streamed output is what one library call over the whole text gives:
// stray characters, "=" inside, CR LF line ends, lines of other lengths, a short last group.
TEST_F(ToolTest, Base64StreamsLikeTheWholeTextCall) {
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
        SCOPED_TRACE(lineBreaks ? "-w" : "no -w");
        std::string expected;
        Base64().Decode(text, expected, lineBreaks);
        std::vector<std::string> args = {kTool, "base64", "-d"};
        if (lineBreaks) args.push_back("-w");
        EXPECT_EQ(Output(args, f), expected);  // from standard input

        std::string encoded;
        Base64().Encode(text, encoded, lineBreaks);
        args = {kTool, "base64", f};
        if (lineBreaks) args.push_back("-w");
        EXPECT_EQ(Output(args), encoded + "\n");
    }
}

// A strict decoder's rejection names the first bad character's offset in the input, counting
// line feeds, and exits with 1 after writing the bytes of the whole groups before it.
TEST_F(ToolTest, StrictDecodersNameTheFirstFault) {
    struct Case {
        const char* codec;
        std::vector<std::string> flags;
        std::string input;
        std::size_t offset;
        std::string decodedPrefix;
    };
    const std::string line(76, 'A');  // decodes to 57 zero bytes
    const std::vector<Case> cases = {
        {"base64url", {}, "Zm9v!Zm9v", 4, "foo"},
        {"base64url", {}, "Zm9v+A==", 4, "foo"},   // standard alphabet's "+"
        {"base64url", {}, "Zg==Zm9v", 4, "f"},     // text after the padding
        {"base64url", {}, "Zm9vYg", 6, "foo"},     // padding missing
        {"base64url", {}, "Zh==", 1, ""},          // stray bits in the last group
        {"base32", {}, "MZXW6===\n\n", 8, "foo"},  // only one final line feed is allowed
        {"base32", {}, "MZXW6YQ", 7, ""},
        {"base16", {}, "666F6G", 5, "fo"},
        {"base16", {}, "666", 3, "f"},
        {"base64url",
         {"-w"},
         line + "\n" + line + "\nZm9v\nZm9v",
         158,
         std::string(114, '\0') + "foo"},
        {"base64url", {}, line + "\nZm9v", 76, std::string(57, '\0')},  // line breaks need -w
        {"base64url", {"-w"}, "Zm9v\nZm9v", 4, "foo"},  // a line feed not after 76 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " '" + c.input + "'");
        const fs::path in = File("in", c.input);
        std::vector<std::string> args = {c.codec, "-d"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(in.string());
        const RunResult r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, StartsWith("textkit: " + in.string() + ": invalid " + c.codec +
                                      " input at offset " + std::to_string(c.offset) + ": "));
        EXPECT_EQ(r.out, c.decodedPrefix);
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

        const RunResult r = Tool({"base64url", "-d"}, File("in", text).string());
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(" at offset " + std::to_string(expected.offset) + ": " +
                                     textkit::DescribeStatus(expected.status)));
        EXPECT_EQ(r.out.size(), expected.written);
        EXPECT_TRUE(r.out == decoded.substr(0, expected.written));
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
        {{"lower", "-l", "lt"}, "\xff Ab\n", "\xff Ab\n"},  // not UTF-8: unchanged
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

// Every failure: exit status 1 for a failed job, 2 for a wrong command line, the message on
// standard error, and nothing on standard output.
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
        {{"hex", "-d", File("nohex", "0x12 zz").string()},
         1,
         "textkit: " + (dir_ / "nohex").string() +
             ": not hexadecimal text: bad character after 2 digits",
         false},
        {{"hex", "-d", File("plain", "4142").string()},
         1,
         "textkit: " + (dir_ / "plain").string() +
             ": not hexadecimal text: it does not start with \"0x\"",
         false},
        {{}, 2, "textkit: missing command", true},
        {{"frobnicate"}, 2, "textkit: unknown command 'frobnicate'", true},
        {{"--frobnicate"}, 2, "textkit: unrecognized option '--frobnicate'", true},
        {{"base64", "-x"}, 2, "textkit: invalid option -- 'x'", true},
        {{"base64", "--wrap=3"}, 2, "textkit: option '--wrap' doesn't allow an argument", true},
        {{"base64", "a", "b"}, 2, "textkit: extra operand 'b'", true},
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
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
        if (c.usage) {
            EXPECT_THAT(r.err, HasSubstr("Usage: textkit"));
        }
        EXPECT_EQ(r.out, "");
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
    for (const char* cmd :
         {"base64", "base64url", "base32", "base32hex", "base16", "hex", "lower", "split", "kv"}) {
        SCOPED_TRACE(cmd);
        EXPECT_THAT(top.out, HasSubstr(std::string("\n  ") + cmd + " "));
        for (const char* help : {"--help", "-h"}) {
            const RunResult r = Tool({cmd, help});
            EXPECT_EQ(r.status, 0);
            EXPECT_THAT(r.out, StartsWith(std::string("Usage: textkit ") + cmd + " "));
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(Tool({"help", cmd}).out, Tool({cmd, "--help"}).out);
    }
    EXPECT_EQ(Tool({"--version"}).out, "textkit 1.0.0\n");
    EXPECT_EQ(Tool({"--kernel"}).out, std::string(Base64::KernelName()) + "\n");
}

// Sanitizers add their own memory to every process; the absolute bound below holds without.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEXTKIT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TEXTKIT_TEST_SANITIZED 1
#endif
#endif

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
        ASSERT_EQ(Run({kTool, "base64", "-w", bytes}, "", b64).status, 0);
        ASSERT_EQ(Run({kTool, "base32", bytes}, "", b32).status, 0);
        peaks[mib] = {PeakKiB({"base64", "-w", bytes}), PeakKiB({"base64", "-d", "-w", b64}),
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
