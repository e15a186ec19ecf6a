// Fuzz target for the text operations: trim, trimEnd, split, splitToKeyValueMap, join, the
// prefix/suffix/substring tests, both replace overloads and reverse, each against a plain
// reference written step by step from its contract, plus the identities that tie them together
// (join of split is the input; outputs may alias inputs). Every substring-search kernel this
// CPU supports is held against a position-by-position search.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/SearchKernels.h"

namespace {

// RefSplit trims pieces with exactly these four bytes, so a vertical tab, form feed or NUL at the
// edge of a piece stays.
const std::string kWhitespace = " \t\r\n";

bool In(char c, const std::string& set) {
    for (char x : set) {
        if (x == c) return true;
    }
    return false;
}

std::string RefTrim(const std::string& s, const std::string& chars) {
    if (s.empty() || chars.empty()) return s;
    std::size_t first = 0;
    while (first < s.size() && In(s[first], chars)) ++first;
    // Text made only of trimmed bytes leaves here, so the backward loop below needs no bounds
    // test: it stops at s[first] at the latest. For "  ab " with a space, first is 2 and last is
    // 3, giving "ab".
    if (first == s.size()) return "";
    std::size_t last = s.size() - 1;
    while (In(s[last], chars)) --last;
    return s.substr(first, last - first + 1);
}

std::string RefTrimEnd(const std::string& s, const std::string& chars) {
    if (s.empty() || chars.empty()) return s;
    // One past the last byte kept, so text that is trimmed away entirely ends at 0 and gives an
    // empty string.
    std::size_t end = s.size();
    while (end > 0 && In(s[end - 1], chars)) --end;
    return s.substr(0, end);
}

// N delimiters give N + 1 pieces, empty ones included: "a,,b" gives "a", "" and "b", and empty
// text gives one empty piece. The result is therefore never empty, which the join checks rely on.
std::vector<std::string> RefSplit(const std::string& s, char delimiter, bool trimParts) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : s) {
        if (c == delimiter) {
            out.push_back(trimParts ? RefTrim(piece, kWhitespace) : piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    out.push_back(trimParts ? RefTrim(piece, kWhitespace) : piece);
    return out;
}

std::map<std::string, std::string> RefKeyValues(const std::string& s, char pairDelimiter,
                                                char keyValueDelimiter) {
    std::map<std::string, std::string> out;
    for (const std::string& pair : RefSplit(s, pairDelimiter, true)) {
        const std::vector<std::string> kv = RefSplit(pair, keyValueDelimiter, true);
        // A pair counts only with exactly one key-value delimiter: "a" and "a=1=2" are dropped,
        // while "=" stores an empty key and value. A repeated key keeps its last value. The pair
        // is trimmed before it is split, so with a space as key-value delimiter "a " has one piece
        // and is dropped.
        if (kv.size() == 2) out[kv[0]] = kv[1];
    }
    return out;
}

std::string RefJoin(const std::list<std::string>& parts, char delimiter) {
    std::string out;
    bool first = true;
    for (const std::string& part : parts) {
        // A flag rather than a test for empty output, because a leading empty part still needs its
        // delimiter: "" and "a" join to ",a".
        if (!first) out += delimiter;
        out += part;
        first = false;
    }
    return out;
}

bool MatchesAt(const std::string& s, std::size_t pos, const std::string& part) {
    // The position is tested first so that the unsigned subtraction cannot wrap. An empty part
    // matches at every position up to and including the end.
    if (pos > s.size() || s.size() - pos < part.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (s[pos + i] != part[i]) return false;
    }
    return true;
}

std::size_t RefFind(const std::string& s, const std::string& part) {
    // The end position is included so that an empty part is found even in empty text.
    for (std::size_t pos = 0; pos <= s.size(); ++pos) {
        if (MatchesAt(s, pos, part)) return pos;
    }
    return std::string::npos;
}

bool RefContains(const std::string& s, const std::string& part) {
    return RefFind(s, part) != std::string::npos;
}

std::string RefReplaceChar(const std::string& s, char from, char to) {
    std::string out = s;
    for (char& c : out) {
        if (c == from) c = to;
    }
    return out;
}

// Left to right, without overlap; inserted text is not searched again. An empty `from`
// replaces nothing.
std::string RefReplace(const std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would match at every position without advancing, and the loop below would
    // never end.
    if (from.empty()) return s;
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (MatchesAt(s, pos, from)) {
            out += to;
            // Skipping the whole match prevents overlap: replacing "aa" with "b" in "aaa" gives
            // "ba".
            pos += from.size();
        } else {
            out += s[pos++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const char delimiter = in.character();
    const char keyValueDelimiter = in.character();
    const bool trimParts = in.flag();
    const std::string chars = in.shortString();
    const std::string from = in.shortString();
    const std::string to = in.shortString();
    const std::size_t filterPick = in.byte();
    const std::string s = in.rest();

    FUZZ_CHECK(StringUtils::trim(s, chars) == RefTrim(s, chars));
    FUZZ_CHECK(StringUtils::trimEnd(s, chars) == RefTrimEnd(s, chars));

    const std::vector<std::string> expected = RefSplit(s, delimiter, trimParts);
    // The old element must disappear, which shows that split replaces the output instead of
    // appending.
    std::vector<std::string> pieces = {"left over"};
    StringUtils::split(&pieces, s, delimiter, trimParts);
    FUZZ_CHECK(pieces == expected);
    // The output may hold the input.
    std::vector<std::string> aliased = {s, "other"};
    StringUtils::split(&aliased, aliased[0], delimiter, trimParts);
    FUZZ_CHECK(aliased == expected);

    // The stale entry plays the same part here: the reference map starts empty, so leftovers would
    // make the comparison fail.
    std::map<std::string, std::string> map = {{"left", "over"}};
    StringUtils::splitToKeyValueMap(s, delimiter, keyValueDelimiter, map);
    FUZZ_CHECK(map == RefKeyValues(s, delimiter, keyValueDelimiter));

    // Joining the untrimmed pieces gives the input back.
    const std::vector<std::string> raw = RefSplit(s, delimiter, false);
    std::list<std::string> parts(raw.begin(), raw.end());
    std::string joined = "left over";
    StringUtils::join(&joined, parts, delimiter);
    FUZZ_CHECK(joined == s);
    FUZZ_CHECK(joined == RefJoin(parts, delimiter));
    std::list<std::string> aliasedParts = parts;
    // The output is the last element of the list being joined, so clearing it before reading it
    // would lose that piece.
    StringUtils::join(&aliasedParts.back(), aliasedParts, delimiter);
    FUZZ_CHECK(aliasedParts.back() == s);
    std::string untouched = s;
    // Joining an empty list must leave the output as it was. RefJoin would return an empty string
    // here, so the check compares with s instead.
    StringUtils::join(&untouched, {}, delimiter);
    FUZZ_CHECK(untouched == s);

    for (const std::string& part : {from, to, chars, s}) {
        FUZZ_CHECK(StringUtils::beginsWith(s, part) == MatchesAt(s, 0, part));
        // The size test guards the subtraction, which would wrap for a part longer than the text.
        FUZZ_CHECK(StringUtils::endsWith(s, part) ==
                   (part.size() <= s.size() && MatchesAt(s, s.size() - part.size(), part)));
        FUZZ_CHECK(StringUtils::contains(s, part) == RefContains(s, part));
    }

    FUZZ_CHECK(StringUtils::replace(s, delimiter, keyValueDelimiter) ==
               RefReplaceChar(s, delimiter, keyValueDelimiter));
    FUZZ_CHECK(StringUtils::replace(s, from, to) == RefReplace(s, from, to));

    // Every kernel row, with the filter bytes MakeSearchNeedle picks and with two the input
    // picks, finds the first match and all matches without overlap.
    using namespace textkit::internal;
    ForEachSupportedKernel(kSearchKernels, [&](const SearchKernel& kernel) {
        for (const std::string& needle : {from, to, chars}) {
            // An empty needle has no filter bytes to pick, and the reference loop below would find
            // the same position forever.
            if (needle.empty()) continue;
            const std::size_t m = needle.size();
            SearchNeedle chosen = MakeSearchNeedle(needle.data(), m);
            // Two distinct filter positions need at least two bytes; with one, the modulus m - 1
            // would be zero.
            if (m >= 2) {
                chosen.rare = filterPick % m;
                // The step added to rare lies between 1 and m - 1, so second never equals it. With
                // m = 5 and filterPick = 23, rare is 3, the step is 1 + 3 % 4 = 4, and second is 7
                // % 5 = 2.
                chosen.second = (chosen.rare + 1 + filterPick / 7 % (m - 1)) % m;
            }
            for (const SearchNeedle& plan : {MakeSearchNeedle(needle.data(), m), chosen}) {
                const std::size_t expectedAt = RefFind(s, needle);
                const std::size_t at = kernel.find(s.data(), s.size(), plan);
                FUZZ_CHECK(at == (expectedAt == std::string::npos ? kNotFound : expectedAt));
                std::vector<std::size_t> want, got;
                for (std::size_t w = s.find(needle); w != std::string::npos;
                     w = s.find(needle, w + m)) {
                    want.push_back(w);
                }
                // A buffer this small makes texts with three or more matches go through the resume
                // path below.
                std::size_t hits[3];
                for (std::size_t pos = 0;;) {
                    const std::size_t k =
                        kernel.findAll(s.data() + pos, s.size() - pos, plan, hits, 3);
                    // Hits are relative to the pointer passed in, so pos turns them back into
                    // positions in s.
                    for (std::size_t j = 0; j < k; ++j) got.push_back(pos + hits[j]);
                    // A full buffer may hide further matches, so only a short count ends the
                    // search.
                    if (k < 3) break;
                    // Resuming just past the last hit keeps matches from overlapping. For "ab" in
                    // "abababab", the first call gives 0, 2 and 4, pos becomes 6, and the next
                    // call's hit at 0 is recorded as 6.
                    pos += hits[2] + m;
                }
                FUZZ_CHECK(got == want);
            }
        }
    });

    const std::string reversed = StringUtils::reverse(s);
    // Checked before the loop below, which indexes reversed by the length of s.
    FUZZ_CHECK(reversed.size() == s.size());
    FUZZ_CHECK(StringUtils::reverse(reversed) == s);
    for (std::size_t i = 0; i < s.size(); ++i) FUZZ_CHECK(reversed[i] == s[s.size() - 1 - i]);
    return 0;
}
