// The encodings beyond RFC 4648 in the tool (base2msbf, base2lsbf, z85, base58, and basenc's
// options for them), run as processes: byte for byte what coreutils' basenc writes, for every
// length up to 400 and many widths, decoding back with and without -i and --strict, Base58's
// whole-text rules, the option abbreviations, and bounded memory.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestData.h"
#include "textkit/codec/BlockCodec.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTool = TEXTKIT_TOOL_PATH;

struct Ran {
    int status = -1;
    std::string out;
};

// Runs `script` with sh in `dir`; standard error is dropped.
Ran Sh(const fs::path& dir, const std::string& script) {
    const std::string command = "cd '" + dir.string() + "' && { " + script + "; } 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Ran r;
    if (pipe == nullptr) return r;
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, got);
    const int w = pclose(pipe);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

class BasencTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "textkit-basenc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    Ran Tool(const std::string& args) { return Sh(dir_, "'" + kTool + "' " + args); }

    static bool HaveBasenc() { return ::access("/usr/bin/basenc", X_OK) == 0; }

    // Every length from 0 to 400 with the default width and -w 0, and every width from 1 to 80
    // for a few lengths: coreutils' output and exit status, byte for byte, from "textkit basenc"
    // and the encoding's own command; then its text decodes back as coreutils decodes it, by
    // default, with -i after garbage is put in, and with --strict and the same width.
    void MatchCoreutils(const std::string& encoding) {
        // One shell script for all cases; each line names the case that failed.
        std::string script = "T='" + kTool + "'\nE=" + encoding + R"(
fail=0
encodes() {  # length [width]
    f=d$1; w=${2:+-w $2}; t=$f.${2:-x}
    basenc --$E $w $f > $t; a=$?
    "$T" basenc --$E $w $f > o; b=$?
    "$T" $E $w $f > p; c=$?
    cmp -s $t o && cmp -s o p && [ $a = $b ] && [ $b = $c ] || { echo "encode $w n=$1"; fail=1; }
    [ $a = 0 ] || return
    basenc -d --$E $t > q; a=$?
    "$T" basenc -d --$E $t > o; b=$?
    "$T" $E -d --strict $w $t > p; c=$?
    cmp -s q o && cmp -s o p && cmp -s q $f && [ $a$b$c = 000 ] ||
        { echo "decode $w n=$1"; fail=1; }
}
garbage() {  # length
    basenc --$E -w 3 d$1 | sed 's/^/~ /' > g
    basenc -d -i --$E g > q; a=$?
    "$T" basenc -d -i --$E g > o; b=$?
    cmp -s q o && [ $a = $b ] || { echo "decode -i n=$1"; fail=1; }
}
)";
        std::mt19937 rng(static_cast<std::uint32_t>(encoding.size()));
        for (std::size_t n = 0; n <= 400; ++n) {
            std::string name = "d";  // (not "d" + ...: GCC 12 warns about it, wrongly)
            name += std::to_string(n);
            Write(name, textkit::test::RandomBytes(n, rng));
            script += "encodes " + std::to_string(n) + "\nencodes " + std::to_string(n) + " 0\n";
        }
        for (int n : {13, 64, 400}) {
            for (int w = 1; w <= 80; ++w) {
                script += "encodes " + std::to_string(n) + " " + std::to_string(w) + "\n";
            }
        }
        // Garbage and line feeds among the characters: -i skips what is outside the alphabet.
        for (int n : {0, 4, 8, 100, 400}) script += "garbage " + std::to_string(n) + "\n";
        script += "exit $fail\n";
        Write("script.sh", script);
        const Ran r = Sh(dir_, "sh script.sh");
        EXPECT_EQ(r.status, 0) << r.out;
    }

    fs::path dir_;
};

TEST_F(BasencTest, Base2MsbfMatchesCoreutils) {
    if (!HaveBasenc()) GTEST_SKIP() << "/usr/bin/basenc not installed";
    MatchCoreutils("base2msbf");
}

