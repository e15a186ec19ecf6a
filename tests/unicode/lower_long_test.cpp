// Lower-casing of texts longer than ICU can take in one call (long-running: hundreds of MiB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"

namespace {

constexpr std::size_t kLength = std::size_t{300} << 20;

// Turkish maps every "I" to dotless "ı" and needs ICU for the whole text, which holds no space
// or line break anywhere; with a tab after each "I" the same.
TEST(LowerCaseLong, TurkicTextWithoutSpaces) {
    {
        const std::string got = StringUtils::u_tolower(std::string(kLength, 'I'), "tr");
        ASSERT_EQ(got.size(), 2 * kLength);
        std::string want;
        want.reserve(2 * kLength);
        for (std::size_t k = 0; k < kLength; ++k) want += "\xC4\xB1";
        EXPECT_TRUE(got == want);
    }
    std::string tabs;
    tabs.reserve(kLength);
    while (tabs.size() < kLength) tabs += "I\t";
    const std::string got = StringUtils::u_tolower(tabs, "az");
    ASSERT_EQ(got.size(), tabs.size() / 2 * 3);
    for (std::size_t k = 0; k < got.size(); k += 3) {
        ASSERT_EQ(got.compare(k, 3, "\xC4\xB1\t"), 0) << k;
    }
}

// Greek capitals with a capital sigma ending every word, then a full stop (case-ignorable, so
// final sigma looks past it) and a comma: final sigma is decided across every cut.
TEST(LowerCaseLong, FinalSigmaAcrossCuts) {
    const std::string word = "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.,";  // ΟΔΟΣ.,
    const std::string low = "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82.,";   // οδος.,
    std::string text, want;
    text.reserve(kLength + word.size());
    want.reserve(kLength + word.size());
    while (text.size() < kLength) {
        text += word;
        want += low;
    }
    EXPECT_TRUE(StringUtils::u_tolower(text, "") == want);
    // An "I" sends the text to ICU whole under Lithuanian rules.
    EXPECT_TRUE(StringUtils::u_tolower("I" + text, "lt") == "i" + want);
}

std::string Repeat(const std::string& s, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + s.size());
    while (out.size() < bytes) out += s;
    return out;
}

// Runs of combining marks longer than 512 MiB with no code point of combining class 0 in them,
// under the locales whose rules look across marks: the one call's result (checked here against
// what the rules say, the whole run unchanged).
TEST(LowerCaseLong, RunsOfMarksLongerThanAPiece) {
    const std::size_t run = std::size_t{600} << 20;
    {
        // "I" before acute accents (class 230): dotless under Turkish.
        const std::string marks = Repeat("\xCC\x81", run);
        const std::string got = StringUtils::u_tolower("I" + marks, "tr");
        EXPECT_TRUE(got == "\xC4\xB1" + marks) << got.substr(0, 8);
    }
    // "I", stems (class 216, which the rules look past), then a dot above: "i" and no dot under
    // Azeri; "i" with a dot above under Lithuanian, which then keeps the accent after them.
    const std::string stems = Repeat("\xF0\x9D\x85\xA5", run);
    EXPECT_TRUE(StringUtils::u_tolower("I" + stems + "\xCC\x87", "az") == "i" + stems);
    EXPECT_TRUE(StringUtils::u_tolower("I" + stems + "\xCC\x81", "lt") ==
                "i\xCC\x87" + stems + "\xCC\x81");
}

// 64 MiB runs of marks through LowerCaseStream in pieces of one byte to 1 MiB, in every locale
// with rules of its own: the whole call's result, with the output keeping up with the input.
TEST(LowerCaseLong, StreamedRunsOfMarks) {
    const std::size_t run = std::size_t{64} << 20;
    for (const char* mark : {"\xF0\x9D\x85\xA5", "\xCC\x81", "\xE3\x80\xAE"}) {
        std::string text = "A";
        text += Repeat(mark, run);
        text += 'B';
        std::string want = text;
        want.front() = 'a';
        want.back() = 'b';
        for (const char* locale : {"", "tr", "az", "lt"}) {
            for (std::size_t piece : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
                SCOPED_TRACE(testing::Message() << locale << " pieces " << piece);
                textkit::LowerCaseStream stream(locale);
                std::string out;
                std::size_t held = 0;
                for (std::size_t at = 0; at < text.size(); at += piece) {
                    ASSERT_TRUE(stream.Update(std::string_view(text).substr(at, piece), &out));
                    held = std::max(held, std::min(at + piece, text.size()) - out.size());
                }
                ASSERT_TRUE(stream.Finish(&out));
                EXPECT_LE(held, piece + 8);
                EXPECT_TRUE(out == want);
            }
        }
    }
}

}  // namespace
