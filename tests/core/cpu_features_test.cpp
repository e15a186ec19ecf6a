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

TEST(CpuFeatures, StableAndConsistent) {
    const unsigned features = CpuFeatures();
    EXPECT_EQ(features, CpuFeatures());
    // x86-64 always has SSE2; the wider sets imply the narrower ones we rely on.
    EXPECT_TRUE(features & kSse2);
    if (features & kAvx2) {  // the avx2 rows also run the 128-bit loops
        EXPECT_TRUE(features & kSse41);
        EXPECT_TRUE(features & kSsse3);
    }
    if (features & kAvx512BW) {
        EXPECT_TRUE(features & kAvx512F);
    }
}

TEST(CpuFeatures, SelectKernelTakesFirstSupportedRow) {
    constexpr FakeKernel table[] = {{"impossible", kEverything}, {"sse2", kSse2}, {"scalar", 0}};
    EXPECT_STREQ(SelectKernel(table).name, "sse2");
    constexpr FakeKernel only_portable[] = {{"impossible", kEverything}, {"scalar", 0}};
    EXPECT_STREQ(SelectKernel(only_portable).name, "scalar");
}

TEST(CpuFeatures, ForEachSupportedKernelSkipsWhatTheCpuLacks) {
    constexpr FakeKernel table[] = {{"impossible", kEverything}, {"sse2", kSse2}, {"scalar", 0}};
    std::vector<std::string> names;
    ForEachSupportedKernel(table, [&](const FakeKernel& k) { names.push_back(k.name); });
    EXPECT_EQ(names, (std::vector<std::string>{"sse2", "scalar"}));
}

}  // namespace
}  // namespace textkit::internal
