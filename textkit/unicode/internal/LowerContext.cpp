// Lower-casing of the code points that need context.
#include "textkit/unicode/internal/LowerContext.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>

#include "textkit/unicode/internal/LowerUtf8.h"

namespace textkit::internal {

namespace {

// Longest stretch of case-ignorable code points searched on either side of a code point that
// needs context, and longest run of such code points handed to ICU at once; beyond these the
// whole text goes to ICU.
constexpr std::size_t kMaxIgnorables = 32;
constexpr std::size_t kMaxRunBytes = 256;

inline bool CaseIgnorable(std::uint32_t cp) {
    return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASE_IGNORABLE) != 0;
}

// Appends the table's lower-case form of the well-formed, context-free text s[from, to).
// False when a code point there needs context after all.
bool AppendTableLower(const LowerTable& table, const unsigned char* s, std::size_t from,
                      std::size_t to, std::string& out) {
    while (from < to) {
        std::uint32_t cp = 0;
        const std::size_t len = Decode(s, from, to, cp);
        if (len == 0) return false;
        const LowerEntry& e = table.Lookup(cp);
        if (e.kind == LowerEntry::kSame) {
            out.append(reinterpret_cast<const char*>(s + from), len);
        } else if (e.kind == LowerEntry::kMapped) {
            for (unsigned k = 0; k < e.len; ++k) {
                out.push_back(static_cast<char>(e.bytes >> (8 * k)));
            }
        } else {
            return false;
        }
        from += len;
    }
    return true;
}

// Unicode's Cased and Case_Ignorable properties of `cp`, from the table's flags below U+0800
// and from ICU above.
inline unsigned CaseFlags(const LowerTable& table, std::uint32_t cp) {
    if (cp < 0x800) return table.two_byte()[cp].flags;
    const auto c = static_cast<UChar32>(cp);
    return (u_hasBinaryProperty(c, UCHAR_CASED) ? unsigned{LowerEntry::kCased} : 0u) |
           (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE) ? unsigned{LowerEntry::kIgnorable} : 0u);
}

// Unicode's Case_Ignorable property, then Cased, of the code point that starts at s[at] (one
// of s[0, n)): 1 cased, 0 neither, -1 case-ignorable, -2 ill-formed.
int CaseClass(const LowerTable& table, const unsigned char* s, std::size_t at, std::size_t n,
              std::size_t* len) {
    std::uint32_t cp = 0;
    *len = Decode(s, at, n, cp);
    if (*len == 0) return -2;
    const unsigned flags = CaseFlags(table, cp);
    if (flags & LowerEntry::kIgnorable) return -1;
    return (flags & LowerEntry::kCased) != 0 ? 1 : 0;
}

// Capital sigma (U+03A3) becomes final sigma (U+03C2) when a cased letter comes before it and
// none after it, case-ignorable code points skipped on both sides, and small sigma (U+03C3)
// otherwise. Decides this from the table when the letters that decide are near; false leaves
// the rest to ICU (and to the window below).
bool QuickSigma(const LowerTable& table, const unsigned char* s, std::size_t n, std::size_t i,
                std::size_t len, std::string& out) {
    if (!(table.two_byte()[0x03A3].flags & LowerEntry::kCapitalSigma)) return false;
    int before = 0;  // nothing before the text counts as uncased
    for (std::size_t at = i, steps = 0; at > 0 && before == 0; ++steps) {
        if (steps > kMaxIgnorables) return false;
        std::size_t l = 0;
        at = PreviousStart(s, at);
        const int c = CaseClass(table, s, at, i, &l);
        if (c >= 0) {
            before = c == 1 ? 1 : -1;
        }
    }
    bool after = false;
    if (before == 1) {
        for (std::size_t at = i + len, steps = 0; at < n; ++steps) {
            if (steps > kMaxIgnorables) return false;
            std::size_t l = 0;
            const int c = CaseClass(table, s, at, n, &l);
            if (c == -2) return false;  // ill-formed: let the caller see it
            if (c >= 0) {
                after = c == 1;
                break;
            }
            at += l;
        }
    }
    out.assign(before == 1 && !after ? "\xCF\x82" : "\xCF\x83");
    return true;
}

// The window ICU maps for the code point at s[i]: from the nearest code point before it that
// is not case-ignorable (`begin`) to the nearest such one after it (`end`); code points that
// need context and follow within that reach join the run, which ends at `run_end`.
LowerStop FindWindow(const LowerTable& table, const unsigned char* s, std::size_t n, std::size_t i,
                     std::size_t len, std::size_t* begin, std::size_t* end, std::size_t* run_end) {
    // Backwards, over bytes already checked.
    *begin = i;
    for (std::size_t steps = 0; *begin > 0; ++steps) {
        if (steps > kMaxIgnorables) return LowerStop::kIcu;
        const std::size_t prev = PreviousStart(s, *begin);
        std::uint32_t cp = 0;
        Decode(s, prev, *begin, cp);
        *begin = prev;
        if (!CaseIgnorable(cp)) break;
    }
    // Forwards, checking as we go.
    *run_end = i + len;
    *end = *run_end;
    for (std::size_t steps = 0; *end < n; ++steps) {
        if (steps > kMaxIgnorables || *end - i > kMaxRunBytes) return LowerStop::kIcu;
        std::uint32_t cp = 0;
        const std::size_t l = Decode(s, *end, n, cp);
        if (l == 0) return LowerStop::kInvalid;
        if (table.Lookup(cp).kind == LowerEntry::kContext) {
            *run_end = *end = *end + l;
            steps = 0;
            continue;
        }
        *end += l;
        if (!CaseIgnorable(cp)) break;
    }
    return LowerStop::kDone;
}

