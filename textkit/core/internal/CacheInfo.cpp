#include "textkit/core/internal/CacheInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace textkit::internal {
namespace {

// The first line of a small text file, without its line feed; empty when it cannot be read.
bool ReadLine(const char* path, char* buf, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, buf, size - 1);
    ::close(fd);
    if (got <= 0) return false;
    buf[got] = '\0';
    buf[std::strcspn(buf, "\n")] = '\0';
    return true;
}

// From /sys/devices/system/cpu/cpu0/cache/index<k>/{level,type,size}.
void ReadSysfs(CacheSizes& sizes) {
    for (int k = 0; k < 16; ++k) {
        char path[96], level[16], type[32], size[32];
        auto read = [&](const char* leaf, char* buf, std::size_t n) {
            std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/%s", k,
                          leaf);
            return ReadLine(path, buf, n);
        };
        if (!read("level", level, sizeof level)) break;
        if (!read("type", type, sizeof type) || !read("size", size, sizeof size)) continue;
        const bool data = std::strcmp(type, "Data") == 0 || std::strcmp(type, "Unified") == 0;
        const std::size_t bytes = ParseCacheSize(size);
        if (!data || bytes == 0) continue;
        if (std::strcmp(level, "1") == 0 && sizes.l1d == 0) sizes.l1d = bytes;
        if (std::strcmp(level, "2") == 0 && sizes.l2 == 0) sizes.l2 = bytes;
        if (std::strcmp(level, "3") == 0 && sizes.l3 == 0) sizes.l3 = bytes;
    }
}

// The kernel's description first: it names the caches cpu0 shares with the others, where the
// C library may report the last level of the whole package (here 12 times the 32 MiB one core
// can use).
CacheSizes ReadCacheSizes() {
    CacheSizes sizes;
    ReadSysfs(sizes);
#if defined(_SC_LEVEL1_DCACHE_SIZE) && defined(_SC_LEVEL2_CACHE_SIZE) && \
    defined(_SC_LEVEL3_CACHE_SIZE)
    const auto SysconfSize = [](int name) { return std::max(::sysconf(name), 0L); };
    if (sizes.l1d == 0) sizes.l1d = static_cast<std::size_t>(SysconfSize(_SC_LEVEL1_DCACHE_SIZE));
    if (sizes.l2 == 0) sizes.l2 = static_cast<std::size_t>(SysconfSize(_SC_LEVEL2_CACHE_SIZE));
    if (sizes.l3 == 0) sizes.l3 = static_cast<std::size_t>(SysconfSize(_SC_LEVEL3_CACHE_SIZE));
#endif
    return sizes;
}

}  // namespace

std::size_t ParseCacheSize(const char* text) {
    std::size_t v = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (v > (static_cast<std::size_t>(-1) >> 11)) return 0;  // far beyond any cache
        v = v * 10 + static_cast<std::size_t>(*p - '0');
    }
    if (p == text) return 0;
    std::size_t unit = 1;
    if (*p == 'K') unit = std::size_t{1} << 10;
    if (*p == 'M') unit = std::size_t{1} << 20;
    if (*p == 'G') unit = std::size_t{1} << 30;
    if (unit != 1) ++p;
    return *p == '\0' ? v * unit : 0;
}

namespace {
CacheSizes& Sizes() {
    static CacheSizes sizes = ReadCacheSizes();
    return sizes;
}
}  // namespace

const CacheSizes& CpuCacheSizes() { return Sizes(); }

void SetCpuCacheSizesForTesting(const CacheSizes& sizes) { Sizes() = sizes; }

}  // namespace textkit::internal
