// Lower-casing of texts longer than ICU can take in one call (long-running: hundreds of MiB).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "textkit/strings/StringUtils.h"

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

}  // namespace
