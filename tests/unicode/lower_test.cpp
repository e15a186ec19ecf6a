// Lower-casing: every path against ICU's UTF-16 case mapping, which is the definition.
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/LowerReference.h"
#include "support/TestData.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerRoute.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

// Test names and failure messages show a kernel row by its name.
void PrintTo(const LowerKernel& kernel, std::ostream* os) { *os << kernel.name; }

namespace {

// ---- The oracle ---------------------------------------------------------------------------

// ICU's full lower-casing of well-formed UTF-8 `text`, through UTF-16, whole.
std::string Oracle(const std::string& text, const char* locale) {
    const std::optional<std::string> want = test::ReferenceLower(text, locale);
    EXPECT_TRUE(want.has_value()) << "oracle given ill-formed text";
    return want.value_or(text);
}

std::string Utf8(UChar32 c) {
    char buf[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);
    return std::string(buf, static_cast<std::size_t>(n));
}

// The length of the longest well-formed start of `text`: no prefix past the last well-formed
// one by more than a sequence's four bytes can be well-formed again.
std::size_t WellFormedPrefix(std::string_view text) {
    std::size_t well_formed = 0;
    for (std::size_t k = 0; k <= text.size() && k <= well_formed + 4; ++k) {
        if (IsWellFormedUtf8(text.substr(0, k))) well_formed = k;
    }
    return well_formed;
}

std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

using textkit::test::ExactCopy;

// Restores ICU's default locale when a test is done with it.
class DefaultLocaleGuard {
  public:
    DefaultLocaleGuard() : saved_(uloc_getDefault()) {}
    ~DefaultLocaleGuard() {
        UErrorCode err = U_ZERO_ERROR;
        uloc_setDefault(saved_.c_str(), &err);
    }
    static void Set(const char* id) {
        UErrorCode err = U_ZERO_ERROR;
        uloc_setDefault(id, &err);
        ASSERT_TRUE(U_SUCCESS(err)) << id;
    }

