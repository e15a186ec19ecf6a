// LowerCaseStream: for every split into pieces, what one u_tolower call on the whole text gives;
// ill-formed text reported, with the same output for every split.
#include <gtest/gtest.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"
#include "textkit/unicode/internal/LowerCut.h"
#include "textkit/unicode/internal/LowerIcu.h"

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

// A piece may view the output's own characters (not the part written to): as if it were a copy.
TEST(LowerCaseStream, PieceMayViewTheOutput) {
    for (const char* locale : {"", "tr"}) {
        std::string out = "PREFIX \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 DIYARBAKIR";
        const std::string before = out;
        LowerCaseStream stream(locale);
        ASSERT_TRUE(stream.Update(std::string_view(out).substr(0, 9), &out));
        ASSERT_TRUE(stream.Update(std::string_view(out).substr(9, before.size() - 9), &out));
        ASSERT_TRUE(stream.Finish(&out));
        EXPECT_EQ(out, before + StringUtils::u_tolower(before, locale)) << locale;
    }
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

// Ill-formed text: lower-cased as far as its form is decided before the fault (all of it but a
// capital sigma followed only by case-ignorable code points, or a letter whose Turkic or
// Lithuanian rule looks past the marks after it), copied unchanged from there on, the fault
// reported at its offset; the same for every split.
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
         "abc\xFF"
         "DEF",
         3},
        {"",
         "\xFF"
         "ABC",
         "\xFF"
         "ABC",
         0},
        {"", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3\x80", "\xCE\xBF\xCE\xB4\xCE\xBF\xCE\xA3\x80", 8},
        {"", "\xCE\xA3.'\xCC\x81\x80", "\xCE\xA3.'\xCC\x81\x80", 6},  // sigma, then ignorable
        {"", "AB'.\xC3\x28", "ab'.\xC3\x28", 4},                      // apostrophe, stop: ignorable
        {"", "AB\xC3", "ab\xC3", 2},                                  // cut short by the end
        {"",
         "AB\xED\xA0\x80"
         "C",
         "ab\xED\xA0\x80"
         "C",
         2},  // a surrogate
        // "I", marks below, a dot above: decided ("i", the dot dropped), then the fault.
        {"tr", "II\xCC\x96\xCC\x87\xF5", "\xC4\xB1i\xCC\x96\xF5", 6},
        // "I" and a stem (class 216): a dot above might still come.
        {"az", "AI\xF0\x9D\x85\xA5\xF5", "aI\xF0\x9D\x85\xA5\xF5", 6},
        {"lt", "AJ\xE3\x80\xAE\xF5", "aJ\xE3\x80\xAE\xF5", 5},
        {"", "AI\xF0\x9D\x85\xA5\xF5", "ai\xF0\x9D\x85\xA5\xF5", 6},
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
        for (const char* locale : {"", "tr", "lt"}) {
            const Streamed whole = Stream(text, locale, {});
            EXPECT_FALSE(whole.finish_ok);
            const Streamed split = Stream(text, locale, RandomCuts(text.size(), rng));
            ASSERT_EQ(split.out, whole.out) << locale << " " << text;
            ASSERT_EQ(split.fault, whole.fault);
            ASSERT_FALSE(split.updates_ok && split.finish_ok);
        }
    }
}

