// Text operations at 1 KiB and 1 MiB, with the memcpy baseline and the same work done by Abseil
// and Boost where they are installed. Throughput counts the bytes of the input text.
#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BenchCommon.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/SearchKernels.h"

#if defined(TEXTKIT_HAVE_ABSL)
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <absl/strings/strip.h>
#endif
#if defined(TEXTKIT_HAVE_BOOST)
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#endif

namespace {

using textkit::bench::kKiB;
using textkit::bench::kMiB;

// Measures splitting, joining, trimming, prefix and substring tests, and replacement on generated
// text, next to the standard library, Abseil and Boost doing comparable work. Text makers with
// fixed seeds build the input before the timed loop, so rows that share a maker and a size read
// the same bytes; Count then reports throughput. Rows with two arguments take the size first and
// an index into a table of needles or cases second. Search kernels register themselves through a
// static initializer and the other rows through the macros at the end, all before main runs.
std::string Letters(std::mt19937& rng, std::size_t n) {
    std::string s(n, 'a');
    for (char& c : s) c = static_cast<char>('a' + rng() % 26);
    return s;
}

// Comma-separated fields of 1 to 16 letters, some with spaces around them: " ab,cdef , g,...".
std::string Fields(std::size_t n) {
    // A generator local to the call restarts the sequence each time, so repeated calls with one
    // size return equal texts.
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < n) {
        // A space before and a space after the field are drawn independently, one time in four
        // each, which gives the trimming rows something to remove.
        if (rng() % 4 == 0) s += ' ';
        s += Letters(rng, 1 + rng() % 16);
        if (rng() % 4 == 0) s += ' ';
        s += ',';
    }
    // The loop overshoots, so the text is cut to exactly n bytes; the last field may be shortened
    // or end in its comma.
    s.resize(n);
    return s;
}

// "key=value" pairs separated by commas, keys of 6 to 12 letters, values of 1 to 10.
std::string KeyValues(std::size_t n) {
    std::mt19937 rng(8);
    std::string s;
    while (s.size() < n) {
        // The remainder is 0 to 6, so keys have 6 to 12 letters. With values of 5.5 letters on
        // average a pair takes about 16.5 bytes, or some 62 pairs in 1 KiB.
        s += Letters(rng, 6 + rng() % 7);
        s += '=';
        s += Letters(rng, 1 + rng() % 10);
        s += ',';
    }
    s.resize(n);
    // The cut may leave a comma or '=' at the end; a letter there means the text never ends in a
    // separator. A cut inside a key still leaves a last piece without '='. Needs n above zero, as
    // back() on an empty string is undefined.
    s.back() = 'x';
    return s;
}

// Words of letters separated by spaces, "needle" once in about every 1000 bytes.
std::string RareMatches(std::size_t n) {
    std::mt19937 rng(9);
    std::string s;
    while (s.size() < n) {
        // A random word with its space averages 5.5 bytes, so 149 of them and one "needle " come
        // to about 827 bytes per match.
        s += rng() % 150 == 0 ? "needle" : Letters(rng, 1 + rng() % 8);
        s += ' ';
    }
    s.resize(n);
    return s;
}

// Short words separated by ", ": a match every few bytes.
std::string DenseMatches(std::size_t n) {
    std::mt19937 rng(10);
    std::string s;
    while (s.size() < n) {
        // Words average 3 letters and the separator adds 2, so a match comes about every 5 bytes.
        s += Letters(rng, 1 + rng() % 5);
        s += ", ";
    }
    // The cut can fall between the comma and its space, in which case the final comma is no match
    // for ", ".
    s.resize(n);
    return s;
}