  private:
    std::string saved_;
};

// Locales with their own rules, one without any, and the root locale.
constexpr const char* kLocales[] = {"", "tr", "az", "lt", "en_US"};

// ---- Every code point ---------------------------------------------------------------------

TEST(LowerCase, EveryCodePointAloneMatchesIcu) {
    for (const char* locale : {"", "tr", "lt"}) {
        SCOPED_TRACE(locale);
        int failures = 0;
        for (UChar32 c = 0; c <= 0x10FFFF && failures < 10; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string text = Utf8(c);
            const std::string got = StringUtils::u_tolower(text, locale);
            const std::string want = Oracle(text, locale);
            if (got != want) {
                ADD_FAILURE() << "U+" << std::hex << c << ": got " << Hex(got) << "want "
                              << Hex(want);
                ++failures;
            }
        }
    }
}

// Final sigma depends on whether the letters around it are cased, skipping case-ignorable
// ones; every code point takes each of those places once.
TEST(LowerCase, EveryCodePointAsSigmaContextMatchesIcu) {
    const std::string sigma = "\xCE\xA3";
    int failures = 0;
    for (UChar32 c = 0; c <= 0x10FFFF && failures < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string x = Utf8(c);
        for (const std::string& text : {x + sigma, "A" + x + sigma, "A" + sigma + x,
                                        "A" + sigma + x + "b", "A" + x + x + sigma + x + x}) {
            const std::string got = StringUtils::u_tolower(text, "");
            const std::string want = Oracle(text, "");
            if (got != want) {
                ADD_FAILURE() << "text " << Hex(text) << ": got " << Hex(got) << "want "
                              << Hex(want);
                ++failures;
            }
        }
    }
}

// Under Turkish and Lithuanian, every code point between letters and before a combining accent
// above (the context the Lithuanian rules look at): most of these texts hold none of the
// letters those rules concern and take the fast path, the others go to ICU whole.
TEST(LowerCase, EveryCodePointInContextUnderOwnRulesMatchesIcu) {
    int failures = 0;
    for (UChar32 c = 0; c <= 0x10FFFF && failures < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string x = Utf8(c);
        for (const char* locale : {"tr", "lt"}) {
            for (const std::string& text : {"A" + x + "a", "a" + x + "\xCC\x81"}) {
                const std::string got = StringUtils::u_tolower(text, locale);
                const std::string want = Oracle(text, locale);
                if (got != want) {
                    ADD_FAILURE() << locale << " " << Hex(text) << ": got " << Hex(got) << "want "
                                  << Hex(want);
                    ++failures;
                }
            }
        }
    }
}

// ---- Texts --------------------------------------------------------------------------------

TEST(LowerCase, KnownTexts) {
    struct Case {
        const char* locale;
        std::string in, out;
    };
    const Case cases[] = {
        {"", "", ""},
        {"",
         "\xC3\x80"
         "B\xC3\x87",
         "\xC3\xA0"
         "b\xC3\xA7"},  // ÀBÇ
        {"", "HELLO, World 123", "hello, world 123"},
        {"", std::string("AB\0CD\0", 6), std::string("ab\0cd\0", 6)},
        {"", std::string("\xC3\x80\0\xC3\x80", 5), std::string("\xC3\xA0\0\xC3\xA0", 5)},
        // İSTANBUL: U+0130 becomes i + U+0307 outside Turkic locales.
        {"", "\xC4\xB0STANBUL", "i\xCC\x87stanbul"},
        {"en_US", "\xC4\xB0STANBUL", "i\xCC\x87stanbul"},
        {"tr", "\xC4\xB0STANBUL", "istanbul"},
        {"tr", "DIYARBAKIR", "d\xC4\xB1yarbak\xC4\xB1r"},
        {"az", "I", "\xC4\xB1"},
        {"root", "I\xC4\xB0", "ii\xCC\x87"},
        {"tr_TR", "I", "\xC4\xB1"},
        // Final sigma: ΟΔΟΣ, Σ alone, Σ before a letter.
        {"", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        {"", "\xCE\xA3", "\xCF\x83"},
        {"", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + Hex(c.in));
        EXPECT_EQ(StringUtils::u_tolower(c.in, c.locale), c.out);
    }
}

// Texts where context matters: final sigma across case-ignorable marks and punctuation, dotted
// capital I with combining marks, Lithuanian accented i, long runs that exceed the window the
// fast path hands to ICU. Each under every locale, against ICU.
TEST(LowerCase, ContextTextsMatchIcu) {
    const std::string sigma = "\xCE\xA3", alpha = "\xCE\x91", acute = "\xCC\x81", ypo = "\xCD\x85",
                      dot = "\xCC\x87", grave = "\xCC\x80";
    std::vector<std::string> texts = {
        "A" + sigma,
        "A" + sigma + "'",
        "A" + sigma + "'" + alpha,
        "A'" + sigma,
        "A" + acute + sigma + acute + " x",
        alpha + ypo + sigma + ypo,
        sigma + sigma + sigma,
        "A" + sigma + sigma + " " + sigma + "." + sigma + "a",
        alpha + sigma + "." + ".",
        "\xC4\xB0" + acute + grave,
        "\xC4\xB0" + dot,
        "I" + dot + "X",
        "I" + grave + dot,
        "I" + ypo + dot,
        "\xC3\x8C\xC3\x8D\xC4\xA8",
        "J" + acute + "\xC4\xAE" + grave + "I" + acute,
        "i" + dot + grave,
        // Runs of case-ignorable code points longer than the fast path's window.
        std::string("A") + std::string(100, '\'') + sigma,
        "A" + sigma + std::string(100, '.') + "b",
        "x " + std::string(300, ' ') + "A" + sigma + std::string(40, '\'') + sigma + " ",
    };
    std::string many;
    for (int k = 0; k < 200; ++k) many += sigma + "'";
    texts.push_back("A" + many);
    for (const char* locale : kLocales) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(locale) + " " + Hex(text));
            EXPECT_EQ(StringUtils::u_tolower(text, locale), Oracle(text, locale));
            EXPECT_EQ(LowerWithIcu(text, locale), Oracle(text, locale));
        }
    }
}

// Mappings that make the text longer, enough of them to outgrow the first output buffer.
TEST(LowerCase, GrowingTextsMatchIcu) {
    std::string a, b;
    for (int k = 0; k < 5000; ++k) a += "\xC8\xBA";   // U+023A (2 bytes) -> U+2C65 (3 bytes)
    for (int k = 0; k < 5000; ++k) b += "x\xC4\xB0";  // U+0130 -> i + U+0307
    for (const std::string& text : {a, b, std::string("\xC8\xBA"), a + "A\xCE\xA3"}) {
        EXPECT_EQ(StringUtils::u_tolower(text, ""), Oracle(text, ""));
        EXPECT_EQ(StringUtils::u_tolower(text, "tr"), Oracle(text, "tr"));
    }
}

// ---- Long texts cut into pieces for ICU -------------------------------------------------

