// Hexadecimal text: the public operations on fixed cases, and every kernel the CPU supports held
// against the plain reference on random and adversarial inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "support/HexReference.h"
#include "support/TestData.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/CompactKernels.h"
#include "textkit/strings/internal/HexText.h"

namespace textkit::internal {
namespace {

using namespace std::string_literals;

TEST(HexText, ToHexString) {
    EXPECT_EQ(StringUtils::toHexString("AB"), "0x4142");
    EXPECT_EQ(StringUtils::toHexString("\xff"), "0xff");
    EXPECT_EQ(StringUtils::toHexString("\x0a"), "0x0a");
    EXPECT_EQ(StringUtils::toHexString(""), "0x");
    EXPECT_EQ(StringUtils::toHexString("\0\x7f\x80"s), "0x007f80");
}

TEST(HexText, IsHexStringCountsDigits) {
    struct Case {
        std::string text;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"0x", true, 0},
        {"0X 4a\n1B", true, 4},
        {"0x4g", false, 1},
        {"41", false, 0},
        {"0", false, 0},
        {"", false, 0},
        {"x41", false, 0},
        {"0y41", false, 0},
        {"0x\t\r\n ", true, 0},
        {"0x41\v", false, 2},
        {"0x4\0"
         "1"s,
         false, 1},
        {"0x12\xff", false, 2},
        {"0xabcdefABCDEF0123456789", true, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int count = -1;
        EXPECT_EQ(StringUtils::isHexString(c.text, &count), c.ok);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(StringUtils::isHexString(c.text, nullptr), c.ok);
    }
}

TEST(HexText, FromHexString) {
    EXPECT_EQ(StringUtils::fromHexString("0x4142"), "AB");
    EXPECT_EQ(StringUtils::fromHexString("0x 41 4 2"), "AB");
    EXPECT_EQ(StringUtils::fromHexString("0x141"), "\x01\x41");
    EXPECT_EQ(StringUtils::fromHexString("0X00fF"), "\0\xff"s);
    EXPECT_EQ(StringUtils::fromHexString("0x"), "");
    EXPECT_EQ(StringUtils::fromHexString("0x \n"), "");
    // Not hexadecimal text: handed back unchanged.
    EXPECT_EQ(StringUtils::fromHexString("4142"), "4142");
    EXPECT_EQ(StringUtils::fromHexString("0xZZ"), "0xZZ");
    EXPECT_EQ(StringUtils::fromHexString("0x41\x80"), "0x41\x80");
}

TEST(HexText, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string hex = StringUtils::toHexString(all);
    EXPECT_EQ(hex.substr(0, 8), "0x000102");
    EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
    EXPECT_EQ(StringUtils::fromHexString(hex), all);
}

// ---- Every kernel against the reference --------------------------------------------------------

class HexKernelTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        if (!CpuSupports(kernel().required)) GTEST_SKIP() << "CPU lacks " << kernel().name;
    }
    const RadixKernel& kernel() const { return kRadixKernels[GetParam()]; }

    std::mt19937 rng_{12345};

    std::string RandomBytes(std::size_t n) { return test::RandomBytes(n, rng_); }
    std::string RandomDigits(std::size_t n) {
        static const char kDigits[] = "0123456789abcdefABCDEF";
        std::string s(n, '0');
        for (char& c : s) c = kDigits[rng_() % 22];
        return s;
    }
};

using test::ExactCopy;
using test::ReferenceFromHexString;
using test::ReferenceIsHexString;
using test::ReferenceToHexString;

// The widest block any kernel works in; a kernel leaves less than this to the portable code.
constexpr std::size_t kMaxBlock = 64;

// Runs the composite operations with the kernel and the reference on `text` and compares them.
void ExpectSameAsReference(const RadixKernel& kernel, const std::string& text) {
    std::size_t want = 0, got = 7;
    const bool ok = ReferenceIsHexString(text, &want);
    ASSERT_EQ(IsHexStringWith(kernel, text, &got), ok) << text;
    ASSERT_EQ(got, want) << text;
    ASSERT_EQ(FromHexStringWith(kernel, text), ReferenceFromHexString(text)) << text;
    // The public call, which takes short texts of digits only on a path of its own.
    ASSERT_EQ(StringUtils::fromHexString(text), ReferenceFromHexString(text)) << text;
}