// OnFault::kEndText: the output is u_tolower of the text before the fault, as if the text ended
// there, and nothing after it, for pieces of every size; a letter that waited at the fault is
// decided as at the end of a text.
TEST(LowerCaseStream, EndTextAtFaultGivesTheTextBeforeIt) {
    const std::string heads[] = {
        "AB\xCE\xA3",                                // capital sigma last: final
        "A\xCE\xA3" + std::string(3000, '\'') + "",  // sigma waits over a run of apostrophes
        "\xCE\x9F\xCE\xA3\xCC\x81\xCC\x81",          // sigma, marks
        "I\xF0\x9D\x85\xA5\xF0\x9D\x85\xA5",         // "I" and stems: Turkic and Lithuanian wait
        "AJ\xE3\x80\xAE",                            // "J" and a mark of class 224
        "II\xCC\x96\xCC\x87",                        // decided before the fault
        "\xC4\xB0\xC3\x8C\xCE\xA3",
        "",
    };
    const std::string faults[] = {"\xFF", "\x80", "\xC3(", "\xE4\xB8", "\xED\xA0\x80", "\xC0\xAF"};
    std::mt19937 rng(31);
    for (const char* locale : {"", "tr", "az", "lt", "el"}) {
        for (const std::string& head : heads) {
            for (const std::string& fault : faults) {
                const std::string before = head + RandomText(rng);
                const std::string text = before + fault + RandomText(rng) + "ABC";
                const std::string want = StringUtils::u_tolower(before, locale);
                for (int trial = 0; trial < 4; ++trial) {
                    SCOPED_TRACE(testing::Message() << locale << " " << text);
                    LowerCaseStream stream(locale, LowerCaseStream::OnFault::kEndText);
                    const std::vector<std::size_t> cuts =
                        trial == 0 ? std::vector<std::size_t>{} : RandomCuts(text.size(), rng);
                    std::string out;
                    bool ok = true;
                    std::size_t at = 0;
                    for (std::size_t cut : cuts) {
                        ok &= stream.Update(std::string_view(text).substr(at, cut - at), &out);
                        at = cut;
                    }
                    ok &= stream.Update(std::string_view(text).substr(at), &out);
                    ok &= stream.Finish(&out);
                    EXPECT_FALSE(ok);
                    EXPECT_EQ(stream.faultOffset(), before.size());
                    ASSERT_EQ(out, want);
                }
            }
        }
    }
    // A sequence cut short by the end of the text.
    LowerCaseStream stream("", LowerCaseStream::OnFault::kEndText);
    std::string out;
    EXPECT_TRUE(stream.Update("A\xCE\xA3\xE4", &out));
    EXPECT_FALSE(stream.Finish(&out));
    EXPECT_EQ(out, "a\xCF\x82");
    EXPECT_EQ(stream.faultOffset(), 3u);
}

// ---- Long runs of marks ---------------------------------------------------------------------

// ICU's lower-case form of the whole well-formed `text` in one call.
std::string IcuWhole(const std::string& text, const char* locale) {
    std::u16string src(text.size() + 1, u'\0'), low(3 * text.size() + 8, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(src.data()), static_cast<int32_t>(src.size()), &n,
                  text.data(), static_cast<int32_t>(text.size()), &err);
    const int32_t m =
        u_strToLower(reinterpret_cast<UChar*>(low.data()), static_cast<int32_t>(low.size()),
                     reinterpret_cast<const UChar*>(src.data()), n, locale, &err);
    std::string out(4 * static_cast<std::size_t>(m) + 4, '\0');
    int32_t k = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &k,
                reinterpret_cast<const UChar*>(low.data()), m, &err);
    EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    out.resize(static_cast<std::size_t>(k));
    return out;
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t k = 0; k < n; ++k) out += s;
    return out;
}

// Marks of every kind the rules tell apart: class 230 (acute, dot above), other classes that
// are case-ignorable (220, 240, 7) and that are not (U+1D165 stem 216, U+302E 224).
const std::string kAcute = "\xCC\x81", kDot = "\xCC\x87", kBelow = "\xCC\x96", kYpo = "\xCD\x85",
                  kNukta = "\xE0\xA4\xBC", kStem = "\xF0\x9D\x85\xA5", kTone = "\xE3\x80\xAE",
                  kSigma = "\xCE\xA3";

// Texts whose runs of marks have no code point of class 0 for a long way, cut into pieces of a
// few bytes: each piece is mapped between frames that tell ICU what the rules would see across
// the cut, so the pieces give the one call's result in every locale.
TEST(LowerCut, RunsOfMarksCutAnywhereGiveTheOneCallsResult) {
    const std::string marks[] = {kAcute, kDot, kBelow, kYpo, kNukta, kStem, kTone};
    const std::string letters[] = {"I", "J", "\xC4\xAE", "i", "A", kSigma, " ", "."};
    std::vector<std::string> texts;
    // A letter, a long run of one mark (or of two, alternating), a closing code point.
    for (const std::string& first : letters) {
        for (const std::string& m : marks) {
            for (const std::string& m2 : {kStem, kBelow, kDot}) {
                for (const std::string& last :
                     {kDot, kAcute, std::string("b"), kSigma, std::string()}) {
                    texts.push_back("a" + first + Repeat(m, 9) + Repeat(m2 + m, 4) + last);
                }
            }
        }
    }
    // Random marks after random letters.
    std::mt19937 rng(31);
    for (int k = 0; k < 400; ++k) {
        std::string t;
        for (int n = 0, count = static_cast<int>(rng() % 30); n < count; ++n) {
            t += rng() % 4 ? marks[rng() % std::size(marks)] : letters[rng() % std::size(letters)];
        }
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        for (const char* locale : {"", "tr", "az", "lt", "el"}) {
            const std::string want = IcuWhole(text, locale);
            for (std::size_t max_piece : {1u, 2u, 3u, 5u, 8u, 13u}) {
                ASSERT_EQ(internal::LowerWithIcu(text, locale, max_piece), want)
                    << locale << " pieces of " << max_piece;
            }
        }
    }
}