// The whole-text route cuts texts longer than a piece; with pieces of a few bytes, short texts
// show what the public call does with hundreds of megabytes: every cut lands where no context
// crosses it (final sigma across case-ignorable code points and cuts, the Turkic and
// Lithuanian rules across combining marks), the piece growing until it reaches one.
TEST(LowerCase, TextsCutIntoPiecesMatchIcu) {
    const std::string pieces[] = {
        "I",
        "i",
        "J",
        "A",
        "a",
        " ",
        "\t",
        ".",
        "'",
        "\xCE\xA3",
        "\xCE\xB1",
        "\xC4\xB0",
        "\xC4\xAE",
        "\xC3\x8C",
        "\xCC\x87",
        "\xCC\x81",
        "\xCC\x96",
        "\xCD\x85",
        "\xE4\xB8\xAD",
        "\xF0\x90\x90\x80",
        "\xE2\x80\x99",
        "\xE3\x80\xAE",  // U+302E: a spacing mark of combining class 224, not case-ignorable
        std::string(1, '\0'),
    };
    std::mt19937 rng(17);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text;
        const int count = static_cast<int>(rng() % 40);
        for (int k = 0; k < count; ++k) text += pieces[rng() % std::size(pieces)];
        const std::size_t max_piece = 1 + rng() % 12;
        for (const char* locale : {"", "tr", "lt", "el"}) {
            ASSERT_EQ(LowerWithIcu(text, locale, max_piece), Oracle(text, locale))
                << locale << " pieces of " << max_piece << ": " << Hex(text);
        }
    }
    // Runs that leave no cut for a while: every gap in "IIII" under Turkish; tabs; full stops
    // and apostrophes (case-ignorable) between capital sigmas; a run of combining marks between
    // "I" and a dot above, which only the root locale may cut.
    const std::string sigma = "\xCE\xA3", below = "\xCC\x96", dot = "\xCC\x87";
    std::string marks = "I";
    for (int k = 0; k < 50; ++k) marks += below;
    marks += dot + "A" + sigma;
    std::string stops = "A" + sigma;
    for (int k = 0; k < 60; ++k) stops += k % 2 ? "." : "'";
    stops += sigma + "b" + sigma;
    std::string tabs;
    for (int k = 0; k < 50; ++k) tabs += "I\t";
    for (const std::string& text : {std::string(100, 'I'), tabs, stops, marks}) {
        for (const char* locale : {"", "tr", "lt"}) {
            for (std::size_t max_piece : {1u, 3u, 7u, 60u}) {
                EXPECT_EQ(LowerWithIcu(text, locale, max_piece), Oracle(text, locale))
                    << locale << " pieces of " << max_piece << ": " << Hex(text);
            }
        }
    }
}

// ---- Ill-formed input ---------------------------------------------------------------------

TEST(LowerCase, IllFormedInputComesBackUnchanged) {
    const std::string bad[] = {
        "\x80",                      // stray continuation byte
        "\xBF",                      //
        "\xC0\xAF",                  // overlong '/'
        "\xC1\xBF",                  // overlong
        "\xE0\x80\xAF",              // overlong, three bytes
        "\xF0\x80\x80\xAF",          // overlong, four bytes
        "\xED\xA0\x80",              // surrogate U+D800
        "\xED\xBF\xBF",              // surrogate U+DFFF
        "\xED\xA0\xBD\xED\xB2\xA9",  // surrogate pair written as UTF-8
        "\xC3",                      // truncated
        "\xE2\x82",                  // truncated
        "\xF0\x9F\x98",              // truncated
        "\xC3\x28",                  // continuation missing
        "\xE2\x28\xA1",              //
        "\xF4\x90\x80\x80",          // above U+10FFFF
        "\xF5\x80\x80\x80",          // byte above 0xF4
        "\xFE",                      //
        "\xFF",                      //
    };
    // Where the fault sits: alone, after a long ASCII run (kernel path), after a letter and
    // before one, inside final-sigma context, after a NUL.
    const std::string ascii(70, 'Q');
    for (const std::string& b : bad) {
        const std::string texts[] = {
            b,
            ascii + b,
            ascii + b + ascii,
            "\xC3\x80" + b + "\xC3\x80",
            "A\xCE\xA3" + b,
            "A\xCE\xA3'" + b,
            std::string("A\0", 2) + b,
            "\xC4\xB0" + b,
        };
        for (const std::string& text : texts) {
            SCOPED_TRACE(Hex(text));
            for (const char* locale : kLocales) {
                EXPECT_EQ(StringUtils::u_tolower(text, locale), text) << locale;
                EXPECT_EQ(LowerWithIcu(text, locale), text) << locale;
            }
            for (const LowerKernel& k : kLowerKernels) {
                if (CpuSupports(k.required)) {
                    EXPECT_EQ(LowerWith(k, text, ""), text) << k.name;
                }
            }
        }
    }
}

// Well-formed edge values around the ill-formed ones are accepted.
TEST(LowerCase, WellFormedEdgesAreMapped) {
    for (UChar32 c :
         {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10FFFF}) {
        const std::string text = std::string("A").append(Utf8(c)).append("B");
        EXPECT_EQ(StringUtils::u_tolower(text, ""), std::string("a").append(Utf8(c)).append("b"))
            << std::hex << c;
    }
}

// ---- Kernels and the fast path ------------------------------------------------------------

class LowerKernelTest : public ::testing::TestWithParam<LowerKernel> {
  protected:
    void SetUp() override {
        if (!CpuSupports(GetParam().required)) GTEST_SKIP() << "CPU lacks " << GetParam().name;
    }
};

