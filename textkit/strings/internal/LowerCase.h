// textkit/strings/internal/LowerCase.h: the pieces behind StringUtils::u_tolower.
//
// The public operation is exactly ICU's full lower-casing of the whole text under a locale; it
// reaches that result three ways, chosen per call:
//   - ASCII blocks are lower-cased by a SIMD kernel (LowerAsciiKernel), under every locale whose
//     lower-casing is the root locale's (LocaleLowerRules);
//   - other code points are looked up in a table built once from ICU's own case data
//     (RootLowerTable), which holds every context-free mapping;
//   - the few code points whose mapping depends on their neighbours (final sigma) are mapped by
//     ICU on a small window that holds all the context ICU looks at.
// Under the locales with their own rules (Turkish, Azeri, Lithuanian), text that holds none of
// the letters those rules concern takes the same fast path; other text goes whole to ICU's
// UTF-8 case mapping (LowerWithCaseMap). LowerWithIcu, the plain three-step
// UTF-16 round trip over the whole text, is the reference every route is tested against.
#ifndef TEXTKIT_STRINGS_INTERNAL_LOWERCASE_H
#define TEXTKIT_STRINGS_INTERNAL_LOWERCASE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/internal/LowerCaseKernels.h"

namespace textkit::internal {

// ---- ASCII kernels ------------------------------------------------------------------------

struct LowerAsciiKernel {
    const char* name;
    unsigned required;                                                     // CpuFeature bits
    std::size_t (*lower)(const char* src, std::size_t n, char* dst);       // see LowerCaseKernels.h
    std::size_t (*lower_wide)(const char* src, std::size_t n, char* dst);  // ASCII + CJK blocks
    std::size_t (*lower_two)(const char* src, std::size_t n, char* dst,
                             const LowerEntry* two_byte);  // ASCII + two-byte blocks
};

inline constexpr LowerAsciiKernel kLowerAsciiKernels[] = {
    {"avx2", kAvx2, LowerAsciiAvx2, LowerWideAvx2, LowerTwoAvx2},
    {"sse2", kSse2, LowerAsciiSse2, LowerWideSse2, LowerTwoSse2},
    {"portable", 0, LowerAsciiPortable, LowerWidePortable, LowerTwoPortable},
};

// The best kernel for this CPU, chosen on the first call.
const LowerAsciiKernel& ActiveLowerAsciiKernel();

// ---- The code point table -----------------------------------------------------------------

class LowerTable {
  public:
    static constexpr unsigned kBlockBits = 6;
    static constexpr std::uint32_t kCodePoints = 0x110000;

    // REQUIRES: cp < kCodePoints
    const LowerEntry& Lookup(std::uint32_t cp) const {
        return entries_[(static_cast<std::size_t>(index_[cp >> kBlockBits]) << kBlockBits) |
                        (cp & ((1u << kBlockBits) - 1))];
    }
    // False when ICU could not provide its case data; callers then use LowerWithIcu.
    bool ok() const { return ok_; }
    // True when the code points the wide kernels pass through unchanged (see
    // LowerCaseKernels.h) are indeed all unchanged by ICU's lower-casing.
    bool wide_ok() const { return wide_ok_; }

    // U+0000..U+07FF (one and two UTF-8 bytes) in one flat array, with kSame entries turned
    // into kMapped ones that hold the code point's own bytes, so the hot loop needs neither the
    // index nor a branch on the kind. Entries that need context have len 0.
    const LowerEntry* two_byte() const { return two_byte_.data(); }
    const std::uint16_t* index() const { return index_.data(); }
    const LowerEntry* entries() const { return entries_.data(); }

    // Built from ICU's root-locale case mappings, checked in several contexts.
    static LowerTable FromIcu();

  private:
    std::vector<std::uint16_t> index_;  // block number of each 64-code-point block
    std::vector<LowerEntry> entries_;   // block 0 is shared by every block of kSame entries
    std::vector<LowerEntry> two_byte_;  // 0x800 entries
    bool ok_ = false;
    bool wide_ok_ = false;
};

// The table, built on first use (thread-safe).
const LowerTable& RootLowerTable();

// ---- Locales ------------------------------------------------------------------------------

// How ICU lower-cases under a locale, compared with the root locale. The locales with their own
// rules change only what Unicode's SpecialCasing lists for them; text without those letters
// maps as under the root locale.
enum class LocaleRules : std::uint8_t {
    kRoot,        // exactly as the root locale (every locale but the ones below)
    kTurkic,      // Turkish, Azeri: I, I with dot above, and combining dot above after I
    kLithuanian,  // I, J, I with ogonek before accents above; precomposed I with grave,
                  // acute, tilde
    kOwn,         // anything else: ask ICU for every text
};

// The rules of `localeId`, decided by asking ICU about the letters the locales with their own
// rules treat otherwise, and cached per thread for the last locale id seen.
// REQUIRES: localeId != nullptr
LocaleRules LocaleLowerRules(const char* localeId);

// ---- Whole-text routes --------------------------------------------------------------------

// True when `text` is well-formed UTF-8 (Unicode's Table 3-7: no overlong forms, surrogates,
// code points above U+10FFFF or truncated sequences).
bool IsWellFormedUtf8(std::string_view text);

// The reference: strict UTF-8 to UTF-16 conversion, u_strToLower with `localeId` and
// conversion back, on the whole text with explicit lengths (NUL bytes included). Returns the
// input unchanged when it is ill-formed or when ICU reports a failure.
// REQUIRES: localeId != nullptr ("" is the root locale)
std::string LowerWithIcu(std::string_view text, const char* localeId);

// The same result through ICU's UTF-8 case mapping (ucasemap_utf8ToLower), with a case map per
// thread kept for the last locale id seen; about twice as fast as the round trip.
// REQUIRES: localeId != nullptr
std::string LowerWithCaseMap(std::string_view text, const char* localeId);

// The lower-case form of `text` under `localeId` (null: ICU's default locale at the time of
// the call), with `kernel` for the ASCII blocks. The public operation passes the active
// kernel; tests pass each supported one.
std::string LowerWith(const LowerAsciiKernel& kernel, std::string_view text, const char* localeId);

}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_LOWERCASE_H