// English-like prose: sentences of common words with capitals, commas, full stops and a line
// break now and then; `mark` stands in it about every 4 KiB, as placeholders stand in a
// template or paragraph ends in markup.
std::string Prose(std::size_t n, const char* mark) {
    static const char* const kWords[] = {
        "the",     "of",      "and",   "to",     "in",     "is",      "was",   "that",    "for",
        "it",      "with",    "as",    "his",    "on",     "be",      "at",    "by",      "had",
        "not",     "are",     "but",   "from",   "or",     "have",    "an",    "they",    "which",
        "one",     "you",     "were",  "her",    "all",    "she",     "there", "would",   "their",
        "we",      "him",     "been",  "has",    "when",   "who",     "will",  "more",    "no",
        "if",      "out",     "so",    "said",   "what",   "up",      "its",   "about",   "into",
        "than",    "them",    "can",   "only",   "other",  "new",     "some",  "could",   "time",
        "these",   "two",     "may",   "then",   "do",     "first",   "any",   "my",      "now",
        "such",    "like",    "our",   "over",   "man",    "me",      "even",  "most",    "made",
        "after",   "also",    "did",   "many",   "before", "must",    "years", "where",   "much",
        "your",    "way",     "well",  "down",   "should", "because", "each",  "just",    "those",
        "people",  "how",     "too",   "little", "state",  "good",    "very",  "make",    "world",
        "still",   "own",     "see",   "men",    "work",   "long",    "get",   "here",    "between",
        "both",    "life",    "being", "under",  "never",  "day",     "same",  "another", "know",
        "while",   "last",    "might", "us",     "great",  "old",     "year",  "off",     "come",
        "since",   "against", "go",    "came",   "right",  "used",    "take",  "three",   "house",
        "morning", "letter"};
    std::mt19937 rng(12);
    std::string s;
    // The first mark comes after 2048 to 6143 bytes, so a text of 1 KiB contains none, and
    // searches for the mark at that size scan without a hit.
    std::size_t next_mark = 2048 + rng() % 4096;
    while (s.size() < n) {
        // A sentence has 5 to 20 words.
        const std::size_t words = 5 + rng() % 16;
        for (std::size_t w = 0; w < words; ++w) {
            std::string word = kWords[rng() % std::size(kWords)];
            // Capitalises by ASCII arithmetic, which requires that the entries of kWords start
            // with a lower-case letter.
            if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            s += word;
            // Checked after a whole word, so a mark stands between words and never inside one. The
            // separator chosen below then follows the mark.
            if (s.size() >= next_mark) {
                s += ' ';
                s += mark;
                // Counted from the end of this mark: the next is due 3072 to 5119 bytes later,
                // about 4 KiB on average.
                next_mark = s.size() + 3072 + rng() % 2048;
            }
            // The last word of a sentence gets a full stop, followed by a line break one time in
            // six; other words get a comma one time in nine, otherwise a plain space.
            s += w + 1 == words ? (rng() % 6 == 0 ? ".\n" : ". ") : (rng() % 9 == 0 ? ", " : " ");
        }
    }
    s.resize(n);
    return s;
}

// Letters with whitespace at both ends.
std::string Padded(std::size_t n) {
    std::mt19937 rng(11);
    // The padding is 4 bytes on each side, so n - 8 letters make the total exactly n. A size below
    // 8 would wrap around to a huge unsigned count.
    return "  \t " + Letters(rng, n - 8) + " \r\n ";
}