// The raw kernel: lower-cases exactly the ASCII blocks it claims, on exact-size buffers.
TEST_P(LowerKernelTest, KernelLowersWholeAsciiBlocks) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n < 300; ++n) {
        for (int trial = 0; trial < 4; ++trial) {
            auto src = std::make_unique<char[]>(n);  // exact sizes: AddressSanitizer sees overruns
            for (std::size_t k = 0; k < n; ++k) src[k] = static_cast<char>(rng() % 128);
            // Trials 1..3 plant a non-ASCII byte somewhere.
            std::size_t bad = n;
            if (trial > 0 && n > 0) {
                bad = rng() % n;
                src[bad] = static_cast<char>(0x80 | (rng() % 128));
            }
            auto dst = std::make_unique<char[]>(n);
            const std::size_t done = GetParam().lower(src.get(), n, dst.get());
            ASSERT_LE(done, n);
            ASSERT_LE(done, bad) << "went past a non-ASCII byte";
            // It stops less than two 64-byte steps short of the first non-ASCII byte or end.
            ASSERT_LT(bad - done, 128u) << "n=" << n;
            for (std::size_t k = 0; k < done; ++k) {
                const char c = src[k];
                ASSERT_EQ(dst[k], c >= 'A' && c <= 'Z' ? c + 32 : c) << k;
            }
        }
    }
}

// The raw wide kernel: what it claims is well-formed (so it never stops inside a sequence) and
// lower-cased exactly; it never passes a full-width capital or an ill-formed sequence.
TEST_P(LowerKernelTest, WideKernelLowersWhatItClaims) {
    const std::string pieces[] = {
        "a",
        "Q",
        " ",
        "\xE4\xB8\xAD",
        "\xE3\x81\x82",
        "\xEF\xBC\x8C",
        "\xEF\xBC\xA1",
        "\xEF\xBC\xBA",
        "\xEF\xBD\x81",
        "\xEC\x95\x88",
        "\xEB\x80\x80",
        "\xEE\x80\x80",
        "\xED\x95\x9C",
        "\xEA\xB0\x80",
        "\xE2\x84\xAA",
        "\xC3\x80",
        "\xF0\x9F\x98\x80",
        "\x80",
        "\xE4\xB8",
        "\xE4",
        "\xEF\xBF\xBF",
        "\xED\x9F\xBF",  // U+D7FF, the last before the surrogates
        "\xED\xA0\x80",  // surrogates: ill-formed
        "\xED\xBF\xBF",
        "\xEA\x99\x80",  // U+A640, a Cyrillic capital
        "\xEA\xAF\xBF",  // U+ABFF, the last before U+AC00
    };
    std::mt19937 rng(5);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        const int count = 1 + static_cast<int>(rng() % 100);
        for (int k = 0; k < count; ++k) {
            // Mostly the pieces the kernel takes, now and then one it must stop at.
            const std::size_t pick = rng() % 8 == 0 ? rng() % std::size(pieces) : rng() % 10;
            text += pieces[pick];
        }
        const auto src = ExactCopy(text);
        auto dst = std::make_unique<char[]>(text.size());
        const std::size_t done = GetParam().lower_wide(src.get(), text.size(), dst.get());
        ASSERT_LE(done, text.size());
        const std::string claimed = text.substr(0, done);
        ASSERT_TRUE(IsWellFormedUtf8(claimed)) << Hex(text);
        ASSERT_EQ(std::string(dst.get(), done), Oracle(claimed, "")) << Hex(text);
    }
}

// The raw two-byte kernel: what it claims is well-formed and lower-cased exactly, final sigma
// included (decided across case-ignorable code points, in and across blocks); it never passes a
// code point whose form changes length or an ill-formed sequence.
TEST_P(LowerKernelTest, TwoByteKernelLowersWhatItClaims) {
    const std::string pieces[] = {
        "a",        "Q",        " ",        ".",        "'",        ":",
        ",",        "\xCE\xA3", "\xCE\xA3", "\xCE\x91", "\xCE\xB1", "\xCE\x86",
        "\xCF\x82", "\xD0\x96", "\xD0\xB6", "\xD0\x81", "\xC3\x80", "\xC2\xAB",
        "\xCC\x81", "\xCD\x85", "\xD7\x90", "\xC4\xB0", "\xC8\xBA", "\xE4\xB8\xAD",
        "\x80",     "\xCE",     "\xC5\xB8", "\xCF\xBD",
    };
    std::mt19937 rng(19);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        const int count = 1 + static_cast<int>(rng() % 80);
        for (int k = 0; k < count; ++k) {
            // Mostly the pieces the kernel takes, now and then one it must stop at.
            text += pieces[rng() % 10 == 0 ? rng() % std::size(pieces) : rng() % 21];
        }
        const std::size_t well_formed = WellFormedPrefix(text);
        const auto src = ExactCopy(text);
        auto dst = std::make_unique<char[]>(text.size());
        const std::size_t done = GetParam().lower_two(src.get(), text.size(), dst.get(),
                                                      RootLowerTable().two_byte_kernel());
        ASSERT_LE(done, well_formed) << Hex(text);
        // What it claims keeps its length, so its form is the start of the form of the text
        // around it (final sigma may look past the claimed part).
        const std::string want = Oracle(text.substr(0, well_formed), "").substr(0, done);
        ASSERT_TRUE(IsWellFormedUtf8(text.substr(0, done))) << Hex(text);
        ASSERT_EQ(std::string(dst.get(), done), want) << Hex(text);
    }
}

