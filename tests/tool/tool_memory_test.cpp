// The peak memory of every command of the textkit tool, encoding and decoding, on input from a
// pipe: measured at two sizes, the peak must not grow with the input and must stay within
// 64 MiB. The sizes are 16 and 256 MiB here, 16 MiB and 1 GiB in the "long" build of this file
// (TEXTKIT_TOOL_MEMORY_LONG).
//
// The input comes from textkit_tool_peak, which repeats a block; a decoder reads what the
// matching encoder, itself unmeasured, makes of it. The tool is run by textkit_tool_peak,
// whose wait4 gives the peak of the tool alone.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestData.h"
#include "textkit/codec/BlockCodec.h"

namespace {

const std::string kTool = TEXTKIT_TOOL_PATH;
const std::string kPeak = TEXTKIT_TOOL_PEAK_PATH;
constexpr std::size_t kMiB = std::size_t{1} << 20;

#ifdef TEXTKIT_TOOL_MEMORY_LONG
constexpr std::size_t kLargeMiB = 1024;
#else
constexpr std::size_t kLargeMiB = 256;
#endif

std::string ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A MiB of the units in turn, at random.
std::string Units(const std::vector<std::string>& units, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string t;
    while (t.size() < kMiB) t += units[rng() % units.size()];
    return t;
}

std::string Chars(const std::string& alphabet, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string t(kMiB, ' ');
    for (char& c : t) c = alphabet[rng() % alphabet.size()];
    return t;
}

struct Job {
    std::string name;     // the test's name
    std::string args;     // the measured command's arguments, for sh
    std::string first;    // written once before the blocks
    std::string block;    // repeated; "" for /dev/zero
    std::string through;  // a command the input goes through first ("" for none)
    int status = 0;       // the expected exit status
};

std::vector<Job> Jobs() {
    const std::string random = textkit::test::RandomBytes(kMiB, 31);
    const std::string zero;  // /dev/zero
    const std::string russian =
        Units({"\xd0\x9f", "\xd1\x80", "\xd0\xb8", "\xd0\x92", "\xd0\xb5", "\xd1\x82", " ",
               "\xe2\x80\x94", "\xc2\xab", "\xc2\xbb", ".", ",", "\n", "\xce\xa3", "I"},
              32);
    std::vector<Job> jobs = {
        {"hex", "hex", "", random, "", 0},
        {"hex_zero", "hex", "", zero, "", 0},
        {"hex_decode", "hex -d", "0x", Chars("0123456789abcdefABCDEF \n", 33), "", 0},
        {"hex_decode_zero", "hex -d", "", zero, "", 1},  // rejected at once
        {"lower", "lower", "", russian, "", 0},
        {"lower_tr", "lower -l tr", "", russian, "", 0},
        {"lower_zero", "lower", "", zero, "", 0},
        {"split", "split", "", Chars("ab,, \n", 34), "", 0},
        {"split_trim", "split --trim -d ' '", "", Chars("ab,, \t\n", 35), "", 0},
        {"split_trim_space", "split --trim", "a", std::string(kMiB, ' '), "", 0},  // one long run
        {"split_zero", "split -d '\\0'", "", zero, "", 0},
        {"kv", "kv", "", Units({"key=value\n", "k2 = v2\n", "noise\n", "x=y=z\n", "\n"}, 36), "",
         0},
        {"kv_zero", "kv", "", zero, "", 1},  // one piece over the limit
    };
    // A command for every encoding of the library, and basenc.
    jobs.push_back({"basenc", "basenc --base32", "", random, "", 0});
    jobs.push_back({"basenc_decode", "basenc --base32 -d", "", random, "basenc --base32", 0});
    for (int i = 0; const textkit::EncodingInfo* e =
                        textkit::DescribeEncoding(static_cast<textkit::Encoding>(i));
         ++i) {
        const std::string codec = e->name;
        if (e->groupChars == 0) {
            // No groups (Base58): the input is held whole, up to a limit that these inputs
            // pass, so the command fails at once.
            const std::string text = textkit::EncodeToString(e->encoding, "Hello World!") + "\n";
            jobs.push_back({codec, codec, "", random, "", 1});
            jobs.push_back({codec + "_decode", codec + " -d", "", Units({text}, 37), "", 1});
            continue;
        }
        jobs.push_back({codec, codec, "", random, "", 0});
        jobs.push_back({codec + "_decode", codec + " -d", "", random, codec, 0});
    }
    jobs.push_back({"base64_w0", "base64 -w 0", "", random, "", 0});
    jobs.push_back({"base64_zero", "base64", "", zero, "", 0});
    jobs.push_back({"base64_decode_strict", "base64 -d --strict", "", random, "base64", 0});
    jobs.push_back({"base64_decode_i", "base64 -d -i", "", random, "base64 -w 7", 0});
    jobs.push_back({"base64_decode_tolerant", "base64 -d --tolerant", "", random, "base64", 0});
    return jobs;
}

void PrintTo(const Job& job, std::ostream* os) { *os << job.name; }

class ToolMemoryTest : public ::testing::TestWithParam<Job> {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/textkit-memory-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The peak in KiB of the job on `mib` MiB of input.
    long PeakKiB(const Job& job, std::size_t mib) {
        const std::string first = dir_ + "/first", block = dir_ + "/block", peak = dir_ + "/peak";
        WriteFile(first, job.first);
        if (!job.block.empty()) WriteFile(block, job.block);
        std::string script =
            // AddressSanitizer keeps freed memory in quarantine, which would count as growth.
            "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0; '" + kPeak +
            "' repeat " + std::to_string(mib * kMiB) + " '" + first + "' '" +
            (job.block.empty() ? std::string("/dev/zero") : block) + "' | ";
        if (!job.through.empty()) script += "'" + kTool + "' " + job.through + " | ";
        script += "'" + kPeak + "' run '" + peak + "' '" + kTool + "' " + job.args +
                  " > /dev/null 2> '" + dir_ + "/err'";
        const int rc = std::system(script.c_str());
        EXPECT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), job.status) << ReadFile(dir_ + "/err");
        return std::atol(ReadFile(peak).c_str());
    }

    std::string dir_;
};

