// textkit/strings/internal/SearchSimd.h: the substring search written once over a vector width.
//
// Included by SearchSse41.cpp, SearchAvx2.cpp and SearchAvx512.cpp, each instantiating the
// bodies with its vector-ops type from textkit/core/internal/Simd.h. Everything here has
// internal linkage.
//
// At kBytes start positions at once, the haystack is compared with the needle's two filter
// bytes, each at its offset; only the positions where both match are compared in full. The
// last, incomplete block is done as a full block that ends at the last start position, with the
// positions already seen masked off, so no byte outside the haystack is read.
#ifndef TEXTKIT_STRINGS_INTERNAL_SEARCHSIMD_H
#define TEXTKIT_STRINGS_INTERNAL_SEARCHSIMD_H

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/Simd.h"
#include "textkit/strings/internal/SearchKernelFns.h"
#include "textkit/strings/internal/SearchMatch.h"

namespace textkit::internal {
namespace {

// The filter of one needle at one width. With kOneByte (a needle of one byte) only the rare
// byte is compared.
template <typename Ops, bool kOneByte>
struct SearchFilter {
    using Mask = typename Ops::Mask;
    static constexpr std::size_t kBytes = Ops::kBytes;

    const char* rare_column;    // hay + needle.rare
    const char* second_column;  // hay + needle.second
    typename Ops::Vec rare, second;

    SearchFilter(const char* hay, const SearchNeedle& needle)
        : rare_column(hay + needle.rare),
          second_column(hay + needle.second),
          rare(Ops::Set1(needle.bytes[needle.rare])),
          second(Ops::Set1(needle.bytes[needle.second])) {}

    // Bit j set when the start position i + j has both filter bytes.
    // Reads hay[i + r, i + r + kBytes) for the two offsets r < m: the caller keeps
    // i + kBytes <= n - m + 1, so the reads end at or before n.
    Mask Candidates(std::size_t i) const {
        const Mask a = Ops::CmpEqMask8(Ops::Loadu(rare_column + i), rare);
        if constexpr (kOneByte) return a;
        return a & Ops::CmpEqMask8(Ops::Loadu(second_column + i), second);
    }

    // The candidate bits of the last, incomplete block: the block that ends at the last start
    // position, without the positions before i. REQUIRES: kBytes <= starts, i < starts
    Mask LastCandidates(std::size_t i, std::size_t starts, std::size_t* base) const {
        *base = starts - kBytes;
        const Mask fresh = static_cast<Mask>(Ops::kAllBytes << (i - *base)) & Ops::kAllBytes;
        return Candidates(*base) & fresh;
    }
};

inline std::size_t LowestBit(std::uint64_t mask) {
    return static_cast<std::size_t>(__builtin_ctzll(mask));
}

// Whether a candidate at hay + at is a match. A needle of one or two bytes is matched by its
// filter bytes alone.
inline bool IsMatch(const char* hay, std::size_t at, const SearchNeedle& needle) {
    return needle.size <= 2 || SameBytes(hay + at, needle.bytes, needle.size);
}

// The first match among the candidate bits `mask` of the block at `base`, or kNotFound.
template <typename Mask>
inline std::size_t FirstMatch(const char* hay, std::size_t base, Mask mask,
                              const SearchNeedle& needle) {
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = base + LowestBit(mask);
        if (IsMatch(hay, at, needle)) return at;
    }
    return kNotFound;
}

// Kept out of line, so that a call the rare-byte scan settles does not pay for its setup.
template <typename Ops, bool kOneByte>
[[gnu::noinline]] std::size_t FindWithFilter(const char* hay, std::size_t starts,
                                             const SearchNeedle& needle) {
    constexpr std::size_t kBytes = Ops::kBytes;
    const SearchFilter<Ops, kOneByte> filter(hay, needle);
    std::size_t i = 0;
    // Four blocks per step, tested together: text without candidates costs one branch.
    for (; i + 4 * kBytes <= starts; i += 4 * kBytes) {
        const auto a = filter.Candidates(i), b = filter.Candidates(i + kBytes);
        const auto c = filter.Candidates(i + 2 * kBytes), d = filter.Candidates(i + 3 * kBytes);
        if ((a | b | c | d) == 0) continue;
        std::size_t at = FirstMatch(hay, i, a, needle);
        if (at == kNotFound) at = FirstMatch(hay, i + kBytes, b, needle);
        if (at == kNotFound) at = FirstMatch(hay, i + 2 * kBytes, c, needle);
        if (at == kNotFound) at = FirstMatch(hay, i + 3 * kBytes, d, needle);
        if (at != kNotFound) return at;
    }
    for (; i + kBytes <= starts; i += kBytes) {
        const std::size_t at = FirstMatch(hay, i, filter.Candidates(i), needle);
        if (at != kNotFound) return at;
    }
    if (i == starts) return kNotFound;
    std::size_t base;
    const auto last = filter.LastCandidates(i, starts, &base);
    return FirstMatch(hay, base, last, needle);
}

// The first occurrence, or kNotFound. Haystacks with fewer than Ops::kBytes start positions
// and needles longer than kLongNeedle go to the portable search.
template <typename Ops>
std::size_t FindWith(const char* hay, std::size_t n, const SearchNeedle& needle) {
    const std::size_t m = needle.size;
    if (m > n) return kNotFound;
    const std::size_t starts = n - m + 1;
    if (starts < Ops::kBytes || m > kLongNeedle) return FindScalar(hay, n, needle);
    std::size_t i = 0;
    if (needle.scanRareByte) {
        std::size_t found = kNotFound;
        ScanRareByte(hay, starts, needle, &i, [&](std::size_t at) {
            found = at;
            return starts;
        });
        if (found != kNotFound || i == starts) return found;
        if (starts - i < Ops::kBytes) {
            const std::size_t rest = FindScalar(hay + i, n - i, needle);
            return rest == kNotFound ? kNotFound : i + rest;
        }
    }
    const std::size_t rest = m == 1 ? FindWithFilter<Ops, true>(hay + i, starts - i, needle)
                                    : FindWithFilter<Ops, false>(hay + i, starts - i, needle);
    return rest == kNotFound ? kNotFound : i + rest;
}

// Appends the matches among the candidate bits `mask` of the block at `base` to hits[*k, cap),
// skipping those that start before *next; true when hits is full.
template <typename Mask>
inline bool AddMatches(const char* hay, std::size_t base, Mask mask, const SearchNeedle& needle,
                       std::size_t* hits, std::size_t cap, std::size_t* k, std::size_t* next) {
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = base + LowestBit(mask);
        if (at < *next || !IsMatch(hay, at, needle)) continue;
        hits[(*k)++] = at;
        *next = at + needle.size;
        if (*k == cap) return true;
    }
    return false;
}