// The raw block kernel under each locale's tables: what it claims is well-formed and
// lower-cased exactly, final sigma included (decided across case-ignorable code points, in and
// across blocks); it never passes an ill-formed sequence, a code point whose form changes
// length, or a letter the locale's own rules concern.
TEST_P(LowerKernelTest, BlockKernelLowersWhatItClaims) {
    const std::string pieces[] = {
        "a", "Q", " ", ".", "'", "\xCE\xA3", "\xCE\xA3", "\xCE\x91", "\xCE\xB1", "\xD0\x96",
        "\xD0\xB6", "\xC3\x80", "\xC2\xAB", "\xCC\x81", "\xE4\xB8\xAD",
        "\xE0\xA4\x95",  // CJK, Devanagari
        "\xE2\x80\x99",
        "\xE1\xBC\x88",  // right single quotation mark, Greek capital
        "\xE1\xBA\xA0",
        "\xEF\xBC\xA1",  // Latin capital with dot below, full-width capital
        "\xE1\x82\xA0",
        "\xF0\x90\x90\x80",  // Georgian capital, Deseret capital
        "\xF0\x9F\x98\x80",  // an emoji
        // Rarer, and ones the kernel must stop at.
        "I", "J", "\xC4\xB0", "\xC3\x8C", "\xC4\xAE", "\xCC\x87", "\xC8\xBA",
        "\xE2\x84\xA6",  // U+023A, Ohm sign: other lengths
        "\xE1\xBA\x9E",
        "\xEA\x99\x80",      // capital sharp s, U+A640
        "\xF0\x9E\xA4\x80",  // Adlam capital
        "\x80", "\xCE", "\xE4\xB8", "\xE0\x80\x80", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF8",
        "\xF0\x9E\xA4",  // truncated Adlam capital
    };
    const std::size_t common = 23;
    std::mt19937 rng(19);
    for (int trial = 0; trial < 30000; ++trial) {
        std::string text;
        const int count = 1 + static_cast<int>(rng() % 100);
        for (int k = 0; k < count; ++k) {
            // Mostly the pieces the kernel takes, now and then one it must stop at.
            text += pieces[rng() % 12 == 0 ? rng() % std::size(pieces) : rng() % common];
        }
        const std::size_t well_formed = WellFormedPrefix(text);
        const LocaleRules rules[] = {LocaleRules::kRoot, LocaleRules::kTurkic,
                                     LocaleRules::kLithuanian};
        const char* locales[] = {"", "tr", "lt"};
        const int r = trial % 3;
        const auto src = ExactCopy(text);
        auto dst = std::make_unique<char[]>(text.size());
        const std::size_t done = GetParam().lower_mixed(src.get(), text.size(), dst.get(),
                                                        RootLowerTable().kernel(rules[r]));
        ASSERT_LE(done, well_formed) << Hex(text);
        // What it claims keeps its length, so its form is the start of the form of the text
        // around it (final sigma may look past the claimed part).
        const std::string want = Oracle(text.substr(0, well_formed), locales[r]).substr(0, done);
        ASSERT_TRUE(IsWellFormedUtf8(text.substr(0, done))) << Hex(text);
        ASSERT_EQ(std::string(dst.get(), done), want) << locales[r] << " " << Hex(text);
    }
}

// The raw kept-block kernel: what it claims is well-formed, a code point boundary, and exactly
// what lower-casing keeps; it stops at every piece it must leave to the block kernel (capitals,
// two-byte sequences, three- and four-byte ones in ranges with case mappings, ill-formed bytes).
TEST_P(LowerKernelTest, KeptKernelCopiesOnlyWhatLowerCasingKeeps) {
    const std::string pieces[] = {
        "a", " ", ".", "'", "\xE0\xA4\x95", "\xE0\xA5\x81", "\xE0\xB8\x81",  // ka, u sign, Thai
        "\xE1\x88\x80", "\xE1\x9E\x80", "\xE2\x80\x99", "\xE3\x80\x82",      // Ethiopic, Khmer
        "\xE1\x83\x90", "\xF0\x9F\x98\x80",  // Georgian small letter, an emoji
        // Ones it must stop at.
        "Q", "I", "\xCE\xA3", "\xC3\xA9", "\xCC\x87", "\xE1\x82\xA0", "\xE1\xBC\x88",
        "\xE2\x84\xA6", "\xEF\xBC\xA1", "\xF0\x90\x90\x80", "\x80", "\xE0\xA4", "\xE0\x80\x80",
        "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"};
    const std::size_t common = 13;
    std::mt19937 rng(23);
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text;
        const int count = 1 + static_cast<int>(rng() % 200);
        for (int k = 0; k < count; ++k) {
            text += pieces[rng() % 40 == 0 ? rng() % std::size(pieces) : rng() % common];
        }
        const std::size_t well_formed = WellFormedPrefix(text);
        const LocaleRules rules[] = {LocaleRules::kRoot, LocaleRules::kTurkic,
                                     LocaleRules::kLithuanian};
        const char* locales[] = {"", "tr", "lt"};
        const int r = trial % 3;
        const auto src = ExactCopy(text);
        auto dst = std::make_unique<char[]>(text.size());
        const std::size_t done = GetParam().lower_kept(src.get(), text.size(), dst.get(),
                                                       RootLowerTable().kernel(rules[r]));
        ASSERT_LE(done, well_formed) << Hex(text);
        ASSERT_TRUE(IsWellFormedUtf8(text.substr(0, done))) << Hex(text);
        ASSERT_EQ(std::string(dst.get(), done), text.substr(0, done)) << Hex(text);
        ASSERT_EQ(Oracle(text.substr(0, done), locales[r]), text.substr(0, done)) << Hex(text);
    }
}