// Callers pass the input's size, so rows whose outputs differ in length are still rated by the
// same measure.
void Count(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// A text maker, a needle and its replacement.
struct ReplaceCase {
    // A plain function pointer, so that a table can hold the makers by name as well as lambdas
    // without captures that fix the mark for Prose.
    std::string (*text)(std::size_t);
    const char* from;
    const char* to;
};

// ---- split ------------------------------------------------------------------------------------

template <bool kTrim>
void BM_split(benchmark::State& state) {
    const std::string s = Fields(Size(state));
    for (auto _ : state) {
        // A new vector per iteration means the call starts from an empty one, and growing and
        // freeing it are timed.
        std::vector<std::string> v;
        StringUtils::split(&v, s, ',', kTrim);
        benchmark::DoNotOptimize(v.data());
    }
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrSplit(benchmark::State& state) {
    const std::string s = Fields(Size(state));
    for (auto _ : state) {
        // The splitter is lazy; converting it to a vector of strings does the work and copies the
        // pieces. Spaces are kept, as in the split without trimming.
        std::vector<std::string> v = absl::StrSplit(s, ',');
        benchmark::DoNotOptimize(v.data());
    }
    Count(state, s.size());
}

void BM_absl_StrSplit_StripAsciiWhitespace(benchmark::State& state) {
    // The label is printed beside the row and names the textkit operation it is to be compared
    // with.
    state.SetLabel("split");
    const std::string s = Fields(Size(state));
    for (auto _ : state) {
        std::vector<std::string> v = absl::StrSplit(s, ',');
        // Strips each string in place after the split, so the untrimmed copy is made first and the
        // strip is a second pass.
        for (std::string& piece : v) absl::StripAsciiWhitespace(&piece);
        benchmark::DoNotOptimize(v.data());
    }
    Count(state, s.size());
}
#endif

#if defined(TEXTKIT_HAVE_BOOST)
void BM_boost_split(benchmark::State& state) {
    const std::string s = Fields(Size(state));
    for (auto _ : state) {
        std::vector<std::string> v;
        // The predicate tests membership in a set of one character. By default adjacent separators
        // are not merged, so empty fields are kept.
        boost::algorithm::split(v, s, boost::algorithm::is_any_of(","));
        benchmark::DoNotOptimize(v.data());
    }
    Count(state, s.size());
}

void BM_boost_split_trim(benchmark::State& state) {
    state.SetLabel("split");
    const std::string s = Fields(Size(state));
    for (auto _ : state) {
        std::vector<std::string> v;
        boost::algorithm::split(v, s, boost::algorithm::is_any_of(","));
        // Boost decides what whitespace is through a std::locale, unlike the ASCII-only Abseil
        // call.
        for (std::string& piece : v) boost::algorithm::trim(piece);
        benchmark::DoNotOptimize(v.data());
    }
    Count(state, s.size());
}
#endif

// ---- join -------------------------------------------------------------------------------------

std::list<std::string> JoinParts(std::size_t n) {
    // Splits without trimming, so the parts keep their spaces and the joined text stays close to
    // the size the row reports.
    std::vector<std::string> v;
    StringUtils::split(&v, Fields(n), ',', false);
    // Vector iterators do not convert to std::string, so the braces select the list's range
    // constructor and not a list of two strings.
    return {v.begin(), v.end()};
}

// The parts sit in a linked list, so the join walks separate nodes and cannot index them.
// Throughput counts the text the parts were split from, commas included.
void BM_join(benchmark::State& state) {
    const std::list<std::string> parts = JoinParts(Size(state));
    for (auto _ : state) {
        std::string out;
        StringUtils::join(&out, parts, ',');
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, Size(state));
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrJoin(benchmark::State& state) {
    const std::list<std::string> parts = JoinParts(Size(state));
    for (auto _ : state) {
        // Takes the same list as BM_join, so both pay for walking its nodes.
        std::string out = absl::StrJoin(parts, ",");
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, Size(state));
}
#endif
#if defined(TEXTKIT_HAVE_BOOST)
// GCC 12 reports a false -Wrestrict inside Boost's join at -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void BM_boost_join(benchmark::State& state) {
    const std::list<std::string> parts = JoinParts(Size(state));
    for (auto _ : state) {
        std::string out = boost::algorithm::join(parts, ",");
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, Size(state));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// ---- splitToKeyValueMap -----------------------------------------------------------------------

void BM_splitToKeyValueMap(benchmark::State& state) {
    const std::string s = KeyValues(Size(state));
    for (auto _ : state) {
        // The map is built and torn down in each iteration, so node allocation, key comparisons
        // and freeing are part of the time.
        std::map<std::string, std::string> m;
        StringUtils::splitToKeyValueMap(s, ',', '=', m);
        benchmark::DoNotOptimize(&m);
    }
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrSplit_pairs_map(benchmark::State& state) {
    state.SetLabel("splitToKeyValueMap");
    const std::string s = KeyValues(Size(state));
    for (auto _ : state) {
        std::map<std::string, std::string> m;
        // The pieces are views into s; nothing is copied until the pair of strings is made.
        for (absl::string_view piece : absl::StrSplit(s, ',')) {
            // Conversion to a pair takes the first two fields and leaves the second empty when
            // there is no '=', which is what a key cut off at the end of the text produces.
            std::pair<std::string, std::string> kv = absl::StrSplit(piece, '=');
            // On a duplicate key the later value replaces the earlier one.
            m.insert_or_assign(std::move(kv.first), std::move(kv.second));
        }
        benchmark::DoNotOptimize(&m);
    }
    Count(state, s.size());
}
#endif

// ---- trim -------------------------------------------------------------------------------------

void BM_trim(benchmark::State& state) {
    const std::string s = Padded(Size(state));
    // The four characters given cover all the padding that Padded adds, so n - 8 letters remain.
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::trim(s, " \t\r\n"));
    Count(state, s.size());
}

void BM_trimEnd(benchmark::State& state) {
    const std::string s = Padded(Size(state));
    // The leading padding stays, so 4 bytes fewer than the input remain.
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::trimEnd(s, " \t\r\n"));
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StripAsciiWhitespace(benchmark::State& state) {
    state.SetLabel("trim");
    const std::string s = Padded(Size(state));
    // Abseil returns a view here; the explicit string adds the copy that a caller wanting an owned
    // result would pay for.
    for (auto _ : state) benchmark::DoNotOptimize(std::string(absl::StripAsciiWhitespace(s)));
    Count(state, s.size());
}
void BM_absl_StripTrailingAsciiWhitespace(benchmark::State& state) {
    state.SetLabel("trimEnd");
    const std::string s = Padded(Size(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::string(absl::StripTrailingAsciiWhitespace(s)));
    }
    Count(state, s.size());
}
#endif
#if defined(TEXTKIT_HAVE_BOOST)
void BM_boost_trim_copy(benchmark::State& state) {
    state.SetLabel("trim");
    const std::string s = Padded(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(boost::algorithm::trim_copy(s));
    Count(state, s.size());
}
#endif

// ---- beginsWith, endsWith, contains -----------------------------------------------------------

void BM_beginsWith(benchmark::State& state) {
    // The prefix is a separate copy of the whole text, so the answer is true only after all n
    // bytes have been compared, and the two sides lie in different buffers.
    const std::string s = RareMatches(Size(state)), prefix = s;
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::beginsWith(s, prefix));
    Count(state, s.size());
}

void BM_endsWith(benchmark::State& state) {
    // As for the prefix, the suffix equals the whole text and forces a full comparison.
    const std::string s = RareMatches(Size(state)), suffix = s;
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::endsWith(s, suffix));
    Count(state, s.size());
}

// The needle is absent, so the whole text is searched.
void BM_contains(benchmark::State& state) {
    const std::string s = RareMatches(Size(state));
    // Each "needle" in the text agrees with the needle for 6 bytes and fails at the seventh, so
    // near matches are tested too.
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::contains(s, "needles"));
    Count(state, s.size());
}

void BM_string_view_find(benchmark::State& state) {
    state.SetLabel("contains");
    const std::string s = RareMatches(Size(state));
    const std::string_view text = s;
    // The standard library's search on the same text and needle as BM_contains.
    for (auto _ : state) benchmark::DoNotOptimize(text.find("needles") != text.npos);
    Count(state, s.size());
}

// Needles that are absent from prose, the first starting with a rare byte as templates and
// markup do, the second with a common letter (its other bytes rare), the third all common.
const char* const kAbsentNeedles[] = {"${users}", "e{{x}}", "theirs were"};

void BM_contains_prose(benchmark::State& state) {
    // The second argument must be a valid index into kAbsentNeedles. Where the text holds the mark
    // "${user}", the needle "${users}" agrees for 6 bytes before it differs.
    const std::string s = Prose(Size(state), "${user}"), part = kAbsentNeedles[state.range(1)];
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::contains(s, part));
    Count(state, s.size());
}