TEST_F(BasencTest, Base2LsbfMatchesCoreutils) {
    if (!HaveBasenc()) GTEST_SKIP() << "/usr/bin/basenc not installed";
    MatchCoreutils("base2lsbf");
}

// Z85 takes whole groups: an input of any other length fails as coreutils' does, having written
// the same (nothing, for inputs this short).
TEST_F(BasencTest, Z85MatchesCoreutils) {
    if (!HaveBasenc()) GTEST_SKIP() << "/usr/bin/basenc not installed";
    MatchCoreutils("z85");
}

// Texts coreutils rejects are rejected alike, with no more output than it writes.
TEST_F(BasencTest, RejectsWhatCoreutilsRejects) {
    if (!HaveBasenc()) GTEST_SKIP() << "/usr/bin/basenc not installed";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"z85", "w]zP"},          {"z85", "w]zP%w]zP"},        {"z85", "%nSc1"},
        {"z85", "w]zP%%%%%%"},    {"z85", "w]zP% "},           {"z85", "w]zP%\"#"},
        {"base2msbf", "0110000"}, {"base2msbf", "01100001 0"}, {"base2lsbf", "011000012"},
    };
    for (const auto& [encoding, text] : cases) {
        SCOPED_TRACE(encoding + " '" + text + "'");
        Write("t", text);
        const Ran theirs = Sh(dir_, "basenc -d --" + encoding + " t");
        const Ran ours = Tool("basenc -d --" + encoding + " t");
        EXPECT_EQ(theirs.status, 1);
        EXPECT_EQ(ours.status, 1);
        EXPECT_EQ(ours.out, theirs.out);
    }
}

