// Many threads at once: every operation called concurrently on shared read-only inputs and
// per-thread outputs must give exactly the single-threaded results, and the one-time
// initialisations (BaseException's type string, the CPU feature probe, each family's kernel
// choice) must be safe when their first call comes from many threads together. Run it under
// ThreadSanitizer to prove the absence of data races.
//
// main() makes those first calls, before anything else in the process can, and records what
// every thread saw; the tests then check the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "textkit/core/Exceptions.h"
#include "textkit/core/Types.h"
#include "textkit/core/internal/CpuFeatures.h"

#include "textkit/codec/Base64.h"
#include "textkit/codec/Base64Stream.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/io/FileStream.h"
#include "textkit/strings/StringUtils.h"

namespace {

constexpr int kThreads = 8;

// Runs body(thread index) on `threads` threads that are released at the same moment.
template <typename Body>
void RunTogether(int threads, Body body) {
    std::latch start(threads);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&start, &body, t] {
            start.arrive_and_wait();
            body(t);
        });
    }
    for (auto& thread : pool) thread.join();
}

// Inputs that every thread reads; long enough that each fast kernel runs its main loop and
// its tail, with bad bytes mixed in where an operation tolerates them.
struct Inputs {
    std::string text;        // delimiter-separated key-value text with padding
    std::string binary;      // every byte value, several times
    std::string hexText;     // "0x" text with whitespace
    std::string base64Text;  // Base64 with stray characters and line ends
    std::string utf8;        // mixed-case UTF-8
    std::string illFormed;   // UTF-8 with a broken sequence
    std::string filePath;    // a file holding `binary`
};

const Inputs& SharedInputs() {
    static const Inputs inputs = [] {
        Inputs in;
        for (int i = 0; i < 300; ++i) {
            in.text += " key" + std::to_string(i) + " = value" + std::to_string(i % 17) + " ,";
        }
        in.text += "bad,x=y=z,=empty";
        for (int round = 0; round < 20; ++round) {
            for (int b = 0; b < 256; ++b) in.binary += static_cast<char>((b * 7 + round) & 255);
        }
        in.hexText = "0x";
        for (int i = 0; i < 2000; ++i) in.hexText += (i % 9 == 0) ? " \n" : "aF0";
        for (int i = 0; i < 1500; ++i) in.base64Text += (i % 40 == 39) ? "\r\n" : "TWFu";
        in.base64Text += "T*F=u=";
        for (int i = 0; i < 200; ++i) in.utf8 += "ÀBÇ HELLO, World İ ΣΑΣ 𐐀 ";
        in.illFormed = in.utf8 + "\xC3(" + in.utf8;
        in.filePath = (std::filesystem::temp_directory_path() /
                       ("textkit_concurrency_" + std::to_string(::getpid()) + ".bin"))
                          .string();
        std::ofstream(in.filePath, std::ios::binary) << in.binary;
        return in;
    }();
    return inputs;
}

// The result of every operation on the shared inputs.
struct Results {
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> lists;
    std::vector<std::map<std::string, std::string>> maps;
    std::vector<int> numbers;
    bool operator==(const Results&) const = default;
};

