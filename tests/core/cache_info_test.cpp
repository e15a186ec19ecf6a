#include "textkit/core/internal/CacheInfo.h"

#include <gtest/gtest.h>

namespace textkit::internal {
namespace {

TEST(CacheInfo, ParsesTheKernelsSizeText) {
    const struct {
        const char* text;
        std::size_t bytes;
    } cases[] = {
        {"48K", 48u << 10},
        {"1024K", 1u << 20},
        {"32M", 32u << 20},
        {"2G", std::size_t{2} << 30},
        {"512", 512},
        {"", 0},
        {"K", 0},
        {"12Q", 0},
        {"12KB", 0},
        {"-4K", 0},
        {"99999999999999999999999K", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCacheSize(c.text), c.bytes) << c.text;
}

// Whatever the machine reports: read once, and a known level 2 is no smaller than level 1.
TEST(CacheInfo, SizesAreStableAndOrdered) {
    const CacheSizes& a = CpuCacheSizes();
    EXPECT_EQ(&a, &CpuCacheSizes());
    if (a.l1d != 0 && a.l2 != 0) {
        EXPECT_LE(a.l1d, a.l2);
    }
}

}  // namespace
}  // namespace textkit::internal
