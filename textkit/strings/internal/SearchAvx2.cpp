// The AVX2 substring search: at 32 positions at once, compare the haystack with the needle's first
// and last bytes; only the positions where both match are compared in full. Built with -mavx2
// -mbmi and chosen only on a CPU (and operating system) that supports both.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/strings/internal/SearchKernels.h"

namespace textkit::internal {

std::size_t FindAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    if (m > n) return kNotFound;
    if (m == 1) {
        const void* hit = std::memchr(hay, needle[0], n);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
    }
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[m - 1]);
    std::size_t i = 0;
    // Reads hay[i, i + 32) and hay[i + m - 1, i + m + 31): in bounds while i + m + 31 <= n. The
    // candidates are positions i to i + 31, all of which leave room for the needle.
    for (; i + m + 31 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1));
        std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const std::size_t at = i + _tzcnt_u32(mask);
            if (std::memcmp(hay + at + 1, needle + 1, m - 2) == 0) return at;
            mask = _blsr_u32(mask);
        }
    }
    const std::size_t rest = FindScalar(hay + i, n - i, needle, m);
    return rest == kNotFound ? kNotFound : i + rest;
}

}  // namespace textkit::internal