void BM_string_view_find_prose(benchmark::State& state) {
    state.SetLabel("contains_prose");
    const std::string s = Prose(Size(state), "${user}"), part = kAbsentNeedles[state.range(1)];
    const std::string_view text = s;
    for (auto _ : state) benchmark::DoNotOptimize(text.find(part) != text.npos);
    Count(state, s.size());
}

// A short text and a prefix of 8 bytes, as a caller testing keys or lines has them.
void BM_beginsWith_short(benchmark::State& state) {
    // The prefix is taken from the text itself, so the test succeeds and compares all 8 bytes.
    const std::string s = Prose(Size(state), "${user}"), prefix = s.substr(0, 8);
    for (auto _ : state) {
        // Makes the compiler assume that the text may have changed, so it cannot compute the
        // answer once and move it out of the loop.
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(StringUtils::beginsWith(s, prefix));
    }
    Count(state, s.size());
}

void BM_string_view_starts_with(benchmark::State& state) {
    state.SetLabel("beginsWith_short");
    const std::string s = Prose(Size(state), "${user}"), prefix = s.substr(0, 8);
    const std::string_view text = s;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(text.starts_with(prefix));
    }
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrContains(benchmark::State& state) {
    const std::string s = RareMatches(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(absl::StrContains(s, "needles"));
    Count(state, s.size());
}

void BM_absl_StrContains_prose(benchmark::State& state) {
    state.SetLabel("contains_prose");
    // Prose is seeded afresh on every call, so this is the text that BM_contains_prose searches.
    const std::string s = Prose(Size(state), "${user}"), part = kAbsentNeedles[state.range(1)];
    for (auto _ : state) benchmark::DoNotOptimize(absl::StrContains(s, part));
    Count(state, s.size());
}
#endif

// The search kernels one by one, on the same texts and needles as BM_contains_prose.
void BM_find_kernel(benchmark::State& state, const textkit::internal::SearchKernel* kernel) {
    const std::string s = Prose(Size(state), "${user}"), part = kAbsentNeedles[state.range(1)];
    for (auto _ : state) {
        // Preparing the needle inside the loop charges its cost to each search, which weighs most
        // on the short texts.
        const auto needle = textkit::internal::MakeSearchNeedle(part.data(), part.size());
        benchmark::DoNotOptimize(kernel->find(s.data(), s.size(), needle));
    }
    Count(state, s.size());
}

// All matches, batch after batch, as replacement asks for them: case 0 a template needle in
// prose, 1 the rare "needle" among words, 2 dense ", ".
void BM_findAll_kernel(benchmark::State& state, const textkit::internal::SearchKernel* kernel) {
    // Only the maker and the needle are used here, so the replacements are left empty.
    static const ReplaceCase kCases[] = {
        {[](std::size_t n) { return Prose(n, "${user}"); }, "${user}", ""},
        {RareMatches, "needle", ""},
        {DenseMatches, ", ", ""},
    };
    const ReplaceCase& c = kCases[state.range(1)];
    const std::string s = c.text(Size(state)), part = c.from;
    // Holds one batch of match offsets; the capacity 512 must agree with the limit passed to
    // findAll and with the loop's test.
    std::size_t hits[512];
    for (auto _ : state) {
        const auto needle = textkit::internal::MakeSearchNeedle(part.data(), part.size());
        std::size_t total = 0;
        // Starting k at 512 lets the first batch run; a full batch means there may be more, a
        // shorter one ends the loop. The increment runs before the test, so the last partial batch
        // is counted as well. Dense text of 1 MiB has about 210,000 matches and needs some 410
        // batches.
        for (std::size_t at = 0, k = 512; k == 512; total += k) {
            k = kernel->findAll(s.data() + at, s.size() - at, needle, hits, 512);
            // Offsets are relative to the start of the batch, so the next one begins just past the
            // last match. With at = 0, a last hit at 1000 and a needle of 2 bytes, it begins at
            // 1002.
            if (k > 0) at += hits[k - 1] + part.size();
        }
        benchmark::DoNotOptimize(total);
    }
    Count(state, s.size());
}

// Declared ahead of its definition because the initializer below passes it to Apply.
void AbsentNeedleArgs(benchmark::internal::Benchmark* b);

// Registers BM_find_kernel for every row this CPU can run.
const bool kKernelRowsRegistered = [] {
    // Runs during static initialization, before main, as the set of rows depends on the CPU and
    // cannot be listed with macros. The address of each kernel is stored, so the table must
    // outlive the run.
    textkit::internal::ForEachSupportedKernel(
        textkit::internal::kSearchKernels, [](const textkit::internal::SearchKernel& k) {
            benchmark::RegisterBenchmark((std::string("BM_find_kernel/") + k.name).c_str(),
                                         BM_find_kernel, &k)
                ->Apply(AbsentNeedleArgs);
            // Shares the argument list of the find rows, though here the second argument picks one
            // of the three cases in BM_findAll_kernel.
            benchmark::RegisterBenchmark((std::string("BM_findAll_kernel/") + k.name).c_str(),
                                         BM_findAll_kernel, &k)
                ->Apply(AbsentNeedleArgs);
        });
    // The value carries no information; it only gives the variable an initializer to run.
    return true;
}();

void AbsentNeedleArgs(benchmark::internal::Benchmark* b) {
    // The braces need a single element type, so 64 is spelled as a std::int64_t to match the other
    // two constants.
    for (std::int64_t size : {std::int64_t{64}, kKiB, kMiB}) {
        // Three sizes by three indices give 9 runs. The bound 3 must match both kAbsentNeedles and
        // the cases of BM_findAll_kernel.
        for (std::int64_t c = 0; c < 3; ++c) b->Args({size, c});
    }
}

// ---- replace ----------------------------------------------------------------------------------

void BM_replace_byte(benchmark::State& state) {
    const std::string s = DenseMatches(Size(state));
    // One byte replaces another, so the length stays the same, unlike in the string replacements
    // below.
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::replace(s, ',', ';'));
    Count(state, s.size());
}

