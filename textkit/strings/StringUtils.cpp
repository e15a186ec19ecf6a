// Trimming, splitting, joining, key-value parsing, tests and replacement on byte strings.
//
// Every operation builds its result in a local and hands it over at the end, so an output
// parameter may be, or hold, one of the inputs. Results whose size is known are allocated once;
// delimiters are found 64 bytes at a time (SSE2 is part of every x86-64 CPU).
#include "textkit/strings/StringUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textkit/strings/internal/SearchKernels.h"
#include "textkit/strings/internal/SearchMatch.h"
#include "textkit/strings/internal/SearchRarity.h"
#include "textkit/strings/internal/StringBuilding.h"

namespace {

using textkit::internal::CopyBytes;
using textkit::internal::MakeString;

// The whitespace that splitting with trimming removes: " \t\r\n".
constexpr std::uint64_t kSplitSpaceBits =
    (1ull << ' ') | (1ull << '\t') | (1ull << '\r') | (1ull << '\n');

inline bool IsSplitSpace(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kSplitSpaceBits >> u) & 1u) != 0;
}

// [*begin, *end) without its leading and trailing " \t\r\n".
inline void TrimSpaces(const char** begin, const char** end) {
    const char* b = *begin;
    const char* e = *end;
    while (b != e && IsSplitSpace(*b)) ++b;
    while (e != b && IsSplitSpace(e[-1])) --e;
    *begin = b;
    *end = e;
}

// The set of bytes of a `chars` argument, indexed by the unsigned byte value.
class ByteSet {
  public:
    explicit ByteSet(const std::string& chars) {
        for (char c : chars) {
            const auto u = static_cast<unsigned char>(c);
            bits_[u >> 6] |= std::uint64_t{1} << (u & 63);
        }
    }
    bool contains(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return ((bits_[u >> 6] >> (u & 63)) & 1u) != 0;
    }

  private:
    std::uint64_t bits_[4] = {};
};

// The number of bytes equal to `c` in p[0, n).
std::size_t CountByte(const char* p, std::size_t n, char c) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        // Each lane counts up to 255 matches before the sums are taken.
        const std::size_t blocks = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
        __m128i lanes = zero;
        // Reads p[i, i + 16) for each of `blocks` blocks: in bounds by the choice of `blocks`.
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, needle));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i) count += p[i] == c;
    return count;
}

// The position of the first byte equal to `c` in p[0, n), or kNotFound. Texts of 16 to 64
// bytes are scanned inline, which costs less than the call to memchr at these sizes.
inline std::size_t FindByte(const char* p, std::size_t n, char c) {
#if defined(__SSE2__)
    if (n >= 16 && n <= 64) {
        const __m128i needle = _mm_set1_epi8(c);
        auto mask16 = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
        };
        std::size_t i = 0;
        // Reads p[i, i + 16): in bounds while i + 16 <= n.
        for (; i + 16 <= n; i += 16) {
            if (const unsigned mask = mask16(i); mask != 0) {
                return i + static_cast<std::size_t>(__builtin_ctz(mask));
            }
        }
        if (i == n) return textkit::internal::kNotFound;
        // The last 16 bytes, p[n - 16, n), without the positions before i.
        const unsigned mask = mask16(n - 16) >> (i - (n - 16));
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask))
                         : textkit::internal::kNotFound;
    }
#endif
    const void* hit = std::memchr(p, c, n);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - p)
                          : textkit::internal::kNotFound;
}

// Calls visit(position) for each byte equal to `c` in p[0, n), in order.
template <typename Visit>
inline void ForEachByte(const char* p, std::size_t n, char c, Visit&& visit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    auto mask16 = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle))));
    };
    // Reads p[i, i + 64): in bounds while i + 64 <= n.
    for (; i + 64 <= n; i += 64) {
        std::uint64_t mask =
            mask16(i) | mask16(i + 16) << 16 | mask16(i + 32) << 32 | mask16(i + 48) << 48;
        while (mask != 0) {
            visit(i + static_cast<std::size_t>(__builtin_ctzll(mask)));
            mask &= mask - 1;
        }
    }
#endif
    while (i < n) {
        const void* hit = std::memchr(p + i, c, n - i);
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
        visit(at);
        i = at + 1;
    }
}

// Texts with fewer start positions than this are searched for the needle's first and last
// bytes, without choosing rarer ones.
constexpr std::size_t kShortSearch = 64;

// How many match positions substring replacement asks a search kernel for at a time.
constexpr std::size_t kReplaceBatch = 512;
// How much text replacement searches before it copies what it has searched.
constexpr std::size_t kReplaceWindow = 8 * 1024;