// Base58, as the newer coreutils' basenc --base58 does it: leading zero bytes as leading "1"s,
// the text wrapped like the others, line feeds (and with -i anything else outside the
// alphabet) skipped when decoding, and the whole text rejected at its first bad character.
TEST_F(BasencTest, Base58) {
    Write("hello", "Hello World!");
    EXPECT_EQ(Tool("basenc --base58 hello").out, "2NEpo7TZRRrLZSi2U\n");
    EXPECT_EQ(Tool("base58 -w 5 hello").out, "2NEpo\n7TZRR\nrLZSi\n2U\n");
    EXPECT_EQ(Tool("base58 -w 0 hello").out, "2NEpo7TZRRrLZSi2U");
    Write("zeros", std::string("\0\0\x01\x00", 4));
    EXPECT_EQ(Tool("basenc --base58 zeros").out, "115R\n");
    Write("empty", "");
    EXPECT_EQ(Tool("base58 empty").out, "");
    EXPECT_EQ(Tool("base58 -d empty").out, "");

    Write("text", "2NEpo\n7TZRR\nrLZSi\n2U\n");
    EXPECT_EQ(Tool("basenc -d --base58 text").out, "Hello World!");
    EXPECT_EQ(Tool("base58 -d --strict -w 5 text").out, "Hello World!");
    EXPECT_EQ(Tool("base58 -d --strict -w 6 text").status, 1);
    Write("ones", "1115R");
    EXPECT_EQ(Tool("base58 -d ones").out, std::string("\0\0\0\x01\x00", 5));
    Write("garbage", "2NEpo 7TZRR-rLZSi\t2U");
    EXPECT_EQ(Tool("base58 -d -i garbage").out, "Hello World!");
    const Ran bad = Sh(dir_, "'" + kTool + "' base58 -d garbage 2>&1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.out, HasSubstr("invalid base58 input at offset 5: "));
    for (const char* text : {"0", "O", "I", "l", "2NEpo7TZRRrLZSi2U="}) {
        Write("bad", text);
        EXPECT_EQ(Tool("base58 -d bad").status, 1) << text;
        EXPECT_EQ(Tool("base58 -d bad").out, "") << text;
    }
    // Round trips, and the documented limit on the input held.
    std::mt19937 rng(58);
    for (std::size_t n : {1, 31, 32, 33, 1024, 5000}) {
        Write("data", std::string(n % 3, '\0') + textkit::test::RandomBytes(n, rng));
        EXPECT_EQ(Sh(dir_, "'" + kTool + "' base58 data | '" + kTool +
                               "' base58 -d | cmp - data && echo same")
                      .out,
                  "same\n")
            << n;
    }
    // One line unless --wrap is given, as basenc writes Base58.
    EXPECT_EQ(Sh(dir_, "head -c 131072 /dev/zero | '" + kTool + "' base58 | wc -c").out,
              "131073\n");  // 131072 "1"s and a line feed
    EXPECT_EQ(Sh(dir_, "head -c 131072 /dev/zero | '" + kTool + "' base58 -w 76 | wc -c").out,
              "132797\n");  // and 1724 more
    EXPECT_EQ(Sh(dir_, "head -c 131073 /dev/zero | '" + kTool + "' base58").status, 1);
}

// The options take the abbreviations getopt_long takes: any prefix that names one option.
TEST_F(BasencTest, OptionAbbreviations) {
    Write("ab", "ab");
    EXPECT_EQ(Tool("basenc --base2m ab").out, "0110000101100010\n");
    EXPECT_EQ(Tool("basenc --base2l ab").out, "1000011001000110\n");
    EXPECT_EQ(Tool("basenc --base5 ab").out, "8Qq\n");
    Write("abcd", "abcd");
    EXPECT_EQ(Tool("basenc --z abcd").out, "vpA.S\n");
    EXPECT_EQ(Tool("basenc --base64 --z8 abcd").out, "vpA.S\n");  // the last one counts
    const Ran ambiguous = Sh(dir_, "'" + kTool + "' basenc --base2 ab 2>&1");
    EXPECT_NE(ambiguous.status, 0);
    EXPECT_THAT(ambiguous.out, HasSubstr("'--base2' is ambiguous"));
}

// Stray bits in the last character: read as zero by default, as coreutils does; --strict
// rejects them.
TEST_F(BasencTest, StrayBitsAreReadAsZeroUnlessStrict) {
    Write("t", "Zm9vYmF=");
    EXPECT_EQ(Tool("base64 -d t").out, "fooba");
    EXPECT_EQ(Tool("base64 -d t").status, 0);
    EXPECT_EQ(Tool("base64 -d --strict t").status, 1);
    Write("u", "MZXW7===");
    EXPECT_EQ(Tool("basenc --base32 -d u").out, "foo");
    EXPECT_EQ(Tool("basenc --base32 -d --strict u").status, 1);
}

// Base2 and Z85 stream: the peak memory does not grow with the input, from a file or a pipe.
TEST_F(BasencTest, StreamsInBoundedMemory) {
    if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "/usr/bin/time not installed";
    for (const char* encoding : {"base2msbf", "base2lsbf", "z85"}) {
        SCOPED_TRACE(encoding);
        std::vector<long> peaks;
        for (int mib : {8, 64}) {
            const std::string n = std::to_string(mib);
            const std::string t = std::string("'") + kTool + "' " + encoding;
            const std::string peak = "/usr/bin/time -f %M -o m ";
            const Ran r =
                Sh(dir_, "head -c " + n + "M /dev/zero > z && " + peak + t +
                             " z > e && cat m && cat e | " + peak + t + " -d > /dev/null && cat m");
            ASSERT_EQ(r.status, 0);
            std::istringstream in(r.out);
            long enc = 0, dec = 0;
            in >> enc >> dec;
            peaks.push_back(enc);
            peaks.push_back(dec);
        }
        EXPECT_LT(peaks[2], peaks[0] + 4096);
        EXPECT_LT(peaks[3], peaks[1] + 4096);
#ifndef TEXTKIT_TEST_SANITIZED
        EXPECT_LT(peaks[2], 16 * 1024);
        EXPECT_LT(peaks[3], 16 * 1024);
#endif
    }
}

}  // namespace