// Caseless text after the code points whose form depends on what follows them, with that
// context starting at every offset around the block sizes: a capital sigma (its final form
// decided across case-ignorable marks of the caseless script), the Turkic and Lithuanian
// letters with a combining dot above or a mark after them; and an ill-formed byte at every
// place in caseless text. Under the root locale and the locales with their own rules.
TEST_P(LowerKernelTest, CaselessBlocksAfterContextMatchIcu) {
    const std::string fills[] = {"\xE0\xA4\x95", "\xE0\xB8\x81", "\xE1\x88\x80", "\xE1\x9E\x80",
                                 "\xF0\x9F\x98\x80"};
    const std::string sigma = "\xCE\xA3", sign_u = "\xE0\xA5\x81", dot = "\xCC\x87";
    const std::string heads[] = {"A" + sigma, "A" + sigma + sign_u, "I",
                                 "I" + dot,   "\xC4\xB0",           "J" + sign_u,
                                 "\xC4\xAE",  "I" + sign_u + dot,   "\xCE\x91" + sigma};
    const std::string tails[] = {"", "b", sign_u + "b", "\xCE\xB1", " "};
    for (const std::string& f : fills) {
        for (const std::string& head : heads) {
            for (const std::string& tail : tails) {
                for (std::size_t lead = 0; lead < 140; lead += 3) {
                    std::string text(lead, 'x');
                    text += head;
                    for (int k = 0; k < 40; ++k) text += (k % 7 == 3 ? sign_u : f);
                    text += tail;
                    for (const char* locale : {"", "tr", "az", "lt"}) {
                        const auto exact = ExactCopy(text);
                        ASSERT_EQ(LowerWith(GetParam(), std::string_view(exact.get(), text.size()),
                                            locale),
                                  Oracle(text, locale))
                            << locale << " " << Hex(text);
                    }
                }
            }
        }
        std::string base;
        while (base.size() < 300) base += f;
        for (const std::string& bad : {"\x80", "\xE0\xA4", "\xFF", "\xED\xA0\x80"}) {
            for (std::size_t at = 0; at <= base.size(); ++at) {
                std::string text = base;
                text.insert(at, bad);
                const auto exact = ExactCopy(text);
                const std::string want = IsWellFormedUtf8(text) ? Oracle(text, "") : text;
                ASSERT_EQ(LowerWith(GetParam(), std::string_view(exact.get(), text.size()), ""),
                          want)
                    << Hex(text);
            }
        }
    }
}

// Every width next to every width at every place around the block sizes of every row: a text
// of one kind of code point with one of another kind (or an ill-formed sequence) at each
// offset, and with a second one a few bytes on, under the root locale and the locales with
// their own rules. Ill-formed text comes back unchanged.
TEST_P(LowerKernelTest, EveryWidthAtEveryBlockEdge) {
    const std::string fill[] = {
        "a",
        "Q",
        "\xC3\xA9",
        "\xD0\x96",
        "\xE0\xA4\x95",
        "\xE2\x80\x99",
        "\xE1\xBC\x88",
        "\xF0\x9F\x98\x80",
        "\xF0\x90\x90\x80",
    };
    const std::string odd[] = {
        "b",
        "I",
        "\xCE\xA3",
        "\xC4\xB0",
        "\xC3\x8C",
        "\xCC\x87",
        "\xC8\xBA",
        "\xE4\xB8\xAD",
        "\xE1\xBA\xA0",
        "\xE2\x84\xA6",
        "\xE1\xBA\x9E",
        "\xEF\xBC\xA1",
        "\xF0\x90\x90\x80",
        "\xF0\x9F\x98\x80",
        "\x80",
        "\xC3",
        "\xE4\xB8",
        "\xF0\x9F\x98",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xC1\xBF",
        "\xFF",
    };
    for (const std::string& f : fill) {
        std::string base;
        while (base.size() < 140) base += f;
        for (const std::string& o : odd) {
            for (std::size_t at = 0; at <= base.size(); ++at) {
                if (at < base.size() && (static_cast<unsigned char>(base[at]) & 0xC0) == 0x80) {
                    continue;
                }
                std::string text = base;
                text.insert(at, o);
                for (const char* locale : {"", "tr", "lt"}) {
                    const auto exact = ExactCopy(text);
                    const std::string got =
                        LowerWith(GetParam(), std::string_view(exact.get(), text.size()), locale);
                    const std::string want = IsWellFormedUtf8(text) ? Oracle(text, locale) : text;
                    ASSERT_EQ(got, want) << locale << " " << Hex(text);
                }
            }
        }
    }
}

