// The fast route of lower-casing: block kernels, the code point table and small ICU windows for
// the code points that need context.
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstring>
#include <string>
#include <string_view>

#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

namespace {

enum class Status { kDone, kFull, kInvalid, kIcu };

// Where the fast path stands: bytes of input consumed, bytes of output written, and how much
// room the step that stopped with kFull asked for.
struct Progress {
    std::size_t in = 0;
    std::size_t out = 0;
    std::size_t need = 0;
};

// Decodes the well-formed UTF-8 sequence at s[i] (REQUIRES: i < n). Returns its length, or 0
// when the bytes there are not well-formed.
inline std::size_t Decode(const unsigned char* s, std::size_t i, std::size_t n, std::uint32_t& cp) {
    const unsigned b0 = s[i];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 < 0xE0) {
        if (b0 < 0xC2 || n - i < 2) return 0;
        const unsigned b1 = s[i + 1] ^ 0x80u;
        if (b1 > 0x3F) return 0;
        cp = ((b0 & 0x1Fu) << 6) | b1;
        return 2;
    }
    if (b0 < 0xF0) {
        if (n - i < 3) return 0;
        const unsigned b1 = s[i + 1] ^ 0x80u, b2 = s[i + 2] ^ 0x80u;
        if ((b1 | b2) > 0x3F) return 0;
        cp = ((b0 & 0x0Fu) << 12) | (b1 << 6) | b2;
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return 3;
    }
    if (b0 > 0xF4 || n - i < 4) return 0;
    const unsigned b1 = s[i + 1] ^ 0x80u, b2 = s[i + 2] ^ 0x80u, b3 = s[i + 3] ^ 0x80u;
    if ((b1 | b2 | b3) > 0x3F) return 0;
    cp = ((b0 & 0x07u) << 18) | (b1 << 12) | (b2 << 6) | b3;
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
}

// The start of the code point that ends at s[end - 1], in text already checked up to `end`.
inline std::size_t PreviousStart(const unsigned char* s, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (s[i] & 0xC0) == 0x80) --i;
    return i;
}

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

// Capital sigma (U+03A3) becomes final sigma (U+03C2) when a cased letter comes before it and
// none after it, case-ignorable code points skipped on both sides, and small sigma (U+03C3)
// otherwise. Decides the common case where no case-ignorable code point stands next to it;
// false leaves the rest to ICU (and to the window below).
bool QuickSigma(const LowerTable& table, const unsigned char* s, std::size_t n, std::size_t i,
                std::size_t len, std::string& out) {
    if (!(table.two_byte()[0x03A3].flags & LowerEntry::kCapitalSigma)) return false;
    bool before = false;
    if (i > 0) {
        std::uint32_t prev = 0;
        const std::size_t at = PreviousStart(s, i);
        Decode(s, at, i, prev);
        const unsigned flags = CaseFlags(table, prev);
        if (flags & LowerEntry::kIgnorable) return false;
        before = (flags & LowerEntry::kCased) != 0;
    }
    bool after = false;
    if (before && i + len < n) {
        std::uint32_t next = 0;
        if (Decode(s, i + len, n, next) == 0) return false;  // ill-formed: let the caller see it
        const unsigned flags = CaseFlags(table, next);
        if (flags & LowerEntry::kIgnorable) return false;
        after = (flags & LowerEntry::kCased) != 0;
    }
    out.assign(before && !after ? "\xCF\x82" : "\xCF\x83");
    return true;
}

// Longest stretch of case-ignorable code points searched on either side of a code point that
// needs context, and longest run of such code points handed to ICU at once; beyond these the
// whole text goes to ICU.
constexpr int kMaxIgnorables = 32;
constexpr std::size_t kMaxRunBytes = 256;