TEST_P(HexKernelTest, EncodeEveryLength) {
    for (std::size_t n = 0; n <= 300; ++n) {
        const std::string bytes = RandomBytes(n);
        ASSERT_EQ(ToHexStringWith(kernel(), bytes), ReferenceToHexString(bytes)) << n;

        // The kernel alone, on exact-size buffers: it must do every whole block itself.
        const auto src = ExactCopy(bytes);
        auto dst = std::make_unique<char[]>(2 * n);
        const std::size_t done = kernel().encode16(
            reinterpret_cast<const unsigned char*>(src.get()), n, dst.get(), kHexAlphabet);
        ASSERT_LE(done, n);
        ASSERT_GT(done + kMaxBlock, n) << "kernel left whole blocks undone at length " << n;
        ASSERT_EQ(std::string(dst.get(), 2 * done),
                  ReferenceToHexString(bytes.substr(0, done)).substr(2));
    }
}

TEST_P(HexKernelTest, DecodeEveryLength) {
    for (std::size_t n = 0; n <= 300; ++n) {
        const std::string digits = RandomDigits(n);
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(kernel(), "0x" + digits));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(kernel(), "0X" + digits));

        const auto src = ExactCopy(digits);
        std::size_t count = 0;
        const std::size_t scanned = kernel().scanHex(src.get(), n, &count);
        ASSERT_LE(scanned, n);
        ASSERT_GT(scanned + kMaxBlock, n);
        ASSERT_EQ(count, scanned);

        auto dst = std::make_unique<unsigned char[]>(n / 2 + 1);
        const std::size_t done = kernel().decode16(src.get(), n, dst.get(), kHexAlphabet);
        ASSERT_EQ(done % 2, 0u);
        ASSERT_LE(done, n);
        ASSERT_GT(done + kMaxBlock, n);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(dst.get()), done / 2),
                  ReferenceFromHexString("0x" + digits.substr(0, done)));
    }
}

TEST_P(HexKernelTest, WhitespaceAtEveryPosition) {
    // Odd and even digit counts, long enough for several blocks.
    for (std::size_t len : {150u, 151u}) {
        const std::string digits = RandomDigits(len);
        for (const char ws : {' ', '\t', '\r', '\n'}) {
            for (std::size_t at = 0; at <= len; ++at) {
                std::string text = "0x" + digits;
                text.insert(2 + at, 1, ws);
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(kernel(), text));

                // The kernels stop at the block that holds the whitespace, not before it.
                const std::string body = text.substr(2);
                const auto src = ExactCopy(body);
                auto dst = std::make_unique<unsigned char[]>(body.size() / 2 + 1);
                const std::size_t done =
                    kernel().decode16(src.get(), body.size(), dst.get(), kHexAlphabet);
                ASSERT_LE(done, at);
                ASSERT_GT(done + kMaxBlock, at);
                std::size_t count = 0;
                ASSERT_GT(kernel().scanHex(src.get(), body.size(), &count) + kMaxBlock,
                          body.size());
            }
        }
    }
    // Whitespace runs of every length between every pair of digits.
    std::string text = "0x";
    for (int i = 0; i < 200; ++i) {
        text += RandomDigits(1 + rng_() % 70);
        text += std::string(rng_() % 4, " \t\r\n"[rng_() % 4]);
    }
    ExpectSameAsReference(kernel(), text);
}

TEST_P(HexKernelTest, BadByteAtEveryPosition) {
    const std::string digits = RandomDigits(200);
    // Neighbours of the digit and whitespace ranges, other controls, and bytes >= 128 (a table
    // indexed with a signed char would read before its start for these).
    const char bad[] = {'\0', '\v',   '\f',   '/',    ':',    '@',    'G',    '`',   'g',
                        'x',  '\x7f', '\x80', '\xa0', '\xb0', '\xc1', '\xe6', '\xff'};
    for (const char b : bad) {
        for (std::size_t at = 0; at < digits.size(); ++at) {
            std::string text = "0x" + digits;
            text[2 + at] = b;
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(kernel(), text));

            const std::string body = text.substr(2);
            const auto src = ExactCopy(body);
            std::size_t count = 0;
            const std::size_t scanned = kernel().scanHex(src.get(), body.size(), &count);
            ASSERT_LE(scanned, at);
            ASSERT_EQ(count, scanned);
        }
    }
}