// Rare and dense matches, each with a shorter and a longer replacement.
const ReplaceCase kReplaceCases[] = {
    {RareMatches, "needle", "pin"},
    {RareMatches, "needle", "haystack"},
    {DenseMatches, ", ", ";"},
    {DenseMatches, ", ", " | "},
};

void BM_replace(benchmark::State& state) {
    const ReplaceCase& c = kReplaceCases[state.range(1)];
    // The needle and replacement become strings before the loop, so their construction is not
    // timed. In the dense cases each match changes the length by one byte: ", " to ";" shrinks the
    // text and ", " to " | " lengthens it.
    const std::string s = c.text(Size(state)), from = c.from, to = c.to;
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::replace(s, from, to));
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrReplaceAll(benchmark::State& state) {
    const ReplaceCase& c = kReplaceCases[state.range(1)];
    const std::string s = c.text(Size(state));
    // The list of pairs is formed anew in each iteration and is therefore part of the measured
    // call.
    for (auto _ : state) benchmark::DoNotOptimize(absl::StrReplaceAll(s, {{c.from, c.to}}));
    Count(state, s.size());
}
#endif
#if defined(TEXTKIT_HAVE_BOOST)
void BM_boost_replace_all_copy(benchmark::State& state) {
    const ReplaceCase& c = kReplaceCases[state.range(1)];
    const std::string s = c.text(Size(state)), from = c.from, to = c.to;
    for (auto _ : state) {
        // Returns a new string and leaves s unchanged, so each iteration sees the original
        // matches.
        benchmark::DoNotOptimize(boost::algorithm::replace_all_copy(s, from, to));
    }
    Count(state, s.size());
}
#endif

