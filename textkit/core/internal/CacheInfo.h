// textkit/core/internal/CacheInfo.h: the sizes of the CPU's data caches, for loops that work
// differently on data that fits a cache level than on data that streams from a farther one.
//
// Read once, at the first call, from the kernel's description of cpu0's caches
// (/sys/devices/system/cpu/cpu0/cache) and else from what the C library reports. A level whose size
// cannot be found reads 0; callers treat 0 as "unknown" and keep their plain path, so the sizes
// change only speed, never results.
#ifndef TEXTKIT_CORE_INTERNAL_CACHEINFO_H
#define TEXTKIT_CORE_INTERNAL_CACHEINFO_H

#include <cstddef>

namespace textkit::internal {

struct CacheSizes {
    std::size_t l1d = 0;  // bytes, of one core's level 1 data cache
    std::size_t l2 = 0;   // bytes, of the level 2 cache that cpu0 uses
    std::size_t l3 = 0;   // bytes, of the last level cache that cpu0 uses (0: none or unknown)
};

// The sizes, read once (thread-safe).
const CacheSizes& CpuCacheSizes();

// Tests: makes CpuCacheSizes() return `sizes` from now on, so that every path chosen by size
// can be run on small inputs. Not thread-safe: call it while no other thread uses the sizes.
void SetCpuCacheSizesForTesting(const CacheSizes& sizes);

// Parses one cache description directory's "size" text ("48K", "1024K", "32M", "512").
// Returns 0 for anything else. Exposed for tests.
std::size_t ParseCacheSize(const char* text);

}  // namespace textkit::internal

#endif  // TEXTKIT_CORE_INTERNAL_CACHEINFO_H
