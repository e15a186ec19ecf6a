// The AVX-512 substring search: 64 start positions per block. Haystacks with fewer start
// positions than that take the 32-byte body, which this file also holds. Built with the
// AVX-512 F, BW, VL and VBMI flags and -mbmi.
#include "textkit/strings/internal/SearchSimd.h"

namespace textkit::internal {

std::size_t FindAvx512(const char* hay, std::size_t n, const SearchNeedle& needle) {
    if (n < needle.size + Avx512Ops::kBytes - 1) return FindWith<Avx2Ops>(hay, n, needle);
    return FindWith<Avx512Ops>(hay, n, needle);
}

std::size_t FindAllAvx512(const char* hay, std::size_t n, const SearchNeedle& needle,
                          std::size_t* hits, std::size_t cap) {
    if (n < needle.size + Avx512Ops::kBytes - 1) {
        return FindAllWith<Avx2Ops>(hay, n, needle, hits, cap);
    }
    return FindAllWith<Avx512Ops>(hay, n, needle, hits, cap);
}

}  // namespace textkit::internal