// Maps the code point at s[i] (length `len`), whose table entry says it needs context, with
// ICU. Final sigma looks backwards and forwards across case-ignorable code points for a cased
// letter, so the window handed to ICU reaches from the nearest code point before it that is not
// case-ignorable to the nearest such code point after it; code points that need context and
// follow within that reach join the run. Only the run's own lower-case form is kept: the
// context around it maps without context and is written by the table as usual.
Status MapWithContext(const LowerTable& table, const char* localeId, const unsigned char* s,
                      std::size_t n, std::size_t i, std::size_t len, std::string& run_out,
                      std::size_t& run_end) {
    std::uint32_t cp_here = 0;
    Decode(s, i, n, cp_here);
    if (cp_here == 0x03A3 && QuickSigma(table, s, n, i, len, run_out)) {
        run_end = i + len;
        return Status::kDone;
    }
    // Backwards, over bytes already checked.
    std::size_t begin = i;
    for (int steps = 0; begin > 0; ++steps) {
        if (steps > kMaxIgnorables) return Status::kIcu;
        const std::size_t prev = PreviousStart(s, begin);
        std::uint32_t cp = 0;
        Decode(s, prev, begin, cp);
        begin = prev;
        if (!CaseIgnorable(cp)) break;
    }
    // Forwards, checking as we go.
    run_end = i + len;
    std::size_t end = run_end;
    for (int steps = 0; end < n; ++steps) {
        if (steps > kMaxIgnorables || end - i > kMaxRunBytes) return Status::kIcu;
        std::uint32_t cp = 0;
        const std::size_t l = Decode(s, end, n, cp);
        if (l == 0) return Status::kInvalid;
        if (table.Lookup(cp).kind == LowerEntry::kContext) {
            run_end = end = end + l;
            steps = 0;
            continue;
        }
        end += l;
        if (!CaseIgnorable(cp)) break;
    }

    std::string before, after;
    if (!AppendTableLower(table, s, begin, i, before) ||
        !AppendTableLower(table, s, run_end, end, after)) {
        return Status::kIcu;
    }

    // The window in UTF-16; it is at most a few hundred bytes long.
    UChar src[1024], low[4096];
    char utf8[8192];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n16 = 0;
    u_strFromUTF8(src, 1024, &n16, reinterpret_cast<const char*>(s + begin),
                  static_cast<int32_t>(end - begin), &err);
    if (U_FAILURE(err)) return Status::kIcu;
    err = U_ZERO_ERROR;
    const int32_t n_low = u_strToLower(low, 4096, src, n16, localeId, &err);
    if (U_FAILURE(err) || n_low > 4096) return Status::kIcu;
    err = U_ZERO_ERROR;
    int32_t n8 = 0;
    u_strToUTF8(utf8, sizeof utf8, &n8, low, n_low, &err);
    if (U_FAILURE(err) || n8 < 0 || static_cast<std::size_t>(n8) > sizeof utf8) {
        return Status::kIcu;
    }
    const std::string_view mapped(utf8, static_cast<std::size_t>(n8));
    if (mapped.size() < before.size() + after.size() || !mapped.starts_with(before) ||
        !mapped.ends_with(after)) {
        return Status::kIcu;
    }
    run_out.assign(mapped.substr(before.size(), mapped.size() - before.size() - after.size()));
    return Status::kDone;
}

// Scalar stretch after an ASCII kernel call: short after a call that got somewhere, growing
// while the kernel keeps finding non-ASCII bytes at once (text in other scripts).
constexpr std::size_t kMinStretch = 32;
constexpr std::size_t kMaxStretch = 1024;

enum class Halt { kStretchDone, kFull, kInvalid, kContext };

// The table's arrays, copied into locals so that the hot loop keeps them in registers (stores
// through `char*` could otherwise alias them).
struct TableView {
    const LowerEntry* two_byte;
    const std::uint16_t* index;
    const LowerEntry* entries;
};