// ICU's lower-case form of the window s[begin, end), at most a few hundred bytes long, into
// `out`. False on failure.
bool LowerWindowWithIcu(const unsigned char* s, std::size_t begin, std::size_t end,
                        const char* localeId, std::string& out) {
    UChar src[1024], low[4096];
    char utf8[8192];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n16 = 0;
    u_strFromUTF8(src, 1024, &n16, reinterpret_cast<const char*>(s + begin),
                  static_cast<int32_t>(end - begin), &err);
    if (U_FAILURE(err)) return false;
    err = U_ZERO_ERROR;
    const int32_t n_low = u_strToLower(low, 4096, src, n16, localeId, &err);
    if (U_FAILURE(err) || n_low > 4096) return false;
    err = U_ZERO_ERROR;
    int32_t n8 = 0;
    u_strToUTF8(utf8, sizeof utf8, &n8, low, n_low, &err);
    if (U_FAILURE(err) || n8 < 0 || static_cast<std::size_t>(n8) > sizeof utf8) return false;
    out.assign(utf8, static_cast<std::size_t>(n8));
    return true;
}

// A letter that the locale's own rules concern, at s[at] (`len` bytes). The rules look forward
// over combining marks of classes other than 0 and 230 (Above) to the first code point of class
// 0 or 230: Turkic I before a combining dot above becomes i and the dot goes, other I become
// dotless i; Lithuanian I, J and I with ogonek keep a dot above before another mark above. The
// window is the letter, those marks and that code point when it is of class 230; ICU maps it
// under the locale. Without marks after the letter, its form is known here.
LowerStop MapLocaleSpecial(LocaleRules rules, const char* localeId, const unsigned char* s,
                           std::size_t n, std::size_t at, std::size_t len, std::uint32_t cp,
                           LowerRun* run) {
    std::size_t end = at + len;
    if (cp == 'I' || cp == 'J' || cp == 0x012E) {
        for (std::size_t steps = 0; end < n && s[end] >= 0x80; ++steps) {
            if (steps > kMaxIgnorables) return LowerStop::kIcu;
            std::uint32_t next = 0;
            const std::size_t l = Decode(s, end, n, next);
            if (l == 0) return LowerStop::kInvalid;
            const auto ccc = u_getCombiningClass(static_cast<UChar32>(next));
            if (ccc == 0) break;
            end += l;
            if (ccc == 230) break;
        }
        if (end == at + len) {
            run->end = end;
            if (rules == LocaleRules::kTurkic) {
                run->mapped.assign("\xC4\xB1");  // dotless i
            } else {
                run->mapped.assign(cp == 'I' ? "i" : cp == 'J' ? "j" : "\xC4\xAF");
            }
            return LowerStop::kDone;
        }
    }
    if (!LowerWindowWithIcu(s, at, end, localeId, run->mapped)) return LowerStop::kIcu;
    run->end = end;
    return LowerStop::kDone;
}

}  // namespace

LowerStop MapWithContext(const LowerTable& table, LocaleRules rules, const char* localeId,
                         std::string_view text, std::size_t at, std::size_t len, LowerRun* run) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint32_t cp = 0;
    Decode(s, at, n, cp);
    if (LocaleSpecial(rules, cp)) return MapLocaleSpecial(rules, localeId, s, n, at, len, cp, run);
    if (cp == 0x03A3 && QuickSigma(table, s, n, at, len, run->mapped)) {
        run->end = at + len;
        return LowerStop::kDone;
    }
    std::size_t begin = 0, end = 0;
    const LowerStop found = FindWindow(table, s, n, at, len, &begin, &end, &run->end);
    if (found != LowerStop::kDone) return found;
    // Only the run's own form is kept: the context around it maps without context and is
    // written by the table as usual.
    std::string before, after, mapped;
    if (!AppendTableLower(table, s, begin, at, before) ||
        !AppendTableLower(table, s, run->end, end, after) ||
        !LowerWindowWithIcu(s, begin, end, localeId, mapped)) {
        return LowerStop::kIcu;
    }
    const std::string_view window(mapped);
    if (window.size() < before.size() + after.size() || !window.starts_with(before) ||
        !window.ends_with(after)) {
        return LowerStop::kIcu;
    }
    run->mapped.assign(window.substr(before.size(), window.size() - before.size() - after.size()));
    return LowerStop::kDone;
}

}  // namespace textkit::internal