// Writes the result of a substring replacement, one batch of matches at a time.
class ReplaceWriter {
  public:
    ReplaceWriter(const std::string& s, const std::string& to)
        : src_(s.data()), n_(s.size()), to_(to.data()), t_(to.size()) {
        if (t_ <= 16) std::memcpy(to16_, to_, t_);
    }

    // Copies src from *at up to each match of hits[0, k) (positions relative to `base`) and the
    // replacement after it, into dst at *o; dst holds `cap` bytes. Returns the new positions
    // through *at and *o.
    void Batch(char* dst, std::size_t cap, const std::size_t* hits, std::size_t k, std::size_t base,
               std::size_t m, std::size_t* at_out, std::size_t* o_out) const {
        // Locals, so that the byte stores cannot make the compiler reload them.
        const char* const src = src_;
        const std::size_t n = n_, t = t_;
        std::size_t at = *at_out, o = *o_out;
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t hit = base + hits[j];
            const std::size_t gap = hit - at;
            if (gap <= 16 && t <= 16 && at + 16 <= n && o + 32 <= cap) {
                // Short gap and replacement: fixed 16-byte moves. The bytes written beyond the
                // gap and the replacement lie inside dst and are overwritten by what follows;
                // the bytes read beyond the gap lie inside src.
                std::memcpy(dst + o, src + at, 16);
                o += gap;
                std::memcpy(dst + o, to16_, 16);
                o += t;
            } else {
                CopyBytes(dst + o, src + at, gap);
                o += gap;
                CopyBytes(dst + o, to_, t);
                o += t;
            }
            at = hit + m;
        }
        *at_out = at;
        *o_out = o;
    }

    // Copies the rest of src after the last match; returns the size of the result.
    std::size_t Tail(char* dst, std::size_t at, std::size_t o) const {
        CopyBytes(dst + o, src_ + at, n_ - at);
        return o + (n_ - at);
    }

  private:
    const char* src_;
    std::size_t n_;
    const char* to_;
    std::size_t t_;
    char to16_[16] = {};  // the replacement, padded, when it has at most 16 bytes
};

}  // namespace

std::string StringUtils::trim(const std::string& s, const std::string& chars) {
    if (s.empty() || chars.empty()) return s;
    const char* b = s.data();
    const char* e = b + s.size();
    if (chars.size() == 1) {
        const char c = chars[0];
        while (b != e && *b == c) ++b;
        while (e != b && e[-1] == c) --e;
    } else {
        const ByteSet set(chars);
        while (b != e && set.contains(*b)) ++b;
        while (e != b && set.contains(e[-1])) --e;
    }
    return std::string(b, static_cast<std::size_t>(e - b));
}

std::string StringUtils::trimEnd(const std::string& s, const std::string& chars) {
    if (s.empty() || chars.empty()) return s;
    const char* b = s.data();
    const char* e = b + s.size();
    if (chars.size() == 1) {
        const char c = chars[0];
        while (e != b && e[-1] == c) --e;
    } else {
        const ByteSet set(chars);
        while (e != b && set.contains(e[-1])) --e;
    }
    return std::string(b, static_cast<std::size_t>(e - b));
}

void StringUtils::split(std::vector<std::string>* out, const std::string& s, char delimiter,
                        bool trimParts) {
    const char* p = s.data();
    const std::size_t n = s.size();
    std::vector<std::string> pieces;
    pieces.reserve(CountByte(p, n, delimiter) + 1);
    std::size_t start = 0;
    auto emit = [&](std::size_t end) {
        const char* b = p + start;
        const char* e = p + end;
        if (trimParts) TrimSpaces(&b, &e);
        pieces.emplace_back(b, static_cast<std::size_t>(e - b));
    };
    ForEachByte(p, n, delimiter, [&](std::size_t at) {
        emit(at);
        start = at + 1;
    });
    emit(n);
    *out = std::move(pieces);
}

void StringUtils::join(std::string* out, const std::list<std::string>& parts, char delimiter) {
    if (parts.empty()) return;
    // One walk along the list collects each piece's place and size; the copy then reads them
    // from an array, where the loads do not wait for one another.
    struct Piece {
        const char* data;
        std::size_t size;
    };
    std::vector<Piece> pieces;
    pieces.reserve(parts.size());
    std::size_t total = parts.size() - 1;
    for (const std::string& part : parts) {
        pieces.push_back({part.data(), part.size()});
        total += part.size();
    }
    std::string result = MakeString(total, [&](char* dst) {
        const Piece* p = pieces.data();
        const Piece* const last = p + pieces.size() - 1;
        for (; p != last; ++p) {
            const std::size_t size = p->size;  // read before the stores, which may alias it
            // The pieces lie wherever the list put them: ask for the bytes a few pieces ahead.
            if (last - p > 16) __builtin_prefetch(p[16].data);
            CopyBytes(dst, p->data, size);
            dst[size] = delimiter;
            dst += size + 1;
        }
        CopyBytes(dst, p->data, p->size);
        return total;
    });
    *out = std::move(result);
}

