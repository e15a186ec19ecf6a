// The fast path of lower-casing: block kernels, the code point table, and the context window
// for the code points that need context.
#include "textkit/unicode/internal/LowerFast.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "textkit/unicode/internal/LowerContext.h"
#include "textkit/unicode/internal/LowerUtf8.h"

namespace textkit::internal {

namespace {

// Scalar stretch after a kernel call: one code point after a call that got somewhere, growing
// while the kernel keeps stopping at once.
constexpr std::size_t kMinStretch = 16;
constexpr std::size_t kMaxStretch = 1024;
// Kernel calls that get less far than this before stopping count as stopping at once.
constexpr std::size_t kShortRun = 32;

// The table's arrays, copied into locals so that the hot loop keeps them in registers (stores
// through `char*` could otherwise alias them).
struct TableView {
    const LowerEntry* two_byte;
    const std::uint16_t* index;
    const LowerEntry* entries;
};

// How a stretch of table look-ups ended: why, and for kContext the length of the code point
// that needs context.
struct StretchEnd {
    LowerStop stop;
    std::size_t len;
};

// Maps code points from s[at.in] until `stop` (or the end), one at a time, from the table, and
// moves `at` on. Ends early when dst has less than four bytes of room (kFull), at ill-formed
// input (kInvalid) or at a code point that needs context (kContext); kDone at `stop`.
inline StretchEnd MapStretch(TableView t, const unsigned char* s, std::size_t n, std::size_t stop,
                             char* dst, std::size_t cap, LowerProgress& at) {
    std::size_t i = at.in, o = at.out;
    StretchEnd end{LowerStop::kDone, 0};
    while (i < stop) {
        // Every step writes at most four bytes (table entries are at most four long).
        if (cap - o < 4) {
            end.stop = LowerStop::kFull;
            break;
        }
        const unsigned b0 = s[i];
        if (b0 < 0xE0) {
            // ASCII and two-byte sequences share one path without a branch between them, so
            // text that alternates (words and spaces) costs no mispredictions.
            const std::size_t two = b0 >= 0x80 && n - i >= 2;
            const unsigned b1 = s[i + two] ^ 0x80u;
            const std::size_t cp = two != 0 ? ((b0 & 0x1Fu) << 6) | b1 : b0;
            const LowerEntry e = t.two_byte[cp & 0x7FF];
            const bool bad = b0 >= 0x80 && (two == 0 || b0 < 0xC2 || b1 > 0x3F);
            const bool mark_may_follow = (e.flags & LowerEntry::kBeforeAscii) != 0 &&
                                         n - i > 1 + two && s[i + 1 + two] >= 0x80;
            if (bad || e.len == 0 || mark_may_follow) {
                end = bad ? StretchEnd{LowerStop::kInvalid, 0}
                          : StretchEnd{LowerStop::kContext, 1 + two};
                break;
            }
            std::memcpy(dst + o, &e.bytes, 4);  // little-endian: first byte lowest
            o += e.len;
            i += 1 + two;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t l = Decode(s, i, n, cp);
        if (l == 0) {
            end.stop = LowerStop::kInvalid;
            break;
        }
        const LowerEntry& e =
            t.entries[(static_cast<std::size_t>(t.index[cp >> LowerTable::kBlockBits])
                       << LowerTable::kBlockBits) |
                      (cp & ((1u << LowerTable::kBlockBits) - 1))];
        if (e.kind == LowerEntry::kSame) {
            std::memcpy(dst + o, s + i, n - i >= 4 ? 4 : l);
            o += l;
        } else if (e.kind == LowerEntry::kMapped) {
            std::memcpy(dst + o, &e.bytes, 4);
            o += e.len;
        } else {
            end = {LowerStop::kContext, l};
            break;
        }
        i += l;
    }
    at.in = i;
    at.out = o;
    return end;
}

// The kernels read a little past the blocks they take; the last bytes of the text go through
// them in a copy padded with spaces, which end a text the way its end does (no rule sees a
// difference between a space and the end).
constexpr std::size_t kTailBytes = 160;

// The block kernel runs in steps of this many bytes between tries of the narrower kernels, and
// of up to kMaxMixedStep while those get nowhere.
constexpr std::size_t kMixedStep = 512;
constexpr std::size_t kMaxMixedStep = 16384;
// After this many bytes of blocks kept as they are, the block kernel takes a step of kKeptStep
// only: text in a caseless script has a block that needs it now and then, and goes back to the
// copy soon after.
constexpr std::size_t kKeptRun = 256;
constexpr std::size_t kKeptStep = 256;

// Whether the kept-block kernel is worth a try at s[0, m): the first byte >= 0x80 in the next
// 64 starts a three-byte sequence below U+3000 or a four-byte one. Text in two-byte scripts
// and in those of the CJK kernel goes on to the kernels made for it without a try that would
// stop at once.
inline bool KeptMayRun(const unsigned char* s, std::size_t m) {
    const auto first = [](unsigned b) { return b >= 0xF0 || (b >= 0xE0 && b < 0xE3); };
    std::size_t k = 0;
    // Bounds: reads s[k, k + 8) with k + 8 <= min(m, 64), then bytes below that bound.
    for (; k + 8 <= m && k < 64; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + k, 8);
        w &= 0x8080808080808080ull;
        if (w != 0) return first(s[k + static_cast<std::size_t>(__builtin_ctzll(w)) / 8]);
    }
    for (; k < m && k < 64; ++k) {
        if (s[k] >= 0x80) return first(s[k]);
    }
    return false;
}

// Runs the kernels on s[0, m) into dst; returns the bytes done, a code point boundary. Where the
// locale's ASCII is the root locale's, the narrower kernels (ASCII, two-byte, CJK, blocks kept
// as they are), the
// fastest for text of one kind, take what they can; the block kernel takes over where they
// stop, for a step, and hands back to them until it stops itself.
std::size_t RunKernels(const LowerKernel& kernel, const LowerTable& table,
                       const LowerKernelTables* t, const unsigned char* s, std::size_t m,
                       char* dst) {
    const auto* src = reinterpret_cast<const char*>(s);
    const bool narrow = t->ascii_rule == kLowerAsciiRoot;
    std::size_t done = 0, step = kMixedStep;
    // Whether to look for text for the kept-block kernel past the ASCII at s[done]: until a try
    // gets nowhere or the text there is of another kind.
    bool try_kept = true;
    while (done < m) {
        if (narrow) {
            const std::size_t before = done;
            std::size_t kept = 0;
            if (s[done] < 0x80) done += kernel.lower(src + done, m - done, dst + done);
            if (done < m && s[done] >= 0xE3 && table.wide_ok()) {
                done += kernel.lower_wide(src + done, m - done, dst + done);
            } else if (done < m && s[done] >= 0xC2 && s[done] < 0xE0) {
                done += kernel.lower_two(src + done, m - done, dst + done, table.two_byte_kernel());
            } else if (done < m && (s[done] >= 0x80 ? s[done] >= 0xF0 || s[done] < 0xE3
                                                    : try_kept && KeptMayRun(s + done, m - done))) {
                kept = kernel.lower_kept(src + done, m - done, dst + done, t);
                done += kept;
                try_kept = kept != 0;
            } else {
                try_kept = false;
            }
            if (done >= m) break;
            step = kept >= kKeptRun      ? kKeptStep
                   : done - before < 256 ? std::min(2 * step, kMaxMixedStep)
                                         : kMixedStep;
        }
        const std::size_t take = narrow && m - done > step ? step : m - done;
        const std::size_t d = kernel.lower_mixed(src + done, take, dst + done, t);
        done += d;
        // Short of the step's end by more than the kernel leaves there: it stopped.
        if (take == m - done + d || d + 2 * 64 + 8 < take) break;
    }
    return done;
}

// The same for the last m <= kTailBytes bytes of the text.
std::size_t RunKernelsOnTail(const LowerKernel& kernel, const LowerTable& table,
                             const LowerKernelTables* t, const unsigned char* s, std::size_t m,
                             char* dst) {
    // Enough spaces for a block of the widest kernel after the last byte of the text, and the
    // bytes the kernels read past a block; no more, so the kernels stop soon after the text.
    constexpr std::size_t kPad = 64 + 3;
    unsigned char in[kTailBytes + kPad];
    char out[kTailBytes + kPad];
    std::memcpy(in, s, m);
    std::memset(in + m, ' ', kPad);
    const std::size_t done = RunKernels(kernel, table, t, in, m + kPad, out);
    const std::size_t real = done < m ? done : m;
    std::memcpy(dst, out, real);
    return real;
}

// Up to this many bytes at the end of the text are mapped one code point at a time rather than
// through the padded copy.
constexpr std::size_t kScalarTailBytes = 8;

}  // namespace

LowerStop LowerFastPath(const LowerKernel& kernel, const LowerTable& table, LocaleRules rules,
                        const char* localeId, std::string_view text, char* dst, std::size_t cap,
                        LowerProgress& p) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const TableView view{table.two_byte(rules), table.index(), table.entries()};
    const LowerKernelTables* kt = table.kernel(rules);
    LowerProgress at{p.in, p.out, 0};
    std::size_t stretch = 1;
    LowerRun run;
    while (at.in < n) {
        const std::size_t room = cap - at.out, left = n - at.in;
        const std::size_t m = left < room ? left : room;
        std::size_t done = RunKernels(kernel, table, kt, s + at.in, m, dst + at.out);
        const bool scalar_tail = m == left && m - done <= kScalarTailBytes;
        if (m == left && !scalar_tail && m - done <= kTailBytes) {
            done += RunKernelsOnTail(kernel, table, kt, s + at.in + done, m - done,
                                     dst + at.out + done);
        }
        at.in += done;
        at.out += done;
        // The kernels stop at single code points they leave to the table (or at ill-formed
        // text); where they keep stopping at once (or do nothing, as the scalar row), longer
        // stretches go through the table.
        stretch = done < kShortRun ? std::min(std::max(2 * stretch, kMinStretch), kMaxStretch) : 1;
        const std::size_t stop = scalar_tail || n - at.in < stretch ? n : at.in + stretch;
        while (at.in < stop) {
            const StretchEnd end = MapStretch(view, s, n, stop, dst, cap, at);
            if (end.stop == LowerStop::kDone) break;
            if (end.stop == LowerStop::kFull) {
                p = {at.in, at.out, 4};
                return LowerStop::kFull;
            }
            if (end.stop == LowerStop::kInvalid) return LowerStop::kInvalid;
            const LowerStop mapped =
                MapWithContext(table, rules, localeId, text, at.in, end.len, &run);
            if (mapped != LowerStop::kDone) return mapped;
            if (cap - at.out < run.mapped.size() + 4) {
                p = {at.in, at.out, run.mapped.size() + 4};
                return LowerStop::kFull;
            }
            std::memcpy(dst + at.out, run.mapped.data(), run.mapped.size());
            at.out += run.mapped.size();
            at.in = run.end;
        }
    }
    p = {at.in, at.out, 0};
    return LowerStop::kDone;
}

}  // namespace textkit::internal