// Maps code points from s[i] until `stop` (or the end), one at a time, from the table. Stops
// early when dst has less than four bytes of room, at ill-formed input, or at a code point that
// needs context (its length goes to `len`). `i` and `o` are updated to where it stopped.
inline Halt MapStretch(TableView t, const unsigned char* s, std::size_t n, std::size_t stop,
                       char* dst, std::size_t cap, std::size_t& i_io, std::size_t& o_io,
                       std::size_t& len) {
    std::size_t i = i_io, o = o_io;
    Halt halt = Halt::kStretchDone;
    while (i < stop) {
        // Every step writes at most four bytes (table entries are at most four long).
        if (cap - o < 4) {
            halt = Halt::kFull;
            break;
        }
        const unsigned b0 = s[i];
        if (b0 < 0xE0) {
            // ASCII and two-byte sequences share one path without a branch between them, so
            // text that alternates (words and spaces) costs no mispredictions.
            const std::size_t two = b0 >= 0x80 && n - i >= 2;
            const unsigned b1 = s[i + two] ^ 0x80u;
            const std::size_t cp = two != 0 ? ((b0 & 0x1Fu) << 6) | b1 : b0;
            const LowerEntry e = t.two_byte[cp & 0x7FF];
            const bool bad = b0 >= 0x80 && (two == 0 || b0 < 0xC2 || b1 > 0x3F);
            if (bad || e.len == 0) {
                if (bad) {
                    halt = Halt::kInvalid;
                } else {
                    len = 2;
                    halt = Halt::kContext;
                }
                break;
            }
            std::memcpy(dst + o, &e.bytes, 4);  // little-endian: first byte lowest
            o += e.len;
            i += 1 + two;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t l = Decode(s, i, n, cp);
        if (l == 0) {
            halt = Halt::kInvalid;
            break;
        }
        const LowerEntry& e =
            t.entries[(static_cast<std::size_t>(t.index[cp >> LowerTable::kBlockBits])
                       << LowerTable::kBlockBits) |
                      (cp & ((1u << LowerTable::kBlockBits) - 1))];
        if (e.kind == LowerEntry::kSame) {
            if (n - i >= 4) {
                std::memcpy(dst + o, s + i, 4);
            } else {
                std::memcpy(dst + o, s + i, l);
            }
            o += l;
        } else if (e.kind == LowerEntry::kMapped) {
            std::memcpy(dst + o, &e.bytes, 4);
            o += e.len;
        } else {
            len = l;
            halt = Halt::kContext;
            break;
        }
        i += l;
    }
    i_io = i;
    o_io = o;
    return halt;
}

// The fast path, resumable: lower-cases s[p.in, n) into dst[p.out, cap). Returns kFull when
// dst has no room left (p says where to go on, and how much room the next step needs),
// kInvalid for ill-formed input, kIcu when the text must go to ICU whole.
[[gnu::noinline]] Status LowerFast(const LowerKernel& kernel, const LowerTable& table,
                                   const char* localeId, const unsigned char* s, std::size_t n,
                                   char* dst, std::size_t cap, Progress& p) {
    const TableView view{table.two_byte(), table.index(), table.entries()};
    const auto lower_ascii = kernel.lower;
    const auto lower_wide = table.wide_ok() ? kernel.lower_wide : nullptr;
    const auto lower_two = kernel.lower_two;
    std::size_t i = p.in, o = p.out;
    std::size_t stretch = kMinStretch;
    std::string run_out;
    while (i < n) {
        const std::size_t room = cap - o;
        std::size_t m = n - i < room ? n - i : room;
        std::size_t done = lower_ascii(reinterpret_cast<const char*>(s + i), m, dst + o);
        i += done;
        o += done;
        // Then the kernel for what stopped it: three-byte text (CJK) or two-byte text (Latin,
        // Greek, Cyrillic...). Each takes ASCII blocks too.
        bool wide = false;
        if (i < n) {
            m -= done;
            std::size_t more = 0;
            if (s[i] >= 0xE3) {
                wide = true;
                if (lower_wide != nullptr) {
                    more = lower_wide(reinterpret_cast<const char*>(s + i), m, dst + o);
                }
            } else {
                more = lower_two(reinterpret_cast<const char*>(s + i), m, dst + o,
                                 table.two_byte_kernel());
            }
            i += more;
            o += more;
            done += more;
        }
        if (done == 0) {
            stretch = stretch * 2 > kMaxStretch ? kMaxStretch : stretch * 2;
        } else {
            // Wide text stops mostly at single code points (full-width punctuation); two-byte
            // text at a block with a code point that needs context or changes length.
            stretch = wide ? 1 : kMinStretch;
        }
        const std::size_t stop = n - i < stretch ? n : i + stretch;
        while (i < stop) {
            std::size_t len = 0;
            const Halt halt = MapStretch(view, s, n, stop, dst, cap, i, o, len);
            if (halt == Halt::kStretchDone) break;
            if (halt == Halt::kFull) {
                p = {i, o, 4};
                return Status::kFull;
            }
            if (halt == Halt::kInvalid) return Status::kInvalid;
            std::size_t run_end = 0;
            const Status st = MapWithContext(table, localeId, s, n, i, len, run_out, run_end);
            if (st != Status::kDone) return st;
            if (cap - o < run_out.size() + 4) {
                p = {i, o, run_out.size() + 4};
                return Status::kFull;
            }
            std::memcpy(dst + o, run_out.data(), run_out.size());
            o += run_out.size();
            i = run_end;
        }
    }
    p = {i, o, 0};
    return Status::kDone;
}

bool HasNonAscii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (w & 0x8080808080808080ull) return true;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
    }
    return false;
}