Results RunEveryOperation(const Inputs& in) {
    Results r;
    r.strings.push_back(BaseException("message").getType());
    r.strings.push_back(BadFileException("Bad File ").what());
    r.strings.push_back(EMPTY_STRING + DEFAULT_DELIMITER + LOCAL_HOST);
    r.numbers.push_back(static_cast<int>(textkit::internal::CpuFeatures()));
    r.strings.push_back(StringUtils::trim(in.text, " ,"));
    r.strings.push_back(StringUtils::trimEnd(in.text, "=z"));
    std::vector<std::string> pieces;
    StringUtils::split(&pieces, in.text, ',', true);
    r.lists.push_back(pieces);
    StringUtils::split(&pieces, in.text, '=', false);
    r.lists.push_back(pieces);
    std::map<std::string, std::string> map;
    StringUtils::splitToKeyValueMap(in.text, ',', '=', map);
    r.maps.push_back(map);
    std::string joined;
    StringUtils::join(&joined, std::list<std::string>(pieces.begin(), pieces.end()), ';');
    r.strings.push_back(joined);
    r.numbers.push_back(StringUtils::beginsWith(in.text, " key0"));
    r.numbers.push_back(StringUtils::endsWith(in.text, "=empty"));
    r.numbers.push_back(StringUtils::contains(in.text, "value16"));
    r.strings.push_back(StringUtils::replace(in.text, ',', ';'));
    r.strings.push_back(StringUtils::replace(in.text, "value", "v"));
    r.strings.push_back(StringUtils::reverse(in.binary));
    const std::string hex = StringUtils::toHexString(in.binary);
    r.strings.push_back(hex);
    r.strings.push_back(StringUtils::fromHexString(hex));
    r.strings.push_back(StringUtils::fromHexString(in.hexText));
    r.strings.push_back(StringUtils::fromHexString(in.text));
    int digits = -1;
    r.numbers.push_back(StringUtils::isHexString(in.hexText, &digits));
    r.numbers.push_back(digits);
    r.strings.push_back(StringUtils::u_tolower(in.utf8));
    r.strings.push_back(StringUtils::u_tolower(in.utf8, "tr"));
    r.strings.push_back(StringUtils::u_tolower(in.illFormed));
    Base64 codec;
    for (bool lineBreaks : {false, true}) {
        std::string encoded, decoded, formatted, extracted;
        r.numbers.push_back(codec.Encode(in.binary, encoded, lineBreaks));
        r.numbers.push_back(codec.Decode(encoded, decoded, lineBreaks));
        r.strings.push_back(encoded);
        r.strings.push_back(decoded);
        r.numbers.push_back(codec.Decode(in.base64Text, decoded, lineBreaks));
        r.strings.push_back(decoded);
        codec.Format(in.base64Text, formatted, lineBreaks ? 76 : 5);
        codec.Extract(formatted, extracted, lineBreaks ? 76 : 5);
        r.strings.push_back(formatted);
        r.strings.push_back(extracted);

        // The same text in pieces of 1000 through the streaming classes.
        textkit::Base64StreamEncoder encoder(lineBreaks);
        textkit::Base64StreamDecoder decoder(lineBreaks);
        std::string streamed, unstreamed;
        for (std::size_t at = 0; at < in.binary.size(); at += 1000) {
            encoder.Update(in.binary.data() + at,
                           std::min<std::size_t>(1000, in.binary.size() - at), &streamed);
        }
        encoder.Finish(&streamed);
        for (std::size_t at = 0; at < streamed.size(); at += 1000) {
            decoder.Update(streamed.data() + at, std::min<std::size_t>(1000, streamed.size() - at),
                           &unstreamed);
        }
        decoder.Finish(&unstreamed);
        r.strings.push_back(streamed);
        r.strings.push_back(unstreamed);
    }
    using textkit::Encoding;
    for (Encoding e : {Encoding::Base16, Encoding::Base32, Encoding::Base32Hex, Encoding::Base64,
                       Encoding::Base64Url}) {
        const std::string encoded = textkit::EncodeToString(e, in.binary);
        std::string decoded;
        const textkit::DecodeResult good = textkit::DecodeToString(e, encoded, &decoded);
        const textkit::DecodeResult bad =
            textkit::Validate(e, in.base64Text.data(), in.base64Text.size());
        r.strings.push_back(encoded);
        r.strings.push_back(decoded);
        r.numbers.push_back(static_cast<int>(good.status));
        r.numbers.push_back(static_cast<int>(bad.status));
        r.numbers.push_back(static_cast<int>(bad.offset));
    }
    FileStream file;
    file.open(in.filePath);
    r.strings.push_back(file.getContent());
    file.close();
    try {
        FileStream missing;
        missing.open(in.filePath + ".missing");
        r.strings.push_back("no exception");
    } catch (const BadFileException& e) {
        r.strings.push_back(std::string(e.what()) + e.getType());
    }
    return r;
}

// What each thread saw on the very first calls, made from main() before any test runs.
std::vector<std::string> g_firstTypes(kThreads);
std::vector<Results> g_firstResults(kThreads);

void MakeFirstCallsTogether() {
    // BaseException's type string: built by the first getType() of the process.
    RunTogether(kThreads, [](int t) {
        const BadFileException e("Bad File ");
        g_firstTypes[t] = static_cast<const BaseException&>(e).getType();
    });
    // The CPU feature probe and every family's kernel choice: made by the first call of each
    // operation, here on all threads at once.
    const Inputs& in = SharedInputs();
    RunTogether(kThreads, [&in](int t) { g_firstResults[t] = RunEveryOperation(in); });
}

TEST(Concurrency, FirstGetTypeFromManyThreads) {
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(g_firstTypes[t], "BaseException") << t;
}

TEST(Concurrency, FirstKernelChoiceFromManyThreads) {
    const Results expected = RunEveryOperation(SharedInputs());
    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(g_firstResults[t] == expected) << t;
}

TEST(Concurrency, EveryOperationAtOnceOnOwnOutputs) {
    const Inputs& in = SharedInputs();
    const Results expected = RunEveryOperation(in);
    std::atomic<int> mismatches{0};
    RunTogether(kThreads, [&](int) {
        for (int round = 0; round < 5; ++round) {
            if (!(RunEveryOperation(in) == expected)) ++mismatches;
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    MakeFirstCallsTogether();
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::remove(SharedInputs().filePath.c_str());
    return status;
}
