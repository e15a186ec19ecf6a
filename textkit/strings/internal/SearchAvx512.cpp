// The AVX-512 substring search: a haystack with at most 64 start positions is one block, read
// through masks, with no portable tail. Longer haystacks go to the AVX2 kernel: the 512-bit
// instantiation of the width-generic body measured no faster on them (the scan is bound by
// memory and by the candidate checks), and calling memchr from code that has used the 512-bit
// registers made the rare-byte scan up to twice as slow. Built with the AVX-512 F, BW, VL and
// VBMI flags and -mbmi.
#include "textkit/strings/internal/SearchSimd.h"

namespace textkit::internal {
namespace {

// The candidates of a haystack with 1 to 64 start positions, all of them in one block. The
// masked loads read hay[r, r + starts) for the two offsets r < m, which ends at or before n.
__mmask64 ShortCandidates(const char* hay, std::size_t starts, const SearchNeedle& needle) {
    const __mmask64 live = starts >= 64 ? ~__mmask64{0} : (__mmask64{1} << starts) - 1;
    const __m512i a = _mm512_maskz_loadu_epi8(live, hay + needle.rare);
    const __m512i b = _mm512_maskz_loadu_epi8(live, hay + needle.second);
    const __mmask64 rare =
        _mm512_mask_cmpeq_epi8_mask(live, a, _mm512_set1_epi8(needle.bytes[needle.rare]));
    return _mm512_mask_cmpeq_epi8_mask(rare, b, _mm512_set1_epi8(needle.bytes[needle.second]));
}

}  // namespace

std::size_t FindAvx512(const char* hay, std::size_t n, const SearchNeedle& needle) {
    const std::size_t m = needle.size;
    if (m > n) return kNotFound;
    if (n - m < Avx512Ops::kBytes && m <= kLongNeedle) {
        return FirstMatch(hay, 0, ShortCandidates(hay, n - m + 1, needle), needle);
    }
    return FindAvx2(hay, n, needle);
}

std::size_t FindAllAvx512(const char* hay, std::size_t n, const SearchNeedle& needle,
                          std::size_t* hits, std::size_t cap) {
    const std::size_t m = needle.size;
    if (m > n) return 0;
    if (n - m < Avx512Ops::kBytes && m <= kLongNeedle) {
        std::size_t k = 0, next = 0;
        AddMatches(hay, 0, ShortCandidates(hay, n - m + 1, needle), needle, hits, cap, &k, &next);
        return k;
    }
    return FindAllAvx2(hay, n, needle, hits, cap);
}

}  // namespace textkit::internal
