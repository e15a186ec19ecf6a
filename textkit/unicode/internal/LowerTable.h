// textkit/unicode/internal/LowerTable.h: the code point table behind the fast path, built once
// from ICU's own case data.
#ifndef TEXTKIT_UNICODE_INTERNAL_LOWERTABLE_H
#define TEXTKIT_UNICODE_INTERNAL_LOWERTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerKernelFns.h"

namespace textkit::internal {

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
    // LowerKernelFns.h) are indeed all unchanged by ICU's lower-casing.
    bool wide_ok() const { return wide_ok_; }

    // U+0000..U+07FF (one and two UTF-8 bytes) in one flat array, with kSame entries turned
    // into kMapped ones that hold the code point's own bytes, so the hot loop needs neither the
    // index nor a branch on the kind. Entries that need context have len 0; under the rules of
    // Turkic and Lithuanian locales, so do the letters those rules concern (LocaleSpecial).
    // The flags are the code point's own, the same under every rules.
    const LowerEntry* two_byte(LocaleRules rules = LocaleRules::kRoot) const {
        return two_byte_[Slot(rules)].data();
    }
    // What the block kernels need under `rules` (see LowerKernelFns.h).
    const LowerKernelTables* kernel(LocaleRules rules = LocaleRules::kRoot) const {
        return kernel_[Slot(rules)].get();
    }
    // The root locale's two-byte tables, for the two-byte kernels.
    const LowerTwoTables* two_byte_kernel() const { return &kernel_[0]->two; }
    const std::uint16_t* index() const { return index_.data(); }
    const LowerEntry* entries() const { return entries_.data(); }

    // Built from ICU's root-locale case mappings, checked in several contexts.
    static LowerTable FromIcu();

  private:
    static constexpr int kRules = 3;  // root, Turkic, Lithuanian
    static int Slot(LocaleRules rules) {
        return rules == LocaleRules::kTurkic ? 1 : rules == LocaleRules::kLithuanian ? 2 : 0;
    }
    bool AddChangingCodePoints();
    void BuildTwoByte();
    void BuildKernelTables();
    bool WideBlocksUnchanged() const;

    std::vector<std::uint16_t> index_;          // block number of each 64-code-point block
    std::vector<LowerEntry> entries_;           // block 0 is shared by every block of kSame entries
    std::vector<LowerEntry> two_byte_[kRules];  // 0x800 entries each
    std::unique_ptr<const LowerKernelTables> kernel_[kRules];
    std::vector<std::uint8_t> third_;  // the kernels' third-byte tables, 128 bytes each
    bool ok_ = false;
    bool wide_ok_ = false;
};

// True when `rules` lower-case `cp` otherwise than the root locale in some context (Unicode's
// SpecialCasing): for Turkic locales I and I with dot above (U+0130; combining dot above after
// I is mapped with its I), for Lithuanian ones I, J, I with ogonek (U+012E) and I with grave,
// acute or tilde (U+00CC, U+00CD, U+0128).
bool LocaleSpecial(LocaleRules rules, std::uint32_t cp);

// The table, built on first use (thread-safe).
const LowerTable& RootLowerTable();

}  // namespace textkit::internal

#endif  // TEXTKIT_UNICODE_INTERNAL_LOWERTABLE_H
