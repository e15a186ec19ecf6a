#include "textkit/core/internal/CpuFeatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textkit::internal {
namespace {

struct FakeKernel {
    const char* name;
    unsigned required;
};

// An impossible feature set: no CPU has every bit.
constexpr unsigned kEverything = ~0u;

// What every CPU of the architecture has (nothing on a target without kernel rows).
#if defined(__x86_64__)
constexpr unsigned kBaseline = kSse2;
#elif defined(__aarch64__)
constexpr unsigned kBaseline = kNeon;
#else
constexpr unsigned kBaseline = 0;
#endif

TEST(CpuFeatures, StableAndConsistent) {
    const unsigned features = CpuFeatures();
    EXPECT_EQ(features, CpuFeatures());
    [[maybe_unused]] constexpr unsigned kX86 = kSse2 | kSsse3 | kSse41 | kPopcnt | kAvx2 | kBmi1 |
                                               kBmi2 | kAvx512F | kAvx512BW | kAvx512VL |
                                               kAvx512Vbmi | kAvx512Vbmi2;
    [[maybe_unused]] constexpr unsigned kArm = kNeon | kDotProd | kSve;
#if defined(__x86_64__)
    // x86-64 always has SSE2; the wider sets imply the narrower ones we rely on.
    EXPECT_TRUE(features & kSse2);
    if (features & kAvx2) {  // the avx2 rows also run the 128-bit loops
        EXPECT_TRUE(features & kSse41);
        EXPECT_TRUE(features & kSsse3);
    }
    if (features & kAvx512BW) {
        EXPECT_TRUE(features & kAvx512F);
    }
    EXPECT_EQ(features & kArm, 0u);
#elif defined(__aarch64__)
    // Advanced SIMD is part of AArch64; no x86 bit is ever set.
    EXPECT_TRUE(features & kNeon);
    EXPECT_EQ(features & kX86, 0u);
#else
    EXPECT_EQ(features & (kX86 | kArm), 0u);
#endif
}

TEST(CpuFeatures, SelectKernelTakesFirstSupportedRow) {
    constexpr FakeKernel table[] = {
        {"impossible", kEverything}, {"base", kBaseline}, {"scalar", 0}};
    EXPECT_STREQ(SelectKernel(table).name, "base");
    constexpr FakeKernel only_portable[] = {{"impossible", kEverything}, {"scalar", 0}};
    EXPECT_STREQ(SelectKernel(only_portable).name, "scalar");
}

TEST(CpuFeatures, ForEachSupportedKernelSkipsWhatTheCpuLacks) {
    constexpr FakeKernel table[] = {
        {"impossible", kEverything}, {"base", kBaseline}, {"scalar", 0}};
    std::vector<std::string> names;
    ForEachSupportedKernel(table, [&](const FakeKernel& k) { names.push_back(k.name); });
    EXPECT_EQ(names, (std::vector<std::string>{"base", "scalar"}));
}

// TEXTKIT_FORCE_KERNEL: a tier the CPU has narrows the features to the tier's own, so each
// family takes its row of that name or the best one below; anything else is refused and leaves
// the CPU's features.
TEST(CpuFeatures, ForcedTierNarrowsTheSelectionOrIsRefused) {
    const char* refusal = "unset";
    EXPECT_EQ(ForcedSelectionFeatures(nullptr, kBaseline, &refusal), kBaseline);
    EXPECT_EQ(refusal, nullptr);
    EXPECT_EQ(ForcedSelectionFeatures("", kBaseline, &refusal), kBaseline);
    EXPECT_EQ(refusal, nullptr);

    EXPECT_EQ(ForcedSelectionFeatures("scalar", kEverything, &refusal), 0u);
    EXPECT_EQ(refusal, nullptr);
    for (const char* bad : {"AVX2", "sse4.1", "scalar ", "none"}) {
        EXPECT_EQ(ForcedSelectionFeatures(bad, kBaseline, &refusal), kBaseline) << bad;
        EXPECT_STREQ(refusal, "is not a kernel row of this build") << bad;
    }
    // Every tier but the last: forced on a CPU with all features it gets exactly the tier's,
    // and a CPU without them refuses it.
    constexpr std::size_t kTiers = sizeof kKernelTiers / sizeof kKernelTiers[0];
    EXPECT_STREQ(kKernelTiers[kTiers - 1].name, "scalar");
    for (std::size_t t = 0; t + 1 < kTiers; ++t) {
        const KernelTier& tier = kKernelTiers[t];
        SCOPED_TRACE(tier.name);
        EXPECT_EQ(ForcedSelectionFeatures(tier.name, kEverything, &refusal), tier.allows);
        EXPECT_EQ(refusal, nullptr);
        EXPECT_EQ(tier.needs & tier.allows, tier.needs);
        EXPECT_EQ(ForcedSelectionFeatures(tier.name, tier.needs & (tier.needs - 1), &refusal),
                  tier.needs & (tier.needs - 1));  // one feature short
        EXPECT_STREQ(refusal, "names a kernel row this CPU cannot run");
    }
#if defined(__x86_64__)
    // A family without an avx2 row takes its sse41 row under a forced avx2.
    constexpr FakeKernel table[] = {
        {"avx512", kAvx512F | kAvx512BW}, {"sse41", kSse41}, {"scalar", 0}};
    EXPECT_STREQ(
        SelectKernelFor(table, ForcedSelectionFeatures("avx2", kEverything, &refusal)).name,
        "sse41");
    EXPECT_STREQ(
        SelectKernelFor(table, ForcedSelectionFeatures("avx512", kEverything, &refusal)).name,
        "avx512");
#endif
}

}  // namespace
}  // namespace textkit::internal
