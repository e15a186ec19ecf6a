// The AVX2 substring search: at 32 positions at once, compare the haystack with the needle's first
// and last bytes; only the positions where both match are compared in full. Built with -mavx2
// -mbmi and chosen only on a CPU (and operating system) that supports both.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textkit/strings/internal/SearchKernels.h"

namespace textkit::internal {
namespace {

// Bit j set when position i + j may start a match: its byte equals the needle's first and the
// byte m - 1 further on equals the needle's last.
// Reads hay[i, i + 32) and hay[i + m - 1, i + m + 31): the caller keeps i + m + 31 <= n.
inline std::uint32_t Candidates(const char* hay, std::size_t i, std::size_t m, __m256i first,
                                __m256i last) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
}

// The bytes between the first and the last, for a candidate at `at`.
inline bool MiddleMatches(const char* hay, std::size_t at, const char* needle, std::size_t m) {
    return m <= 2 || std::memcmp(hay + at + 1, needle + 1, m - 2) == 0;
}

}  // namespace

std::size_t FindAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    if (m > n) return kNotFound;
    if (m > kLongNeedle) return FindScalar(hay, n, needle, m);
    if (m == 1) {
        const void* hit = std::memchr(hay, needle[0], n);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
    }
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[m - 1]);
    std::size_t i = 0;
    // The candidates are positions i to i + 31, all of which leave room for the needle.
    for (; i + m + 31 <= n; i += 32) {
        std::uint32_t mask = Candidates(hay, i, m, first, last);
        while (mask != 0) {
            const std::size_t at = i + _tzcnt_u32(mask);
            if (MiddleMatches(hay, at, needle, m)) return at;
            mask = _blsr_u32(mask);
        }
    }
    const std::size_t rest = FindScalar(hay + i, n - i, needle, m);
    return rest == kNotFound ? kNotFound : i + rest;
}

std::size_t FindAllAvx2(const char* hay, std::size_t n, const char* needle, std::size_t m,
                        std::size_t* hits, std::size_t cap) {
    if (m > n) return 0;
    if (m > kLongNeedle) return FindAllScalar(hay, n, needle, m, hits, cap);
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[m - 1]);
    std::size_t k = 0;
    std::size_t next = 0;  // a match may start here or later (none overlaps the one before)
    std::size_t i = 0;
    for (; i + m + 31 <= n; i += 32) {
        std::uint32_t mask = Candidates(hay, i, m, first, last);
        if (next > i) {
            // Drop the candidates inside the previous match.
            const std::size_t skip = next - i;
            mask = skip >= 32 ? 0 : mask & (~0u << skip);
        }
        while (mask != 0) {
            const std::size_t at = i + _tzcnt_u32(mask);
            mask = _blsr_u32(mask);
            if (at < next || !MiddleMatches(hay, at, needle, m)) continue;
            hits[k++] = at;
            if (k == cap) return k;
            next = at + m;
        }
    }
    if (next > i) i = next;
    while (k < cap && i < n) {
        const std::size_t hit = FindScalar(hay + i, n - i, needle, m);
        if (hit == kNotFound) break;
        hits[k++] = i + hit;
        i += hit + m;
    }
    return k;
}

}  // namespace textkit::internal
