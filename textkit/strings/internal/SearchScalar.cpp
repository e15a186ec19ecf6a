// The portable substring search and the search kernel table.
#include <string.h>  // memmem

#include <cstring>

#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/internal/SearchKernels.h"

namespace textkit::internal {

std::size_t FindScalar(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    if (m > n) return kNotFound;
    if (m > kLongNeedle) {
        const void* hit = memmem(hay, n, needle, m);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
    }
    const char first = needle[0];
    const std::size_t last_start = n - m;  // the last position where the needle still fits
    std::size_t i = 0;
    while (i <= last_start) {
        const void* hit = std::memchr(hay + i, first, last_start - i + 1);
        if (hit == nullptr) return kNotFound;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
        if (std::memcmp(hay + i + 1, needle + 1, m - 1) == 0) return i;
        ++i;
    }
    return kNotFound;
}

std::size_t FindAllScalar(const char* hay, std::size_t n, const char* needle, std::size_t m,
                          std::size_t* hits, std::size_t cap) {
    std::size_t k = 0, at = 0;
    while (k < cap) {
        const std::size_t hit = FindScalar(hay + at, n - at, needle, m);
        if (hit == kNotFound) break;
        hits[k++] = at + hit;
        at += hit + m;
    }
    return k;
}

const SearchKernel kSearchKernels[kSearchKernelCount] = {
    {"avx2", kAvx2 | kBmi1, FindAvx2, FindAllAvx2},
    {"scalar", 0, FindScalar, FindAllScalar},
};

const SearchKernel& ActiveSearchKernel() {
    static const SearchKernel& kernel = SelectKernel(kSearchKernels);
    return kernel;
}

}  // namespace textkit::internal