// Template and markup needles in prose, one about every 4 KiB, each with the replacement a
// caller would give it.
const ReplaceCase kTemplateCases[] = {
    {[](std::size_t n) { return Prose(n, "${user}"); }, "${user}", "someone@example.org"},
    {[](std::size_t n) { return Prose(n, "{{name}}"); }, "{{name}}", "a reader"},
    {[](std::size_t n) { return Prose(n, "fish & chips"); }, "&", "&amp;"},
    {[](std::size_t n) { return Prose(n, "</p>"); }, "</p>", "</p>\n"},
};

void BM_replace_template(benchmark::State& state) {
    // At 1 KiB the text has no mark and the row shows the cost of finding nothing to replace; at 1
    // MiB there are roughly 250 replacements.
    const ReplaceCase& c = kTemplateCases[state.range(1)];
    const std::string s = c.text(Size(state)), from = c.from, to = c.to;
    // Shows the needle beside the row, since the name alone carries only the case number.
    state.SetLabel(from);
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::replace(s, from, to));
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_StrReplaceAll_template(benchmark::State& state) {
    const ReplaceCase& c = kTemplateCases[state.range(1)];
    const std::string s = c.text(Size(state));
    state.SetLabel(c.from);
    for (auto _ : state) benchmark::DoNotOptimize(absl::StrReplaceAll(s, {{c.from, c.to}}));
    Count(state, s.size());
}
#endif