// Every locale ICU has lower-cases as the root locale or by the Turkic or the Lithuanian rules,
// which are all the cuts know of.
TEST(LowerCut, EveryIcuLocaleHasRulesTheCutsKnow) {
    for (int32_t k = 0; k < uloc_countAvailable(); ++k) {
        EXPECT_NE(internal::LocaleLowerRules(uloc_getAvailable(k)), internal::LocaleRules::kOwn)
            << uloc_getAvailable(k);
    }
    for (const char* id : {"", "root", "tr_TR", "az_Latn_AZ", "lt_LT", "el", "nl", "x-foo", "TR"}) {
        EXPECT_NE(internal::LocaleLowerRules(id), internal::LocaleRules::kOwn) << id;
    }
}

// A run of code points with a non-zero combining class, in pieces as small as one byte: the
// output keeps up with the input unless a letter's rule waits for the end of the run, and the
// stream's walks over the text cost a few steps per code point (not one walk over the whole
// run per piece).
TEST(LowerCaseStream, RunsOfMarksCostLinearWork) {
    constexpr std::size_t kRun = 20000;
    for (const std::string& mark : {kStem, kAcute, kTone}) {
        for (const char* locale : {"", "tr", "az", "lt"}) {
            for (const std::string& first : {std::string("A"), std::string("I")}) {
                const std::string text = first + Repeat(mark, kRun) + kDot + "B";
                // "I" waits for the run's end under the locale's rules when the run is of
                // marks that its rule looks past (neither class 0 nor 230).
                const bool waits = first == "I" && mark != kAcute && *locale != '\0';
                for (std::size_t piece : {1u, 3u, 64u}) {
                    SCOPED_TRACE(testing::Message() << locale << " " << first << " mark "
                                                    << mark.size() << " pieces " << piece);
                    LowerCaseStream stream(locale);
                    std::string out;
                    std::int64_t held = 0;  // input so far less output so far
                    const std::uint64_t work = internal::LowerCutWork();
                    for (std::size_t at = 0; at < text.size(); at += piece) {
                        ASSERT_TRUE(stream.Update(std::string_view(text).substr(at, piece), &out));
                        held = std::max(
                            held, static_cast<std::int64_t>(std::min(at + piece, text.size())) -
                                      static_cast<std::int64_t>(out.size()));
                    }
                    ASSERT_TRUE(stream.Finish(&out));
                    EXPECT_LE(internal::LowerCutWork() - work, 4 * text.size());
                    if (waits) {
                        EXPECT_GE(held, static_cast<std::int64_t>(kRun * mark.size() - piece));
                    } else {
                        EXPECT_LE(held, static_cast<std::int64_t>(2 * mark.size() + piece));
                    }
                    ASSERT_EQ(out, IcuWhole(text, locale));
                }
            }
        }
    }
}

// A letter held over a run of 1 MiB and more, then a fault: kEndText gives the one call's result
// for the text before the fault, for pieces of 1 byte to 1 MiB; the walks stay linear.
TEST(LowerCaseStream, EndTextAtFaultAfterLongHeldRuns) {
    constexpr std::size_t kRun = std::size_t{1} << 19;  // marks of two bytes and more: >= 1 MiB
    for (const char* locale : {"", "tr", "az", "lt", "el"}) {
        for (const std::string& head : {"A" + kSigma, std::string("AI"), std::string("J")}) {
            for (const std::string& mark : {kAcute, kStem}) {
                const std::string before = head + Repeat(mark, kRun);
                const std::string want = IcuWhole(before, locale);
                const std::string text = before + "\xFF" + "ABC";
                for (std::size_t piece :
                     {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
                    if (piece == 1 && mark == kStem)
                        continue;  // one byte pieces: one mark is enough
                    SCOPED_TRACE(testing::Message() << locale << " " << head << " mark "
                                                    << mark.size() << " pieces " << piece);
                    LowerCaseStream stream(locale, LowerCaseStream::OnFault::kEndText);
                    std::string out;
                    bool ok = true;
                    const std::uint64_t work = internal::LowerCutWork();
                    for (std::size_t at = 0; at < text.size(); at += piece) {
                        ok &= stream.Update(std::string_view(text).substr(at, piece), &out);
                    }
                    ok &= stream.Finish(&out);
                    EXPECT_LE(internal::LowerCutWork() - work, 4 * text.size());
                    EXPECT_FALSE(ok);
                    EXPECT_EQ(stream.faultOffset(), before.size());
                    ASSERT_TRUE(out == want);
                }
            }
        }
    }
}

}  // namespace
}  // namespace textkit