TEST_P(ToolMemoryTest, PeakDoesNotGrowWithTheInput) {
    const Job& job = GetParam();
    const long small = PeakKiB(job, 16);
    const long large = PeakKiB(job, kLargeMiB);
    ASSERT_GT(small, 0);
    RecordProperty("peak_kib_16_mib", static_cast<int>(small));
    RecordProperty("peak_kib_large", static_cast<int>(large));
    EXPECT_LT(large, small + 4 * 1024) << "16 MiB: " << small << " KiB";
#ifndef TEXTKIT_TEST_SANITIZED
    EXPECT_LE(large, 64 * 1024);
#endif
}

// lower holds a capital sigma and the case-ignorable run after it until it sees what follows
// the run (here a fault, where the text ends): the peak grows by the run and its lower-case
// form (2.25 times the run's growth, measured), within 2.75 times; a copy of the held text per
// block, or a second copy for the fault, would add the run again (3.4 times). The run is 16 and 64
// MiB here, 16 and 256 MiB in the "long" build.
TEST(ToolMemoryHeldRun, LowerHoldsTheRunOnce) {
#ifdef TEXTKIT_TOOL_MEMORY_LONG
    constexpr std::size_t kRunMiB = 256;
#else
    constexpr std::size_t kRunMiB = 64;
#endif
    char templ[] = "/tmp/textkit-memory-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::string dir = templ;
    std::string mark;
    while (mark.size() < kMiB) mark += "\xcc\x81";  // U+0301, case-ignorable
    WriteFile(dir + "/first", "A\xce\xa3");
    WriteFile(dir + "/block", mark);
    auto peak = [&](std::size_t mib) {
        const std::string script =
            "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0; { '" + kPeak +
            "' repeat " + std::to_string(3 + mib * kMiB) + " '" + dir + "/first' '" + dir +
            "/block'; printf '\\377'; } | '" + kPeak + "' run '" + dir + "/peak' '" + kTool +
            "' lower 2> '" + dir + "/err' | wc -c > '" + dir + "/size'";
        EXPECT_EQ(std::system(script.c_str()), 0);
        // The text before the fault, lower-cased ("a", a final sigma, the marks), and the fault.
        EXPECT_EQ(std::atoll(ReadFile(dir + "/size").c_str()), 3 + mib * kMiB);
        EXPECT_EQ(ReadFile(dir + "/err"), "textkit: standard input: invalid UTF-8 at offset " +
                                              std::to_string(3 + mib * kMiB) + "\n");
        return std::atol(ReadFile(dir + "/peak").c_str());
    };
    const long small = peak(16);
    const long large = peak(kRunMiB);
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_GT(small, 0);
    RecordProperty("peak_kib_16_mib", static_cast<int>(small));
    RecordProperty("peak_kib_large", static_cast<int>(large));
#ifndef TEXTKIT_TEST_SANITIZED
    EXPECT_LE(large - small, static_cast<long>(11 * (kRunMiB - 16) * 1024 / 4))
        << "16 MiB: " << small << " KiB";
#endif
}

// The two builds of this file name their tests apart.
#define TEXTKIT_INSTANTIATE(prefix)                                               \
    INSTANTIATE_TEST_SUITE_P(prefix, ToolMemoryTest, ::testing::ValuesIn(Jobs()), \
                             [](const ::testing::TestParamInfo<Job>& p) { return p.param.name; })
#ifdef TEXTKIT_TOOL_MEMORY_LONG
TEXTKIT_INSTANTIATE(CommandsOn1GiB);
#else
TEXTKIT_INSTANTIATE(Commands);

// Every command the tool lists has a job above.
TEST(ToolMemoryCoverage, EveryCommandIsMeasured) {
    const std::string out = "/tmp/textkit-memory-usage-" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("'" + kTool + "' --help > '" + out + "'").c_str()), 0);
    const std::string usage = ReadFile(out);
    std::remove(out.c_str());
    std::map<std::string, bool> measured;
    for (const Job& job : Jobs()) measured[job.args.substr(0, job.args.find(' '))] = true;
    const std::size_t from = usage.find("Commands:\n");
    ASSERT_NE(from, std::string::npos);
    int listed = 0;
    for (std::size_t at = usage.find("\n  ", from); at != std::string::npos && usage[at + 3] != '-';
         at = usage.find("\n  ", at + 1)) {
        const std::string name = usage.substr(at + 3, usage.find(' ', at + 3) - at - 3);
        if (name.empty()) break;
        ++listed;
        EXPECT_TRUE(measured[name]) << "no memory job for '" << name << "'";
    }
    EXPECT_GE(listed, 10);
}
#endif

}  // namespace