// Case 0 and 1: rare matches (shorter, longer replacement); 2 and 3: dense matches.
void ReplaceArgs(benchmark::internal::Benchmark* b) {
    for (std::int64_t size : {kKiB, kMiB}) {
        // The bound 4 must match the lengths of both kReplaceCases and kTemplateCases, which are
        // indexed by this argument without a check.
        for (std::int64_t c = 0; c < 4; ++c) b->Args({size, c});
    }
}

}  // namespace

// Starts without an arrow because the uses below write it; the expansion chains two Arg calls,
// giving one run per size.
#define TEXTKIT_SIZES Arg(kKiB)->Arg(kMiB)

BENCHMARK(textkit::bench::BM_memcpy)->TEXTKIT_SIZES;
// The two instantiations are separate rows that differ only in whether the fields are trimmed.
BENCHMARK(BM_split<false>)->TEXTKIT_SIZES;
BENCHMARK(BM_split<true>)->TEXTKIT_SIZES;
BENCHMARK(BM_join)->TEXTKIT_SIZES;
BENCHMARK(BM_splitToKeyValueMap)->TEXTKIT_SIZES;
BENCHMARK(BM_trim)->TEXTKIT_SIZES;
BENCHMARK(BM_trimEnd)->TEXTKIT_SIZES;
BENCHMARK(BM_beginsWith)->TEXTKIT_SIZES;
BENCHMARK(BM_endsWith)->TEXTKIT_SIZES;
BENCHMARK(BM_contains)->TEXTKIT_SIZES;
BENCHMARK(BM_string_view_find)->TEXTKIT_SIZES;
BENCHMARK(BM_contains_prose)->Apply(AbsentNeedleArgs);
BENCHMARK(BM_string_view_find_prose)->Apply(AbsentNeedleArgs);
// Runs at 64 bytes only, where the overhead of the call outweighs the comparison of 8 bytes.
BENCHMARK(BM_beginsWith_short)->Arg(64);
BENCHMARK(BM_string_view_starts_with)->Arg(64);
BENCHMARK(BM_replace_byte)->TEXTKIT_SIZES;
BENCHMARK(BM_replace)->Apply(ReplaceArgs);
BENCHMARK(BM_replace_template)->Apply(ReplaceArgs);
#if defined(TEXTKIT_HAVE_ABSL)
// Guarded by the same condition as the definitions, so a build without Abseil names none of these
// functions.
BENCHMARK(BM_absl_StrSplit)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StrSplit_StripAsciiWhitespace)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StrJoin)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StrSplit_pairs_map)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StripAsciiWhitespace)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StripTrailingAsciiWhitespace)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StrContains)->TEXTKIT_SIZES;
BENCHMARK(BM_absl_StrReplaceAll)->Apply(ReplaceArgs);
BENCHMARK(BM_absl_StrContains_prose)->Apply(AbsentNeedleArgs);
BENCHMARK(BM_absl_StrReplaceAll_template)->Apply(ReplaceArgs);
#endif
#if defined(TEXTKIT_HAVE_BOOST)
BENCHMARK(BM_boost_split)->TEXTKIT_SIZES;
BENCHMARK(BM_boost_split_trim)->TEXTKIT_SIZES;
BENCHMARK(BM_boost_join)->TEXTKIT_SIZES;
BENCHMARK(BM_boost_trim_copy)->TEXTKIT_SIZES;
BENCHMARK(BM_boost_replace_all_copy)->Apply(ReplaceArgs);
#endif

// Supplies main, which parses the flags, rejects unknown arguments and runs the rows registered by
// then.
BENCHMARK_MAIN();