// True when `text` holds a letter that the locale's own rules map otherwise than the root
// locale (Unicode's SpecialCasing): for Turkic locales I, I with dot above (U+0130) and
// combining dot above (U+0307); for Lithuanian I, J and I with ogonek (U+012E) when a
// combining mark can follow (so not in pure ASCII text), and I with grave, acute or tilde
// (U+00CC, U+00CD, U+0128).
bool HasLettersWithOwnRules(LocaleRules rules, std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    if (rules == LocaleRules::kTurkic) {
        return text.find('I') != npos || text.find("\xC4\xB0") != npos ||
               text.find("\xCC\x87") != npos;
    }
    if (rules == LocaleRules::kLithuanian) {
        if (text.find("\xC3\x8C") != npos || text.find("\xC3\x8D") != npos ||
            text.find("\xC4\xA8") != npos || text.find("\xC4\xAE") != npos) {
            return true;
        }
        return (text.find('I') != npos || text.find('J') != npos) && HasNonAscii(text);
    }
    return rules != LocaleRules::kRoot;
}

}  // namespace

std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId) {
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    if (id == nullptr) id = "";
    const LowerTable& table = RootLowerTable();
    // Text without the letters a locale's own rules concern maps as under the root locale; the
    // windows handed to ICU still name the locale, which then agrees with the root locale.
    const LocaleRules rules = LocaleLowerRules(id);
    if (rules != LocaleRules::kRoot && HasLettersWithOwnRules(rules, text)) {
        return LowerWithCaseMap(text, id);
    }
    if (!table.ok()) return LowerWithIcu(text, id);

    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::string out;
    Progress p;
    Status status = Status::kDone;
    // Most text keeps its length; grow only when a mapping makes it longer.
    std::size_t cap = n + 8;
    for (;;) {
        out.resize_and_overwrite(cap, [&](char* dst, std::size_t count) {
            status = LowerFast(kernel, table, id, s, n, dst, count, p);
            return p.out;
        });
        if (status != Status::kFull) break;
        // A table entry at most doubles its code point (two bytes at the least, four at most).
        cap = p.out + 2 * (n - p.in) + p.need + 8;
    }
    switch (status) {
        case Status::kDone:
            return out;
        case Status::kInvalid:
            return std::string(text);
        default:
            return LowerWithIcu(text, id);
    }
}

}  // namespace textkit::internal
