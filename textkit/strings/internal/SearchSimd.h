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

template <typename Ops>
class SearchScan {
  public:
    using Mask = typename Ops::Mask;
    static constexpr std::size_t kBytes = Ops::kBytes;

    SearchScan(const char* hay, const SearchNeedle& needle)
        : hay_(hay),
          needle_(needle),
          rare_(Ops::Set1(needle.bytes[needle.rare])),
          second_(Ops::Set1(needle.bytes[needle.second])) {}

    // Bit j set when the start position i + j has both filter bytes.
    // Reads hay[i + r, i + r + kBytes) for the two offsets r < m: the caller keeps
    // i + kBytes <= n - m + 1, so the reads end at or before n.
    Mask Candidates(std::size_t i) const {
        const Mask a = Ops::CmpEqMask8(Ops::Loadu(hay_ + i + needle_.rare), rare_);
        if (needle_.size == 1) return a;
        return a & Ops::CmpEqMask8(Ops::Loadu(hay_ + i + needle_.second), second_);
    }

    // Whether the needle occurs at `at`, one of the candidates. Two filter bytes on a needle of
    // two bytes leave nothing to compare.
    bool Matches(std::size_t at) const {
        return needle_.size <= 2 || SameBytes(hay_ + at, needle_.bytes, needle_.size);
    }

    // Calls visit(position) for the candidates in order, first the whole blocks and then the
    // last start positions, until visit returns true; returns whether it did.
    template <typename Visit>
    bool ForEachCandidate(std::size_t starts, Visit&& visit) const {
        std::size_t i = 0;
        // Two blocks per step, tested together: text without candidates costs one branch.
        for (; i + 2 * kBytes <= starts; i += 2 * kBytes) {
            const Mask a = Candidates(i);
            const Mask b = Candidates(i + kBytes);
            if ((a | b) == 0) continue;
            if (VisitMask(i, a, visit) || VisitMask(i + kBytes, b, visit)) return true;
        }
        for (; i + kBytes <= starts; i += kBytes) {
            if (VisitMask(i, Candidates(i), visit)) return true;
        }
        if (i < starts) {
            // The block that ends at the last start, without the positions before i.
            // starts >= kBytes here (the caller sends shorter haystacks elsewhere).
            const std::size_t j = starts - kBytes;
            const Mask fresh = static_cast<Mask>(Ops::kAllBytes << (i - j)) & Ops::kAllBytes;
            if (VisitMask(j, Candidates(j) & fresh, visit)) return true;
        }
        return false;
    }

  private:
    template <typename Visit>
    static bool VisitMask(std::size_t base, Mask mask, Visit& visit) {
        while (mask != 0) {
            if (visit(base + static_cast<std::size_t>(__builtin_ctzll(mask)))) return true;
            mask &= mask - 1;
        }
        return false;
    }

    const char* hay_;
    SearchNeedle needle_;
    typename Ops::Vec rare_, second_;
};

// The first occurrence, or kNotFound. Haystacks with fewer than Ops::kBytes start positions
// and needles longer than kLongNeedle go to the portable search.
template <typename Ops>
std::size_t FindWith(const char* hay, std::size_t n, const SearchNeedle& needle) {
    const std::size_t m = needle.size;
    if (m > n) return kNotFound;
    const std::size_t starts = n - m + 1;
    if (starts < Ops::kBytes || m > kLongNeedle) return FindScalar(hay, n, needle);
    const SearchScan<Ops> scan(hay, needle);
    std::size_t found = kNotFound;
    scan.ForEachCandidate(starts, [&](std::size_t at) {
        if (!scan.Matches(at)) return false;
        found = at;
        return true;
    });
    return found;
}

// The first matches without overlap, as FindAllFn describes.
template <typename Ops>
std::size_t FindAllWith(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap) {
    const std::size_t m = needle.size;
    if (m > n) return 0;
    const std::size_t starts = n - m + 1;
    if (starts < Ops::kBytes || m > kLongNeedle) return FindAllScalar(hay, n, needle, hits, cap);
    const SearchScan<Ops> scan(hay, needle);
    std::size_t k = 0;
    std::size_t next = 0;  // a match may start here or later (none overlaps the one before)
    scan.ForEachCandidate(starts, [&](std::size_t at) {
        if (at < next || !scan.Matches(at)) return false;
        hits[k++] = at;
        next = at + m;
        return k == cap;
    });
    return k;
}

}  // namespace
}  // namespace textkit::internal

#endif  // TEXTKIT_STRINGS_INTERNAL_SEARCHSIMD_H