// The whole fast path with this kernel, against the reference, with non-ASCII code points at
// every offset around the block sizes, and on random mixes of every kind of code point.
TEST_P(LowerKernelTest, MatchesReference) {
    const std::string pieces[] = {
        "\xC3\x80",
        "\xC3\xA9",
        "\xCE\xA3",
        "\xCE\xB1",
        "\xD0\x96",
        "\xD0\xB6",
        "\xE4\xB8\xAD",
        "\xC4\xB0",
        "\xC8\xBA",
        "\xF0\x9F\x98\x80",
        "\xF0\x90\x90\x80",
        "\xCC\x81",
        "\xCD\x85",
        "'",
        ".",
        " ",
        "I",
        "i",
        std::string(1, '\0'),
        "\xE1\xBA\x9E",
        "\xE2\x84\xAA",
        "\xEF\xBC\x8C",
        "\xEF\xBC\xA1",
        "\xE3\x81\x82",
        "\xED\x95\x9C",
        "\xEA\xB0\x80",
        "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD",
    };
    for (std::size_t len : {31u, 32u, 33u, 63u, 64u, 65u, 130u}) {
        for (std::size_t at = 0; at <= len; ++at) {
            for (const std::string& p : {pieces[0], pieces[2], pieces[6], pieces[7]}) {
                std::string text(len, 'X');
                text.insert(at, p);
                ASSERT_EQ(LowerWith(GetParam(), text, ""), Oracle(text, "")) << Hex(text);
            }
        }
    }
    std::mt19937 rng(11);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text;
        const int count = static_cast<int>(rng() % 80);
        for (int k = 0; k < count; ++k) {
            if (rng() % 3 == 0) {
                text += pieces[rng() % std::size(pieces)];
            } else {
                text.append(rng() % 40, static_cast<char>('A' + rng() % 58));
            }
        }
        for (const char* locale : {"", "tr", "lt"}) {
            const auto exact = ExactCopy(text);
            ASSERT_EQ(LowerWith(GetParam(), std::string_view(exact.get(), text.size()), locale),
                      Oracle(text, locale))
                << locale << " " << Hex(text);
        }
    }
}

// Pure ASCII text under the locales with their own rules: Lithuanian ones never touch it,
// Turkic ones only "I"; with and without an "I", at every length around the block sizes.
TEST_P(LowerKernelTest, PureAsciiUnderOwnRulesMatchesIcu) {
    std::mt19937 rng(3);
    for (std::size_t n = 0; n < 140; ++n) {
        std::string text(n, '\0');
        for (char& c : text) c = static_cast<char>(rng() % 128);
        std::string no_i = text;
        for (char& c : no_i) c = c == 'I' ? 'J' : c;
        for (const char* locale : {"lt", "tr", "az", "tr_TR", ""}) {
            for (const std::string& t : {text, no_i, text + "I", "I" + no_i}) {
                const auto exact = ExactCopy(t);
                ASSERT_EQ(LowerWith(GetParam(), std::string_view(exact.get(), t.size()), locale),
                          Oracle(t, locale))
                    << locale << " " << Hex(t);
            }
        }
    }
}

// Longer texts under the locales with their own rules, with and without the letters those
// rules concern, against ICU.
TEST_P(LowerKernelTest, OwnRulesLocalesMatchIcu) {
    const std::string free_pieces[] = {
        "\xC3\x80", "\xCE\xA3", "\xCE\xB1",     "\xD0\x96", "\xE4\xB8\xAD",
        "\xCC\x81", "\xCC\x80", "\xC4\xB1",     "i",        "j",
        "'",        " ",        "Hello World ", "\xC8\xBA", "\xF0\x90\x90\x80",
    };
    const std::string rule_pieces[] = {"I",        "J",        "\xC4\xB0", "\xCC\x87",
                                       "\xC3\x8C", "\xC3\x8D", "\xC4\xA8", "\xC4\xAE"};
    std::mt19937 rng(13);
    for (int trial = 0; trial < 2000; ++trial) {
        std::string text;
        const int count = static_cast<int>(rng() % 60);
        for (int k = 0; k < count; ++k) {
            text += free_pieces[rng() % std::size(free_pieces)];
            if (trial % 2 == 1 && rng() % 10 == 0)
                text += rule_pieces[rng() % std::size(rule_pieces)];
        }
        for (const char* locale : {"tr", "az", "lt", "lt_LT"}) {
            const auto exact = ExactCopy(text);
            ASSERT_EQ(LowerWith(GetParam(), std::string_view(exact.get(), text.size()), locale),
                      Oracle(text, locale))
                << locale << " " << Hex(text);
        }
    }
}