template <typename Ops, bool kOneByte>
[[gnu::noinline]] std::size_t FindAllWithFilter(const char* hay, std::size_t starts,
                                                const SearchNeedle& needle, std::size_t* hits,
                                                std::size_t cap) {
    constexpr std::size_t kBytes = Ops::kBytes;
    const SearchFilter<Ops, kOneByte> filter(hay, needle);
    std::size_t k = 0;
    std::size_t next = 0;  // a match may start here or later (none overlaps the one before)
    std::size_t i = 0;
    for (; i + 2 * kBytes <= starts; i += 2 * kBytes) {
        const auto a = filter.Candidates(i), b = filter.Candidates(i + kBytes);
        if ((a | b) == 0) continue;
        if (AddMatches(hay, i, a, needle, hits, cap, &k, &next) ||
            AddMatches(hay, i + kBytes, b, needle, hits, cap, &k, &next)) {
            return k;
        }
    }
    for (; i + kBytes <= starts; i += kBytes) {
        if (AddMatches(hay, i, filter.Candidates(i), needle, hits, cap, &k, &next)) return k;
    }
    if (i < starts) {
        std::size_t base;
        const auto last = filter.LastCandidates(i, starts, &base);
        AddMatches(hay, base, last, needle, hits, cap, &k, &next);
    }
    return k;
}

// The matches from start position `from` on, as FindAllScalar finds them, with positions
// relative to hay.
inline std::size_t FindAllScalarFrom(const char* hay, std::size_t n, const SearchNeedle& needle,
                                     std::size_t from, std::size_t* hits, std::size_t cap) {
    const std::size_t k = FindAllScalar(hay + from, n - from, needle, hits, cap);
    for (std::size_t j = 0; j < k; ++j) hits[j] += from;
    return k;
}

// The first matches without overlap, as FindAllFn describes.
template <typename Ops>
std::size_t FindAllWith(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap) {
    const std::size_t m = needle.size;
    if (m > n) return 0;
    const std::size_t starts = n - m + 1;
    if (starts < Ops::kBytes || m > kLongNeedle) return FindAllScalar(hay, n, needle, hits, cap);
    std::size_t i = 0, k = 0;
    if (needle.scanRareByte) {
        ScanRareByte(hay, starts, needle, &i, [&](std::size_t at) {
            hits[k++] = at;
            return k == cap ? starts : at + m;
        });
        if (k == cap || i >= starts) return k;
    }
    // The rest, from i (after the last match, if any) on.
    if (starts - i < Ops::kBytes) {
        return k + FindAllScalarFrom(hay, n, needle, i, hits + k, cap - k);
    }
    const std::size_t more =
        m == 1 ? FindAllWithFilter<Ops, true>(hay + i, starts - i, needle, hits + k, cap - k)
               : FindAllWithFilter<Ops, false>(hay + i, starts - i, needle, hits + k, cap - k);
    for (std::size_t j = k; j < k + more; ++j) hits[j] += i;
    return k + more;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHSIMD_H
