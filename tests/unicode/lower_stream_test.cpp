// LowerCaseStream: for every split into pieces, what one u_tolower call on the whole text gives;
// ill-formed text reported, with the same output for every split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"

namespace textkit {
namespace {

struct Streamed {
    std::string out;
    bool updates_ok = true;  // every Update returned true
    bool finish_ok = false;
    std::uint64_t fault = 0;
};

// `text` through one stream, cut before each offset in `cuts` (ascending).
Streamed Stream(const std::string& text, const char* locale, const std::vector<std::size_t>& cuts) {
    LowerCaseStream stream(locale);
    Streamed r;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        r.updates_ok &= stream.Update(std::string_view(text).substr(at, cut - at), &r.out);
        at = cut;
    }
    r.updates_ok &= stream.Update(std::string_view(text).substr(at), &r.out);
    r.finish_ok = stream.Finish(&r.out);
    EXPECT_EQ(stream.ok(), r.finish_ok);
    r.fault = stream.faultOffset();
    return r;
}

std::vector<std::size_t> RandomCuts(std::size_t n, std::mt19937& rng) {
    std::vector<std::size_t> cuts;
    const std::size_t mode = rng() % 3;  // single bytes, short pieces, long pieces
    for (std::size_t at = 0; at < n;) {
        at += mode == 0 ? 1 : mode == 1 ? 1 + rng() % 5 : 1 + rng() % 40;
        if (at < n) cuts.push_back(at);
    }
    return cuts;
}

const std::string kPieces[] = {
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
    "\xCE\x9F",
    "\xCE\xB1",
    "\xC4\xB0",
    "\xC4\xAE",
    "\xC3\x8C",
    "\xCC\x87",
    "\xCC\x81",
    "\xCC\x96",
    "\xCD\x85",
    "\xE4\xB8\xAD",
    "\xD0\x96",
    "\xF0\x90\x90\x80",
    "\xE2\x80\x99",
    "\xC8\xBA",
    std::string(1, '\0'),
    "Hello World ",
    "\xE3\x80\xAE",  // U+302E: a spacing mark of combining class 224, not case-ignorable
};

std::string RandomText(std::mt19937& rng) {
    std::string text;
    const int count = static_cast<int>(rng() % 40);
    for (int k = 0; k < count; ++k) text += kPieces[rng() % std::size(kPieces)];
    return text;
}

TEST(LowerCaseStream, AnySplitGivesTheWholeCallsResult) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::string text = RandomText(rng);
        for (const char* locale : {"", "tr", "lt", "el"}) {
            const Streamed r = Stream(text, locale, RandomCuts(text.size(), rng));
            ASSERT_TRUE(r.updates_ok && r.finish_ok) << locale;
            ASSERT_EQ(r.out, StringUtils::u_tolower(text, locale)) << locale << " " << text;
        }
    }
}

// Ordinary prose is written out as it comes: at most the last word or so waits.
TEST(LowerCaseStream, HoldsBackOnlyTheUndecidedEnd) {
    std::string text;
    for (int k = 0; k < 2000; ++k)
        text += k % 3 ? "Hello World. " : "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 ";
    LowerCaseStream stream("");
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += 100) {
        ASSERT_TRUE(stream.Update(std::string_view(text).substr(at, 100), &out));
        ASSERT_LE(std::min(at + 100, text.size()) - out.size(), 16u) << at;
    }
    ASSERT_TRUE(stream.Finish(&out));
    EXPECT_EQ(out, StringUtils::u_tolower(text, ""));
}

// The default locale is read once, when the stream is made; after Finish the object takes a
// new text.
TEST(LowerCaseStream, ReusedAfterFinish) {
    LowerCaseStream stream("tr");
    std::string out;
    EXPECT_FALSE(stream.Update("AB\xFF", &out));
    EXPECT_FALSE(stream.Finish(&out));
    out.clear();
    EXPECT_TRUE(stream.Update("DIYARBAKIR", &out));
    EXPECT_TRUE(stream.ok());
    EXPECT_TRUE(stream.Finish(&out));
    EXPECT_EQ(out, "d\xC4\xB1yarbak\xC4\xB1r");
    out.clear();
    EXPECT_TRUE(stream.Finish(&out));  // an empty text
    EXPECT_EQ(out, "");
}

// Ill-formed text: lower-cased up to the last place before the fault where the stream can cut
// (in front of the last code point there that is not case-ignorable), copied unchanged from
// there on, the fault reported at its offset; the same for every split.
TEST(LowerCaseStream, IllFormedTextIsReportedTheSameForEverySplit) {
    struct Case {
        const char* locale;
        std::string in, out;
        std::uint64_t fault;
    };
    const Case cases[] = {
        {"",
         "ABC\xFF"
         "DEF",
         "abC\xFF"
         "DEF",
         3},
        {"",
         "\xFF"
         "ABC",
         "\xFF"
         "ABC",
         0},
        {"", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3\x80", "\xCE\xBF\xCE\xB4\xCE\xBF\xCE\xA3\x80", 8},
        {"", "AB'.\xC3\x28", "aB'.\xC3\x28", 4},  // apostrophe, stop: ignorable
        {"", "AB\xC3", "aB\xC3", 2},              // cut short by the end
        {"",
         "AB\xED\xA0\x80"
         "C",
         "aB\xED\xA0\x80"
         "C",
         2},                                                                   // a surrogate
        {"tr", "II\xCC\x96\xCC\x87\xF5", "\xC4\xB1I\xCC\x96\xCC\x87\xF5", 6},  // marks: no cut
    };
    std::mt19937 rng(29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        for (int trial = 0; trial < 50; ++trial) {
            const Streamed r = Stream(c.in, c.locale, RandomCuts(c.in.size(), rng));
            EXPECT_FALSE(r.finish_ok);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.fault, c.fault);
        }
    }
    // Random texts with a fault somewhere: one output for every split.
    const std::string faults[] = {"\x80", "\xC3", "\xE4\xB8", "\xF5", "\xC0\xAF", "\xED\xBF\xBF"};
    for (int trial = 0; trial < 1000; ++trial) {
        std::string text = RandomText(rng) + faults[rng() % std::size(faults)] + RandomText(rng);
        for (const char* locale : {"", "tr"}) {
            const Streamed whole = Stream(text, locale, {});
            EXPECT_FALSE(whole.finish_ok);
            const Streamed split = Stream(text, locale, RandomCuts(text.size(), rng));
            ASSERT_EQ(split.out, whole.out) << locale << " " << text;
            ASSERT_EQ(split.fault, whole.fault);
            ASSERT_FALSE(split.updates_ok && split.finish_ok);
        }
    }
}

}  // namespace
}  // namespace textkit