// Final sigma decided inside a two-byte block: every code point below U+0800 as its
// neighbour, with sigma at several places in and across the kernels' blocks.
TEST_P(LowerKernelTest, SigmaInBlocksMatchesReference) {
    const std::string sigma = "\xCE\xA3", pad = "\xD0\xB6";  // a lower-case two-byte letter
    for (UChar32 c = 0; c < 0x800; ++c) {
        const std::string x = Utf8(c);
        for (std::size_t lead : {0u, 1u, 13u, 14u, 15u, 29u, 30u, 31u, 61u, 62u, 63u}) {
            const std::string head(lead, 'a'), tail(40, 'b');
            for (const std::string& text :
                 {head + x + sigma + tail, head + "A" + sigma + x + tail,
                  head + pad + x + sigma + x + pad + tail, head + sigma + x + tail}) {
                ASSERT_EQ(LowerWith(GetParam(), text, ""), Oracle(text, "")) << Hex(text);
            }
        }
    }
}

// Wide text up to the end of the text, where the kernel is run again over the last bytes it
// has done: one code point it must stop at (or ill-formed bytes) at every place near the end,
// after wide text of every length around two blocks, on exact-size buffers.
TEST_P(LowerKernelTest, WideTextEndsMatchReference) {
    const std::string cjk = "\xE4\xB8\xAD", comma = "\xEF\xBC\x8C";
    const std::string odd[] = {
        "",                  // none: the text is wide to its end
        "\xEF\xBC\xA1",      // full-width capital
        "Q",                 // ASCII capital
        "\xD0\x96",          // two-byte capital
        "\xCE\xA3",          // capital sigma (needs context)
        "\xF0\x90\x90\x80",  // four-byte capital
        "\xCC\x81",          // combining mark
        "\xFF",              // ill-formed
        "\xE4\xB8",          // truncated sequence
    };
    for (std::size_t units = 20; units < 60; ++units) {
        std::string wide;
        for (std::size_t k = 0; k < units; ++k) wide += k % 7 == 6 ? comma : k % 5 == 4 ? "a" : cjk;
        for (const std::string& o : odd) {
            for (std::size_t back = 0; back <= 90 && back <= wide.size(); ++back) {
                std::string text = wide;
                text.insert(text.size() - back, o);
                const auto exact = ExactCopy(text);
                const std::string got =
                    LowerWith(GetParam(), std::string_view(exact.get(), text.size()), "");
                const std::string want = IsWellFormedUtf8(text) ? Oracle(text, "") : text;
                ASSERT_EQ(got, want) << Hex(text);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LowerKernelTest, ::testing::ValuesIn(kLowerKernels),
                         [](const ::testing::TestParamInfo<LowerKernel>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- The default locale -------------------------------------------------------------------

TEST(LowerCase, FollowsTheDefaultLocaleAtEachCall) {
    DefaultLocaleGuard guard;
    const std::string text = "I\xC4\xB0 TITLE \xC3\x8C";  // I, İ, Ì
    for (const char* locale : {"tr", "en_US", "lt", "az_AZ", "", "tr"}) {
        SCOPED_TRACE(locale);
        DefaultLocaleGuard::Set(locale);
        EXPECT_EQ(StringUtils::u_tolower(text), Oracle(text, locale));
        EXPECT_EQ(StringUtils::u_tolower(text, nullptr), Oracle(text, locale));
        EXPECT_EQ(StringUtils::u_tolower(text, "en"), Oracle(text, "en"));
    }
    DefaultLocaleGuard::Set("tr");
    EXPECT_EQ(StringUtils::u_tolower("ILIK"), "\xC4\xB1l\xC4\xB1k");
    DefaultLocaleGuard::Set("en");
    EXPECT_EQ(StringUtils::u_tolower("ILIK"), "ilik");
}

// Several threads, each with its own explicit locale (run under ThreadSanitizer too).
TEST(LowerCase, ThreadsWithDifferentLocales) {
    const std::string text = "DIYARBAKIR \xC4\xB0STANBUL \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xC3\x8C";
    const char* locales[] = {"", "tr", "lt", "en", "tr", "el"};
    std::vector<std::string> want;
    for (const char* l : locales) want.push_back(Oracle(text, l));
    std::vector<int> wrong(std::size(locales), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(locales); ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 500; ++k) {
                wrong[t] += StringUtils::u_tolower(text, locales[t]) != want[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < std::size(locales); ++t) EXPECT_EQ(wrong[t], 0) << locales[t];
}

}  // namespace
}  // namespace textkit::internal
