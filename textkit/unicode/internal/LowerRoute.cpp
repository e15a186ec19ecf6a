// The route of lower-casing: the locale's rules, then the fast path or ICU.
#include "textkit/unicode/internal/LowerRoute.h"

#include <unicode/uloc.h>

#include <cstdint>
#include <cstring>

#include "textkit/unicode/internal/LowerFast.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerTable.h"

namespace textkit::internal {

namespace {

// Short texts of ASCII are lower-cased here in 64-bit words, without the fast path's set-up.
constexpr std::size_t kShortBytes = 64;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

inline std::uint64_t Load(const char* p, std::size_t len) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, len);
    return w;
}

// A-Z become a-z in a word of ASCII bytes: no sum carries into the next byte, and a byte's top
// bit is set in `ge_a` when it is >= 'A' and in `gt_z` when it is > 'Z'.
inline std::uint64_t LowerWord(std::uint64_t w) {
    const std::uint64_t ge_a = w + kOnes * (0x80 - 'A');
    const std::uint64_t gt_z = w + kOnes * (0x80 - 'Z' - 1);
    return w | (((ge_a ^ gt_z) & kHigh) >> 2);
}

// Whether a word holds the byte `c` (exact as a yes or no: the first zero byte of w ^ c is
// always found).
inline bool HasByte(std::uint64_t w, unsigned char c) {
    const std::uint64_t v = w ^ (kOnes * c);
    return ((v - kOnes) & ~v & kHigh) != 0;
}

// What a short text holds: bytes >= 0x80, and "I".
struct ShortScan {
    bool ascii;
    bool capital_i;
};

// Reads s[0, n) in words (the last one overlapping the one before, or four-byte pieces and
// single bytes below eight bytes). REQUIRES: n <= kShortBytes.
ShortScan ScanShort(const char* s, std::size_t n) {
    std::uint64_t any = 0;
    bool capital_i = false;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint64_t w = Load(s + i, 8);
            any |= w;
            capital_i |= HasByte(w, 'I');
        }
        const std::uint64_t last = Load(s + n - 8, 8);
        any |= last;
        capital_i |= HasByte(last, 'I');
    } else if (n >= 4) {
        // Two four-byte pieces, overlapping; the high half of each word holds a copy of its low
        // half, so no zero byte is made up.
        const std::uint64_t a = Load(s, 4), b = Load(s + n - 4, 4);
        const std::uint64_t w = a | (b << 32);
        any = w;
        capital_i = HasByte(w, 'I');
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            any |= static_cast<unsigned char>(s[i]);
            capital_i |= s[i] == 'I';
        }
    }
    return {(any & kHigh) == 0, capital_i};
}

// The lower-case form of the short ASCII text s[0, n), by the root locale's rules.
std::string LowerShortAscii(const char* s, std::size_t n) {
    std::string out;
    out.resize_and_overwrite(n, [&](char* dst, std::size_t) {
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 <= n; i += 8) {
                const std::uint64_t w = LowerWord(Load(s + i, 8));
                std::memcpy(dst + i, &w, 8);
            }
            const std::uint64_t last = LowerWord(Load(s + n - 8, 8));
            std::memcpy(dst + n - 8, &last, 8);
        } else if (n >= 4) {
            const std::uint64_t a = LowerWord(Load(s, 4)), b = LowerWord(Load(s + n - 4, 4));
            std::memcpy(dst, &a, 4);
            std::memcpy(dst + n - 4, &b, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const char c = s[i];
                dst[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            }
        }
        return n;
    });
    return out;
}

}  // namespace

namespace {

// LowerWith, telling in *well_formed (when kTell) whether the text is well-formed UTF-8.
template <bool kTell>
std::string LowerWithImpl(const LowerKernel& kernel, std::string_view text, const char* localeId,
                          bool* well_formed) {
    if constexpr (kTell) *well_formed = true;
    // Short ASCII text: the locales' own rules concern only "I" there (Turkic: dotless i;
    // Lithuanian rules need a combining mark after I or J), so without one the locale is not
    // even looked up, and with one only Turkic rules send it on.
    const ShortScan scan =
        text.size() <= kShortBytes ? ScanShort(text.data(), text.size()) : ShortScan{false, false};
    if (scan.ascii && !scan.capital_i) return LowerShortAscii(text.data(), text.size());
    // Every route below but the fast path's own ends tells well-formed text by IsWellFormedUtf8.
    const auto tell = [&] {
        if constexpr (kTell) *well_formed = IsWellFormedUtf8(text);
    };
    const char* id = localeId != nullptr ? localeId : uloc_getDefault();
    if (id == nullptr) id = "";
    // The fast path knows the rules of the Turkic and Lithuanian locales; a locale with other
    // rules of its own goes to ICU whole.
    const LocaleRules rules = LocaleLowerRules(id);
    if (scan.ascii && (rules == LocaleRules::kRoot || rules == LocaleRules::kLithuanian)) {
        return LowerShortAscii(text.data(), text.size());
    }
    if (rules == LocaleRules::kOwn) {
        tell();
        return LowerWithCaseMap(text, id);
    }
    const LowerTable& table = RootLowerTable();
    if (!table.ok()) {
        tell();
        return LowerWithIcu(text, id);
    }

    const std::size_t n = text.size();
    std::string out;
    LowerProgress p;
    LowerStop status = LowerStop::kDone;
    // Most text keeps its length; grow only when a mapping makes it longer.
    std::size_t cap = n + 8;
    for (;;) {
        out.resize_and_overwrite(cap, [&](char* dst, std::size_t count) {
            status = LowerFastPath(kernel, table, rules, id, text, dst, count, p);
            return p.out;
        });
        if (status != LowerStop::kFull) break;
        // A table entry at most doubles its code point (two bytes at the least, four at most).
        cap = p.out + 2 * (n - p.in) + p.need + 8;
    }
    switch (status) {
        case LowerStop::kDone:
            return out;
        case LowerStop::kInvalid:
            if constexpr (kTell) *well_formed = false;
            return std::string(text);
        default:
            tell();
            return LowerWithIcu(text, id);
    }
}

}  // namespace

std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId) {
    return LowerWithImpl<false>(kernel, text, localeId, nullptr);
}

std::string LowerWith(const LowerKernel& kernel, std::string_view text, const char* localeId,
                      bool* well_formed) {
    return LowerWithImpl<true>(kernel, text, localeId, well_formed);
}

}  // namespace textkit::internal