void StringUtils::splitToKeyValueMap(const std::string& s, char pairDelimiter,
                                     char keyValueDelimiter,
                                     std::map<std::string, std::string>& out) {
    const char* p = s.data();
    const std::size_t n = s.size();
    // The pairs are collected as views, put in key order (a later pair with the same key after
    // an earlier one), and the map is then built from the sorted run, each entry going in at
    // the end without a search of the tree.
    struct Pair {
        std::string_view key, value;
        std::size_t order;
    };
    std::vector<Pair> found;
    found.reserve(CountByte(p, n, pairDelimiter) + 1);
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const char* b = p + start;
        const char* e = p + end;
        TrimSpaces(&b, &e);
        const auto len = static_cast<std::size_t>(e - b);
        const auto* kv = static_cast<const char*>(std::memchr(b, keyValueDelimiter, len));
        if (kv == nullptr) return;  // one part: no delimiter
        if (std::memchr(kv + 1, keyValueDelimiter, static_cast<std::size_t>(e - kv - 1)) !=
            nullptr) {
            return;  // three parts or more
        }
        const char* key_end = kv;
        const char* value_begin = kv + 1;
        TrimSpaces(&b, &key_end);
        TrimSpaces(&value_begin, &e);
        found.push_back({std::string_view(b, static_cast<std::size_t>(key_end - b)),
                         std::string_view(value_begin, static_cast<std::size_t>(e - value_begin)),
                         found.size()});
    };
    ForEachByte(p, n, pairDelimiter, [&](std::size_t at) {
        take(at);
        start = at + 1;
    });
    take(n);

    auto before = [](const Pair& a, const Pair& b) {
        const int c = a.key.compare(b.key);
        return c < 0 || (c == 0 && a.order < b.order);
    };
    if (!std::is_sorted(found.begin(), found.end(), before)) {
        std::sort(found.begin(), found.end(), before);
    }
    std::map<std::string, std::string> pairs;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i + 1 < found.size() && found[i + 1].key == found[i].key) continue;  // overwritten
        pairs.emplace_hint(pairs.end(), std::piecewise_construct,
                           std::forward_as_tuple(found[i].key),
                           std::forward_as_tuple(found[i].value));
    }
    out = std::move(pairs);
}

// Prefixes and suffixes of up to 16 bytes, the common case, are compared without a call.
bool StringUtils::beginsWith(const std::string& s, const std::string& prefix) {
    return prefix.size() <= s.size() &&
           textkit::internal::SameBytes(s.data(), prefix.data(), prefix.size());
}

bool StringUtils::endsWith(const std::string& s, const std::string& suffix) {
    return suffix.size() <= s.size() &&
           textkit::internal::SameBytes(s.data() + (s.size() - suffix.size()), suffix.data(),
                                        suffix.size());
}

namespace textkit::internal {
namespace {

// contains, from start position `from` on, with the search kernel. Kept out of line, so that a
// call the rare-byte scan settles does not set up the registers and stack this path needs.
[[gnu::noinline]] bool ContainsWithKernel(const std::string& s, const std::string& part,
                                          std::size_t from) {
    const std::size_t n = s.size(), m = part.size();
    const FindFn find = ActiveSearchKernel().find;
    if (n - from - m < kShortSearch) {
        const SearchNeedle ends{part.data(), m, 0, m - 1, false};
        return find(s.data() + from, n - from, ends) != kNotFound;
    }
    // Built in place (not assigned over another needle), so that the kernel's loads of its
    // fields are forwarded from the stores that wrote them.
    const SearchNeedle planned = MakeSearchNeedle(part.data(), m);
    return find(s.data() + from, n - from, planned) != kNotFound;
}

// contains, from start position `from` on, where the needle's first byte is rare: memchr
// looks for it alone, and the kernel takes over only if it turns out common in this text.
[[gnu::noinline]] bool ContainsByRareFirstByte(const std::string& s, const std::string& part,
                                               std::size_t from) {
    const std::size_t m = part.size(), starts = s.size() - m + 1;
    const SearchNeedle needle{part.data(), m, 0, m - 1, true};
    bool found = false;
    ScanRareByte(s.data(), starts, needle, &from, [&](std::size_t) {
        found = true;
        return starts;
    });
    if (found || from == starts) return found;
    return ContainsWithKernel(s, part, from);
}

}  // namespace
}  // namespace textkit::internal

