// Trimming, splitting, joining, key-value parsing, the tests and replacement.
//
// Besides fixed cases, splitting, key-value parsing and replacement are held against plain
// implementations of their algorithms on random text, which reaches the 64-byte scanning blocks
// and the long-match paths that short cases miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/FindReference.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/SearchKernels.h"

namespace {

using namespace std::string_literals;
using Map = std::map<std::string, std::string>;
using Pieces = std::vector<std::string>;

// ---- Plain versions of the algorithms, for random inputs --------------------------------------

std::string PlainTrim(const std::string& s) {
    const std::string ws = " \t\r\n";
    const std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

Pieces PlainSplit(const std::string& s, char d, bool trim) {
    Pieces out;
    std::string piece;
    for (char c : s) {
        if (c == d) {
            out.push_back(trim ? PlainTrim(piece) : piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    out.push_back(trim ? PlainTrim(piece) : piece);
    return out;
}

Map PlainKeyValues(const std::string& s, char pd, char kd) {
    Map out;
    for (const std::string& piece : PlainSplit(s, pd, true)) {
        const Pieces kv = PlainSplit(piece, kd, true);
        if (kv.size() == 2) out[kv[0]] = kv[1];
    }
    return out;
}

std::string PlainReplace(const std::string& s, const std::string& from, const std::string& to) {
    std::string r = s;
    std::size_t at = 0;
    while ((at = r.find(from, at)) != std::string::npos) {
        r.replace(at, from.size(), to);
        at += to.size();
    }
    return r;
}

std::string RandomText(std::mt19937& rng, std::size_t n, const std::string& alphabet) {
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
}

// ---- Trimming ---------------------------------------------------------------------------------

TEST(Trim, Cases) {
    struct Case {
        std::string s, chars, trimmed, end_trimmed;
    };
    const Case cases[] = {
        {"  a b \n", " \n", "a b", "  a b"},
        {"xxx", "x", "", ""},
        {"abc", "", "abc", "abc"},
        {"", " ", "", ""},
        {"abc  ", " ", "abc", "abc"},
        {"   ", " ", "", ""},
        {"xyaxbyx", "xy", "axb", "xyaxb"},
        // Bytes >= 128 and NUL are ordinary members of the set.
        {"\xff\x80 a\x80\xff", "\x80\xff", " a", "\xff\x80 a"},
        {"\0a\0"s, "\0"s, "a", "\0a"s},
        {"\x80"
         "a",
         "\x7f",
         "\x80"
         "a",
         "\x80"
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(StringUtils::trim(c.s, c.chars), c.trimmed);
        EXPECT_EQ(StringUtils::trimEnd(c.s, c.chars), c.end_trimmed);
    }
}

// ---- Splitting --------------------------------------------------------------------------------

TEST(Split, Cases) {
    struct Case {
        std::string s;
        char d;
        bool trim;
        Pieces want;
    };
    const Case cases[] = {
        {"a,,b", ',', false, {"a", "", "b"}},
        {"", ',', false, {""}},
        {"", ',', true, {""}},
        {"a,", ',', false, {"a", ""}},
        {",", ',', true, {"", ""}},
        {" a , b ", ',', true, {"a", "b"}},
        {" a , b ", ',', false, {" a ", " b "}},
        {"\t\r\n a \n", ',', true, {"a"}},
        {"a\xff"
         "b\xff",
         '\xff',
         false,
         {"a", "b", ""}},
        {"a\0b"s, '\0', false, {"a", "b"}},
        // A whitespace delimiter splits first; trimming applies to the pieces.
        {" a  b ", ' ', true, {"", "a", "", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        Pieces out = {"old"};
        StringUtils::split(&out, c.s, c.d, c.trim);
        EXPECT_EQ(out, c.want);
    }
}

TEST(Split, RandomTextAgainstPlainSplit) {
    std::mt19937 rng(1);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t n = rng() % 400;
        // Dense and sparse delimiters, whitespace and bytes >= 128.
        const std::string alphabet = round % 2 ? ",a \t\r\n\xe9" : "abcdefgh \n,\x80";
        const std::string s = RandomText(rng, n, alphabet);
        for (bool trim : {false, true}) {
            Pieces out;
            StringUtils::split(&out, s, ',', trim);
            ASSERT_EQ(out, PlainSplit(s, ',', trim)) << s;
        }
    }
}

TEST(Split, OutputHoldsTheInput) {
    // Long enough to live on the heap: reading it after it is freed is caught by ASan.
    const std::string text = " alpha , beta ," + std::string(100, 'g');
    Pieces v = {text, "x"};
    StringUtils::split(&v, v[0], ',', true);
    EXPECT_EQ(v, PlainSplit(text, ',', true));
}

// ---- Joining ----------------------------------------------------------------------------------

TEST(Join, Cases) {
    std::string out = "keep";
    StringUtils::join(&out, {}, ',');
    EXPECT_EQ(out, "keep");  // an empty list leaves the output as it was
    StringUtils::join(&out, {"x"}, ',');
    EXPECT_EQ(out, "x");
    StringUtils::join(&out, {"a", "b", "c"}, ',');
    EXPECT_EQ(out, "a,b,c");
    StringUtils::join(&out, {"", ""}, '\xff');
    EXPECT_EQ(out, "\xff");
    StringUtils::join(&out, {"a", "b"}, '\0');
    EXPECT_EQ(out, "a\0b"s);
}

TEST(Join, PiecesOfEveryShortLength) {
    // Piece sizes 0 to 70 cover each of the copy's size classes.
    std::mt19937 rng(2);
    for (int round = 0; round < 300; ++round) {
        std::list<std::string> parts;
        std::string want;
        const std::size_t count = 1 + rng() % 20;
        for (std::size_t i = 0; i < count; ++i) {
            parts.push_back(RandomText(rng, rng() % 71, "abcdefghij"));
            want += (i ? ";" : "") + parts.back();
        }
        std::string out;
        StringUtils::join(&out, parts, ';');
        ASSERT_EQ(out, want);
    }
}

TEST(Join, OutputIsOneOfTheParts) {
    std::list<std::string> parts = {std::string(40, 'a'), "b", std::string(30, 'c')};
    const std::string want = std::string(40, 'a') + ",b," + std::string(30, 'c');
    StringUtils::join(&parts.front(), parts, ',');
    EXPECT_EQ(parts.front(), want);
    StringUtils::join(&parts.back(), parts, ',');
    EXPECT_EQ(parts.back(), want + ",b," + std::string(30, 'c'));
}

// ---- Key-value maps ---------------------------------------------------------------------------

TEST(SplitToKeyValueMap, Cases) {
    struct Case {
        std::string s;
        char pd, kd;
        Map want;
    };
    const Case cases[] = {
        {"host=a, port = 80,bad,x=y=z,host=b", ',', '=', {{"host", "b"}, {"port", "80"}}},
        {"=z", ',', '=', {{"", "z"}}},
        {"k=", ',', '=', {{"k", ""}}},
        {"", ',', '=', {}},
        {"a=1,b=2,a=3", ',', '=', {{"a", "3"}, {"b", "2"}}},  // a key seen before, not the last
        {"a=1,b=2,b=3", ',', '=', {{"a", "1"}, {"b", "3"}}},  // the last key again
        {"b=1,a=2", ',', '=', {{"a", "2"}, {"b", "1"}}},
        {"a=1,,=,b", ',', '=', {{"a", "1"}, {"", ""}}},
        // The piece is trimmed before it is split, so the outer spaces are not delimiters.
        {" a b ; c  d ", ';', ' ', {{"a", "b"}}},
        {"a=1", '=', '=', {}},
        {"k\xff"
         "v\n\xfe",
         '\n',
         '\xff',
         {{"k", "v"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        Map out = {{"stale", "entry"}};
        StringUtils::splitToKeyValueMap(c.s, c.pd, c.kd, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST(SplitToKeyValueMap, RandomTextAgainstPlainParse) {
    std::mt19937 rng(3);
    for (int round = 0; round < 2000; ++round) {
        const std::string s = RandomText(rng, rng() % 300, "abc=, \t\n");
        Map out;
        StringUtils::splitToKeyValueMap(s, ',', '=', out);
        ASSERT_EQ(out, PlainKeyValues(s, ',', '=')) << s;
    }
}

TEST(SplitToKeyValueMap, InputLivesInTheOutput) {
    Map m;
    m["k"] = "first=" + std::string(50, '1') + ", second = 2";
    StringUtils::splitToKeyValueMap(m["k"], ',', '=', m);
    EXPECT_EQ(m, (Map{{"first", std::string(50, '1')}, {"second", "2"}}));
}

// ---- Tests ------------------------------------------------------------------------------------

TEST(PrefixSuffixContains, Cases) {
    struct Case {
        std::string s, part;
        bool begins, ends, contains;
    };
    const Case cases[] = {
        {"abc", "bc", false, true, true},     {"bcbc", "bc", true, true, true},
        {"", "a", false, false, false},       {"abc", "", true, true, true},
        {"", "", true, true, true},           {"abc", "abcd", false, false, false},
        {"abcab", "ab", true, true, true},    {"xabcx", "abc", false, false, true},
        {"a\0b"s, "\0b"s, false, true, true}, {"\xff\x80", "\x80", false, true, true},
        {"aab", "ab", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s + " / " + c.part);
        EXPECT_EQ(StringUtils::beginsWith(c.s, c.part), c.begins);
        EXPECT_EQ(StringUtils::endsWith(c.s, c.part), c.ends);
        EXPECT_EQ(StringUtils::contains(c.s, c.part), c.contains);
    }
}

// Needles with a rare first byte are looked for with memchr first; a text full of that byte
// makes the scan give up and the search kernel take over from where it stopped.
TEST(PrefixSuffixContains, RareFirstByteAgainstFind) {
    std::mt19937 rng(13);
    for (const std::string part : {"${user}", "$", "<p>", "&amp;"}) {
        for (std::size_t n : {0u,  1u,  7u,  16u, 17u, 21u, 22u, 23u, 31u, 32u,  33u,
                              47u, 48u, 49u, 63u, 64u, 65u, 69u, 70u, 71u, 200u, 5000u}) {
            for (const char* fill : {"ab ", "$<&a", "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$x"}) {
                std::string s(n, ' ');
                for (char& c : s) c = fill[rng() % std::strlen(fill)];
                for (std::size_t at : {n, std::size_t{0}, n / 2, n - std::min(n, part.size())}) {
                    std::string t = s;
                    if (at < n) t.replace(at, std::min(part.size(), n - at), part);
                    SCOPED_TRACE(part + " / " + std::to_string(n) + " / " + fill + " / " +
                                 std::to_string(at));
                    EXPECT_EQ(StringUtils::contains(t, part), t.find(part) != t.npos);
                }
            }
        }
    }
}

// ---- Search kernels ---------------------------------------------------------------------------

// Each row of the search kernel table in turn; rows this CPU cannot run are skipped.
class SearchKernelTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        if (!textkit::internal::CpuSupports(kernel().required)) {
            GTEST_SKIP() << "CPU lacks " << kernel().name;
        }
    }
    static const textkit::internal::SearchKernel& kernel() {
        return textkit::internal::kSearchKernels[GetParam()];
    }

    // The kernel's first match and its batched matches on exact-size heap copies of `hay` and
    // `needle`, with the filter bytes at `rare` and `second` and the rare byte scanned alone
    // first or not, against the reference.
    static void ExpectSame(const std::string& hay, const std::string& needle, std::size_t rare,
                           std::size_t second, bool scan, std::size_t cap) {
        using namespace textkit::internal;
        using textkit::test::FindReference;
        const std::size_t n = hay.size(), m = needle.size();
        auto h = std::make_unique<char[]>(n);
        auto nd = std::make_unique<char[]>(m);
        std::copy(hay.begin(), hay.end(), h.get());
        std::copy(needle.begin(), needle.end(), nd.get());
        const SearchNeedle plan{nd.get(), m, rare, second, scan};
        ASSERT_EQ(kernel().find(h.get(), n, plan), FindReference(h.get(), n, nd.get(), m))
            << "'" << hay << "' / '" << needle << "' rare " << rare << " second " << second
            << " scan " << scan;

        std::vector<std::size_t> want;
        for (std::size_t at = 0;;) {
            const std::size_t hit = FindReference(h.get() + at, n - at, nd.get(), m);
            if (hit == kNotFound) break;
            want.push_back(at + hit);
            at += hit + m;
        }
        std::vector<std::size_t> got, batch(cap);
        for (std::size_t at = 0;;) {
            const std::size_t k = kernel().findAll(h.get() + at, n - at, plan, batch.data(), cap);
            ASSERT_LE(k, cap);
            for (std::size_t j = 0; j < k; ++j) got.push_back(at + batch[j]);
            if (k < cap) break;
            at += batch[cap - 1] + m;
        }
        ASSERT_EQ(got, want) << "'" << hay << "' / '" << needle << "' cap " << cap;
    }
};

// Random haystacks over small alphabets, so near matches are common; the needle random or cut
// from the haystack; the filter bytes where MakeSearchNeedle puts them and anywhere else.
TEST_P(SearchKernelTest, RandomAgainstReference) {
    using namespace textkit::internal;
    std::mt19937 rng(4);
    const std::string alphabets[] = {"ab", "ab\x80\xff", "etaoin ,.${}<>&"};
    for (int round = 0; round < 20000; ++round) {
        // Every 50th round has a needle long enough for the memmem path.
        const bool long_needle = round % 50 == 0;
        const std::size_t n = long_needle ? 300 + rng() % 2000 : rng() % 300;
        const std::size_t m = long_needle ? kLongNeedle + 1 + rng() % 300 : 1 + rng() % 40;
        const std::string& alphabet = alphabets[round % 3];
        std::string hay = RandomText(rng, n, alphabet);
        if (long_needle && rng() % 2) {
            // A periodic haystack: the needle, cut from it, occurs again and again.
            const std::string unit = RandomText(rng, 1 + rng() % 5, "ab");
            for (std::size_t i = 0; i < n; ++i) hay[i] = unit[i % unit.size()];
        }
        std::string needle = RandomText(rng, m, alphabet);
        if (n >= m && rng() % 2) needle = hay.substr(rng() % (n - m + 1), m);
        SearchNeedle plan = MakeSearchNeedle(needle.data(), m);
        if (m >= 2 && round % 2) {
            plan.rare = rng() % m;
            plan.second = (plan.rare + 1 + rng() % (m - 1)) % m;
        }
        ExpectSame(hay, needle, plan.rare, plan.second, round % 4 < 2, 1 + rng() % 8);
        if (HasFatalFailure()) return;
    }
}

// A needle planted at every offset of haystacks around the block sizes, among near misses that
// differ from it in one byte (the first, the last, or a filter byte).
TEST_P(SearchKernelTest, NeedleAtEveryOffset) {
    using namespace textkit::internal;
    std::mt19937 rng(5);
    const std::string needles[] = {"&",
                                   "${user}",
                                   "</p>",
                                   "needle",
                                   "ab",
                                   "{{name}}",
                                   "eeeeeeeeeeeeeeeeeeeeeeee",
                                   "the long and winding road"};
    for (const std::string& needle : needles) {
        const std::size_t m = needle.size();
        const SearchNeedle plan = MakeSearchNeedle(needle.data(), m);
        for (std::size_t n : {m, m + 1, std::size_t{31}, std::size_t{64}, std::size_t{65},
                              std::size_t{130}, std::size_t{200}}) {
            if (n < m) continue;
            for (std::size_t at = 0; at + m <= n; ++at) {
                std::string hay = RandomText(rng, n, "etaoin ");
                // Near misses first, then the needle, which may overwrite some of them.
                for (std::size_t miss = 0; miss + m <= n; miss += m + rng() % 7) {
                    std::string near = needle;
                    const std::size_t spoil[] = {0, m - 1, plan.rare, plan.second};
                    near[spoil[rng() % 4]] ^= 0x01;
                    hay.replace(miss, m, near);
                }
                hay.replace(at, m, needle);
                for (bool scan : {false, true}) {
                    ExpectSame(hay, needle, plan.rare, plan.second, scan, 1 + at % 3);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

std::string SearchKernelName(const ::testing::TestParamInfo<std::size_t>& info) {
    return textkit::internal::kSearchKernels[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(
    AllKernels, SearchKernelTest,
    ::testing::Range<std::size_t>(0, std::size(textkit::internal::kSearchKernels)),
    SearchKernelName);

// The filter bytes are the needle's rarest in typical text, two different bytes where there are.
TEST(SearchNeedle, FilterBytesAreTheRarest) {
    using textkit::internal::MakeSearchNeedle;
    struct Case {
        std::string needle;
        char rare, second;
    };
    const Case cases[] = {
        {"${user}", '$', '{'}, {"</p>", '<', '>'}, {"needle", 'l', 'd'},
        {"the Zoo", 'Z', 'h'}, {"a&b", '&', 'b'},  {"\xd0\xbf\xd1\x80", '\xbf', '\x80'},
        {"aaaa", 'a', 'a'},    {"x", 'x', 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        const auto plan = MakeSearchNeedle(c.needle.data(), c.needle.size());
        EXPECT_EQ(c.needle[plan.rare], c.rare);
        EXPECT_EQ(c.needle[plan.second], c.second);
        if (c.needle.size() >= 2) {
            EXPECT_NE(plan.rare, plan.second);
        }
    }
}

// ---- Replacement ------------------------------------------------------------------------------

TEST(ReplaceByte, Cases) {
    EXPECT_EQ(StringUtils::replace("a.b.c", '.', '/'), "a/b/c");
    EXPECT_EQ(StringUtils::replace("", '.', '/'), "");
    EXPECT_EQ(StringUtils::replace("\xff\x80\xff", '\xff', '\0'), "\0\x80\0"s);
    // Long enough for the vector loop and its tail.
    std::string s(1000, 'x'), want(1000, 'y');
    s[999] = want[999] = 'z';
    EXPECT_EQ(StringUtils::replace(s, 'x', 'y'), want);
}

TEST(ReplaceSubstring, Cases) {
    struct Case {
        std::string s, from, to, want;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
        {"abcabc", "bc", "", "aa"},
        {"a.b.c", ".", "/", "a/b/c"},
        {"aaaa", "aa", "b", "bb"},  // matches do not overlap
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},  // an empty pattern changes nothing
        {"ab", "abc", "x", "ab"},
        {"", "a", "b", ""},
        {"abab", "ab", "abab", "abababab"},
        {"x\0y\0"s, "\0"s, "--", "x--y--"},
        {"\xff\xfe\xff", "\xfe", "\x80\x81", "\xff\x80\x81\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s + " / " + c.from + " / " + c.to);
        EXPECT_EQ(StringUtils::replace(c.s, c.from, c.to), c.want);
    }
}

TEST(ReplaceSubstring, RandomTextAgainstPlainReplace) {
    // Up to 3000 bytes with matches every few bytes: more matches than the growing path
    // keeps, so that it searches again after the last one kept; every tenth text is long
    // enough to keep several batches of matches.
    std::mt19937 rng(5);
    for (int round = 0; round < 1500; ++round) {
        const std::size_t n = round % 10 == 0 ? 20000 + rng() % 20000 : rng() % 3000;
        const std::string s = RandomText(rng, n, "abc");
        const std::string from = RandomText(rng, 1 + rng() % 4, "abc");
        const std::string to = RandomText(rng, rng() % 7, "abcd");
        ASSERT_EQ(StringUtils::replace(s, from, to), PlainReplace(s, from, to))
            << s << " / " << from << " / " << to;
    }
}

TEST(Reverse, Bytes) {
    EXPECT_EQ(StringUtils::reverse("abc"), "cba");
    EXPECT_EQ(StringUtils::reverse("\xc3\xa9"), "\xa9\xc3");  // UTF-8 is reversed byte by byte
    EXPECT_EQ(StringUtils::reverse(""), "");
}

}  // namespace