TEST_P(HexKernelTest, RandomTextAgainstReference) {
    // Mostly digits with some whitespace and the odd bad byte, at every length.
    static const char kAlphabet[] = "0123456789abcdefABCDEF \t\r\n";
    for (int round = 0; round < 3000; ++round) {
        const std::size_t n = rng_() % 300;
        std::string text = "0x";
        for (std::size_t i = 0; i < n; ++i) {
            const auto r = static_cast<unsigned>(rng_() % 1000);
            if (r < 900) {
                text += kAlphabet[r % 22];
            } else if (r < 995) {
                text += kAlphabet[22 + r % 4];
            } else {
                text += static_cast<char>(rng_() & 0xFF);
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(kernel(), text));
        const std::string bytes = RandomBytes(n);
        ASSERT_EQ(FromHexStringWith(kernel(), ToHexStringWith(kernel(), bytes)), bytes);
    }
}

std::string KernelName(const ::testing::TestParamInfo<std::size_t>& info) {
    return kRadixKernels[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, HexKernelTest,
                         ::testing::Range<std::size_t>(0, std::size(kRadixKernels)), KernelName);

// The short-text decoder on exact-size buffers, at every even length it takes: every digit of
// either case at every position, and a byte that is not a digit at every position.
TEST(HexText, ShortDigitsOnExactBuffers) {
    std::mt19937 rng(777);
    static const char kDigits[] = "0123456789abcdefABCDEF";
    const char bad[] = {'\0', ' ', '\n', '/', ':', '@', 'G', '`', 'g', '\x80', '\xb0', '\xff'};
    for (std::size_t n = 0; n <= kShortHexDigits; n += 2) {
        SCOPED_TRACE(n);
        std::string digits(n, '0');
        for (char& c : digits) c = kDigits[rng() % 22];
        const auto check = [&](const std::string& text, bool ok) {
            const auto src = ExactCopy(text);
            auto dst = std::make_unique<unsigned char[]>(n / 2);
            ASSERT_EQ(DecodeShortHexDigits(src.get(), n, dst.get()), ok) << text;
            if (ok) {
                ASSERT_EQ(std::string(reinterpret_cast<char*>(dst.get()), n / 2),
                          ReferenceFromHexString("0x" + text));
            }
        };
        ASSERT_NO_FATAL_FAILURE(check(digits, true));
        for (std::size_t at = 0; at < n; ++at) {
            std::string text = digits;
            for (const char* d = kDigits; *d != '\0'; ++d) {
                text[at] = *d;
                ASSERT_NO_FATAL_FAILURE(check(text, true));
            }
            text[at] = bad[rng() % sizeof bad];
            ASSERT_NO_FATAL_FAILURE(check(text, false));
        }
    }
}

// Each row of the whitespace-removal table; rows this CPU cannot run are skipped.
class CompactKernelTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        if (!CpuSupports(kernel().required)) GTEST_SKIP() << "CPU lacks " << kernel().name;
    }
    static const CompactKernel& kernel() { return kCompactKernels[GetParam()]; }

    // Digits and whitespace, about one whitespace byte in `spacing`.
    std::string Spaced(std::size_t n, std::size_t spacing) {
        static const char kDigits[] = "0123456789abcdefABCDEF";
        std::string s(n, ' ');
        for (char& c : s) {
            c = rng_() % spacing == 0 ? " \t\r\n"[rng_() % 4] : kDigits[rng_() % 22];
        }
        return s;
    }

    // fromHexString of `text` with this row and the active digit kernel, against the reference.
    static void ExpectSameAsReference(const std::string& text) {
        ASSERT_EQ(FromHexStringWith(ActiveRadixKernel(), kernel(), text),
                  ReferenceFromHexString(text))
            << text.substr(0, 200);
    }

    std::mt19937 rng_{777};
};