bool StringUtils::contains(const std::string& s, const std::string& part) {
    using namespace textkit::internal;
    const std::size_t n = s.size(), m = part.size();
    if (m == 0) return true;
    if (m > n) return false;
    // A needle whose first byte is rare (templates and markup: "${", "{{", "<", "&") is looked
    // for at once; a text without that byte, the common case, then costs one call.
    // The search takes the needle's rarest bytes only when it has to go on over a text long
    // enough for the choice to pay.
    if (ByteCommonness(part[0]) <= kScanAloneCommonness && m <= kLongNeedle) {
        const std::size_t at = FindByte(s.data(), n - m + 1, part[0]);
        return at != kNotFound && ContainsByRareFirstByte(s, part, at);
    }
    return ContainsWithKernel(s, part, 0);
}

std::string StringUtils::replace(const std::string& s, char from, char to) {
    const char* src = s.data();
    const std::size_t n = s.size();
    return MakeString(n, [&](char* dst) {
        for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] == from ? to : src[i];
        return n;
    });
}

std::string StringUtils::replace(const std::string& s, const std::string& from,
                                 const std::string& to) {
    using textkit::internal::SearchNeedle;
    const std::size_t n = s.size(), m = from.size(), t = to.size();
    if (m == 0 || m > n) return s;
    const textkit::internal::FindAllFn find_all = textkit::internal::ActiveSearchKernel().findAll;
    const SearchNeedle needle = textkit::internal::MakeSearchNeedle(from.data(), m);
    // Matches are found in batches, left to right and without overlap. Text that has been
    // inserted is never searched, so every search runs over the original.
    std::size_t hits[kReplaceBatch];
    const ReplaceWriter writer(s, to);
    // Writes the matches from `at` to the end, searching batch by batch.
    auto write_rest = [&](char* dst, std::size_t cap, std::size_t at, std::size_t o) {
        for (;;) {
            const std::size_t k = find_all(s.data() + at, n - at, needle, hits, kReplaceBatch);
            writer.Batch(dst, cap, hits, k, at, m, &at, &o);
            if (k < kReplaceBatch) break;
        }
        return writer.Tail(dst, at, o);
    };

    if (t <= m) {
        // The result is never longer than `s`: one pass into a buffer of that size. The text is
        // searched a window at a time and each window copied right after, while it is still in
        // the nearest cache.
        return MakeString(n, [&](char* dst) {
            std::size_t at = 0, o = 0;
            for (std::size_t pos = 0; pos + m <= n;) {
                // The matches that start in [pos, pos + kReplaceWindow).
                const std::size_t len = std::min(n - pos, kReplaceWindow + m - 1);
                const std::size_t k = find_all(s.data() + pos, len, needle, hits, kReplaceBatch);
                writer.Batch(dst, n, hits, k, pos, m, &at, &o);
                pos = k == kReplaceBatch ? at : std::max(at, pos + kReplaceWindow);
            }
            return writer.Tail(dst, at, o);
        });
    }

    // The result grows: find the matches first, so that it is allocated once. The positions
    // are kept (in `hits`, or beyond one batch in `kept`, up to half the text's size in
    // memory), so that the writing pass searches again only after the last one kept.
    std::size_t total = find_all(s.data(), n, needle, hits, kReplaceBatch);
    std::vector<std::size_t> kept;
    if (total == kReplaceBatch) {
        const std::size_t keep_limit = n / (2 * sizeof(std::size_t));
        kept.assign(hits, hits + total);
        for (std::size_t at = hits[total - 1] + m, k = total; k == kReplaceBatch;) {
            k = find_all(s.data() + at, n - at, needle, hits, kReplaceBatch);
            if (kept.size() == total && kept.size() + k <= keep_limit) {
                for (std::size_t j = 0; j < k; ++j) kept.push_back(at + hits[j]);
            }
            total += k;
            if (k > 0) at += hits[k - 1] + m;
        }
    }
    const std::size_t growth = t - m;
    if (total > (static_cast<std::size_t>(-1) - n) / growth) throw std::bad_alloc();
    const std::size_t size = n + total * growth;
    return MakeString(size, [&](char* dst) {
        std::size_t at = 0, o = 0;
        if (kept.empty()) {
            writer.Batch(dst, size, hits, total, 0, m, &at, &o);  // all of them, still in `hits`
            return writer.Tail(dst, at, o);
        }
        writer.Batch(dst, size, kept.data(), kept.size(), 0, m, &at, &o);
        if (kept.size() == total) return writer.Tail(dst, at, o);
        return write_rest(dst, size, at, o);
    });
}