// Every length around the 64-byte blocks, whitespace from none to all, on exact-size buffers.
TEST_P(CompactKernelTest, KeepsTheDigitsInOrder) {
    for (std::size_t n = 0; n <= 300; ++n) {
        for (std::size_t spacing : {1u, 2u, 3u, 17u, 1000u}) {
            const std::string text = Spaced(n, spacing);
            std::string want;
            for (char c : text) {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') want += c;
            }
            const auto src = test::ExactCopy(text);
            auto dst = std::make_unique<char[]>(n);
            const std::size_t k = kernel().compact(src.get(), n, dst.get());
            ASSERT_EQ(std::string(dst.get(), k), want) << n << " / " << spacing;
        }
    }
}

// One whitespace byte at every position, odd and even digit counts; then texts over several
// chunks of gathering, so that a digit is carried across chunk ends in both phases.
TEST_P(CompactKernelTest, FromHexStringWithWhitespaceAnywhere) {
    for (std::size_t len : {150u, 151u}) {
        const std::string digits = Spaced(len, 1000000);
        for (std::size_t at = 0; at <= len; ++at) {
            std::string text = "0x" + digits;
            text.insert(2 + at, 1, " \t\r\n"[at % 4]);
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(text));
        }
    }
    for (int round = 0; round < 60; ++round) {
        const std::size_t n = 4000 + rng_() % 9000;
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference("0x" + Spaced(n, 2 + round % 7)));
    }
    // Separated layouts of hex dumps: a separator per byte, lines of 60 digits, groups of 8.
    for (std::size_t group : {2u, 8u, 60u}) {
        std::string text = "0X";
        const std::string digits = Spaced(3 * 4096 + 1, 1000000);
        for (std::size_t i = 0; i < digits.size(); i += group) {
            text += digits.substr(i, group) + (group == 60 ? "\n" : " ");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(text));
    }
}

// A byte that is neither a digit nor whitespace anywhere, in texts of both digit parities:
// the text comes back unchanged, and a kernel that would drop the byte reports it. Then long
// texts (an unspaced run first, then spaced chunks) with the byte at the chunk edges and last.
TEST_P(CompactKernelTest, BadByteAnywhere) {
    const char kBad[] = {'\0', '\v', '\f', '\x1f', '!', '/', ':', 'g', 'G', '\x7f', '\x80', '\xff'};
    for (std::size_t len : {150u, 151u}) {
        const std::string text = Spaced(len, 3);
        for (std::size_t at = 0; at < len; ++at) {
            for (char bad : kBad) {
                std::string t = text;
                t[at] = bad;
                if (static_cast<unsigned char>(bad) <= ' ') {
                    const auto src = test::ExactCopy(t);
                    auto dst = std::make_unique<char[]>(len);
                    ASSERT_EQ(kernel().compact(src.get(), len, dst.get()), kCompactBadByte)
                        << at << " / " << int{bad};
                }
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference("0x" + t));
            }
        }
    }
    for (std::size_t odd : {0u, 1u}) {
        const std::string text = Spaced(5000 + odd, 1000000) + Spaced(3 * 4096, 3);
        for (std::size_t at :
             {std::size_t{4094}, std::size_t{5000}, std::size_t{5001}, std::size_t{5000 + 4095},
              std::size_t{5000 + 4096}, std::size_t{5000 + 8193}, text.size() - 1}) {
            for (char bad : {'\v', 'x'}) {
                std::string t = "0x" + text;
                t[2 + at] = bad;
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(t));
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference("0x" + text));
    }
}

std::string CompactKernelName(const ::testing::TestParamInfo<std::size_t>& info) {
    return kCompactKernels[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, CompactKernelTest,
                         ::testing::Range<std::size_t>(0, std::size(kCompactKernels)),
                         CompactKernelName);

TEST(HexText, ActiveKernelIsTheBestSupported) {
    const RadixKernel& active = ActiveRadixKernel();
    EXPECT_TRUE(CpuSupports(active.required));
    EXPECT_EQ(&active, &SelectKernel(kRadixKernels));
}

}  // namespace
}  // namespace textkit::internal
