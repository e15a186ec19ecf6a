// AVX-512 VBMI Base64 bulk loops: 48 bytes <-> 64 characters per vector. Compiled with
// -mavx512f -mavx512bw -mavx512vl -mavx512vbmi and run only when the CPU has those and the
// operating system saves the opmask and ZMM registers.
//
// Encoding gathers, for each 64-bit lane of the output, the input bytes its 8 characters come
// from (vpermb), most significant first, so that every character's 6 bits lie together in the
// lane; vpmultishiftqb moves each character's bits into its own byte, and a vpermb over the 64
// characters of the alphabet turns the values into text. Because each character's position is
// free, the same three instructions also write text wrapped at 76 characters, line feeds
// included (merged in by the mask of the last vpermb).
//
// A long encode treats memory by the size of its data against the CPU's caches (ModeFor):
// data that fits the level 2 cache is read and written plainly; data that fits half the last
// level is prefetched a little ahead of the loads, which the hardware prefetcher alone does not
// do early enough; data larger than the last level has its text written with streaming stores,
// which skip the read of every output line and leave the caches to the input. A long decode is
// prefetched the same way.
//
// Decoding looks each character up in a 128-entry table of values (vpermi2b); a byte outside
// the alphabet has bit 7 set in either the character or its value. Two multiply-adds pack the
// 6-bit values into 24-bit groups and a vpermb puts the 48 bytes together (four vectors at a
// time: three vpermt2b make their 192 bytes as three whole stores). A long decode starts with
// one short vector, so that its wide loads are aligned and none splits a cache line.
//
// Short inputs use masked loads and stores, which touch no byte outside the mask; the last
// vector of a longer input is a whole load that ends with it, redoing groups already done. So
// every loop reads and writes only inside the ranges of its contract.

#include <cstddef>
#include <cstdint>

#include "textkit/core/internal/CacheInfo.h"
#include "textkit/core/internal/Simd.h"
#include "textkit/radix/internal/Base64Simd.h"
#include "textkit/radix/internal/RadixKernelFns.h"

namespace textkit::internal {
namespace {

// --- Encoding -------------------------------------------------------------------------------

constexpr std::size_t kLineChars = 76;  // the wrapped layout of encodeLines with 57-byte lines
constexpr std::size_t kLineBytes = 57;

// How one vector of 64 output bytes is made from the input: the input bytes each 64-bit lane
// gathers, counted from `load`; the bit offset of each output character's 6 bits within its
// lane; and which outputs are line feeds.
struct EncodePlan {
    std::size_t load;  // first input byte the vector reads
    unsigned char gather[64];
    unsigned char shift[64];
    std::uint64_t lineFeeds;  // bit p set: output p is a line feed
};

// The plan for output bytes [first, first + 64) of the text of a byte stream, wrapped after
// every `lineChars` characters with a line feed (lineChars 0: not wrapped).
//
// Character c of the text is bits [6c, 6c + 6) of the input, counting from the most
// significant bit of in[0]. A lane whose first character is c reads the 8 bytes from
// B = 6c / 8 on, in[B] in its top byte, so that bit t of the input lies at lane bit
// 63 - (t - 8B) and character c' at lane bits [58 - (6c' - 8B), 64 - (6c' - 8B)). The 8
// characters of a lane start within 8 * 6 bits of 8B, so every offset is at least 58 - 48.
consteval EncodePlan MakeEncodePlan(std::size_t first, std::size_t lineChars) {
    EncodePlan plan{};
    std::size_t chr[64] = {};
    bool lineFeed[64] = {};
    for (std::size_t p = 0; p < 64; ++p) {
        const std::size_t at = first + p;
        if (lineChars == 0) {
            chr[p] = at;
        } else {
            lineFeed[p] = at % (lineChars + 1) == lineChars;
            chr[p] = at / (lineChars + 1) * lineChars + at % (lineChars + 1);
        }
        if (lineFeed[p]) plan.lineFeeds |= std::uint64_t{1} << p;
    }
    plan.load = chr[lineFeed[0] ? 1 : 0] * 6 / 8;
    for (std::size_t lane = 0; lane < 8; ++lane) {
        const std::size_t p0 = lane * 8 + (lineFeed[lane * 8] ? 1 : 0);
        const std::size_t b = chr[p0] * 6 / 8;
        for (std::size_t m = 0; m < 8; ++m) {
            const std::size_t index = b + 7 - m - plan.load;
            if (index >= 64) throw "a lane reaches outside the vector's load";
            plan.gather[lane * 8 + m] = static_cast<unsigned char>(index);
        }
        for (std::size_t p = lane * 8; p < lane * 8 + 8; ++p) {
            if (lineFeed[p]) continue;
            const std::size_t offset = chr[p] * 6 - 8 * b;
            if (offset > 58) throw "a character lies outside its lane";
            plan.shift[p] = static_cast<unsigned char>(58 - offset);
        }
    }
    return plan;
}

constexpr EncodePlan kPlainPlan = MakeEncodePlan(0, 0);

// The same with its load 16 bytes earlier, for the last vectors of an input: a whole load that
// ends where the 48 bytes end. The two low bytes of each lane, which no character uses, wrap
// around to the start of the load in the last lane (vpermb reads 6 index bits).
consteval EncodePlan MakeBackPlan() {
    EncodePlan plan = kPlainPlan;
    for (unsigned char& g : plan.gather) g = static_cast<unsigned char>((g + 16) % 64);
    return plan;
}
constexpr EncodePlan kBackPlan = MakeBackPlan();

// Four 57-byte lines (228 bytes) make four 77-character lines (308 characters), written as
// five vectors; the fifth one's last 12 characters begin the next four lines.
constexpr EncodePlan kLinePlans[5] = {
    MakeEncodePlan(0, kLineChars),   MakeEncodePlan(64, kLineChars),
    MakeEncodePlan(128, kLineChars), MakeEncodePlan(192, kLineChars),
    MakeEncodePlan(256, kLineChars),
};
constexpr std::size_t kLinesIn = 4 * kLineBytes;         // 228
constexpr std::size_t kLinesOut = 4 * (kLineChars + 1);  // 308
constexpr std::size_t kLinesRead = kLinePlans[4].load + 64;

// The mask of the first `count` bytes of a vector.
inline __mmask64 FirstBytes(std::size_t count) {
    return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
}

inline __m512i Load(const void* p) { return _mm512_loadu_si512(p); }
inline void Store(void* p, __m512i v) { _mm512_storeu_si512(p, v); }

struct EncodeVectors {
    __m512i gather, shift;
    __mmask64 chars;  // the outputs that are characters, not line feeds

    explicit EncodeVectors(const EncodePlan& plan)
        : gather(Load(plan.gather)), shift(Load(plan.shift)), chars(~plan.lineFeeds) {}
};

// The 64 outputs of a plan from the 64 input bytes `v` it loads.
inline __m512i EncodeVector(__m512i v, const EncodeVectors& plan, const __m512i& alphabet) {
    const __m512i lanes = _mm512_permutexvar_epi8(plan.gather, v);
    const __m512i values = _mm512_multishift_epi64_epi8(plan.shift, lanes);
    return _mm512_mask_permutexvar_epi8(_mm512_set1_epi8('\n'), plan.chars, values, alphabet);
}

inline __m512i AlphabetVector(const RadixAlphabet& alphabet) { return Load(alphabet.chars); }

// How the long loop of an encode treats memory, chosen by the size of the input against the
// caches (EncodeMode below).
enum class Streaming {
    kCached,    // the data fits a near cache: plain loads and stores
    kPrefetch,  // from a farther cache: the input fetched ahead of the loads
    kBypass,    // larger than the last cache: the text written past the caches
};

// How far ahead of its loads the prefetching loop fetches the input: a few hundred cycles of
// work, enough to hide the latency of the last cache level.
constexpr std::size_t kPrefetchAhead = 1024;

// Below this many bytes of input a call takes the plain loop without looking at the caches.
constexpr std::size_t kStreamingMin = 64 * 1024;

// The treatment of memory for a call whose input and output together take `footprint` bytes,
// against this CPU's caches: plain while they fit the level 2 cache (or the sizes are unknown),
// fetched ahead while they fit half the last level, and, where `canBypass`, written past the
// caches when they do not fit the last level at all.
inline Streaming ModeFor(std::size_t footprint, bool canBypass) {
    const CacheSizes& caches = CpuCacheSizes();
    if (caches.l2 == 0 || caches.l3 == 0 || footprint <= caches.l2) return Streaming::kCached;
    if (footprint <= caches.l3 / 2) return Streaming::kPrefetch;
    return footprint > caches.l3 && canBypass ? Streaming::kBypass : Streaming::kCached;
}

// Encodes the end / 3 whole groups of in[0, end), reading only in[0, n) (n >= end).
// Always inlined: as a call it would take the tables through memory and clear the upper
// registers first, which costs a short call more than the code saves.
template <Streaming kMode>
[[gnu::always_inline]] inline void EncodeGroups(const unsigned char* in, std::size_t end,
                                                std::size_t n, char* out,
                                                const __m512i& alphabetChars) {
    // Copies in registers: a store through `out` might otherwise change what a reference reads.
    const __m512i alphabet = alphabetChars;
    const EncodeVectors plan(kPlainPlan);
    std::size_t p = 0;
    char* o = out;
    if constexpr (kMode == Streaming::kBypass) {
        // One vector, then on from where the stores are aligned (as streaming stores must be),
        // redoing a few groups. REQUIRES: end >= 64, out a multiple of 4.
        Store(o, EncodeVector(Load(in), plan, alphabet));
        const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out + 64) % 64;
        if (misaligned % 4 == 0) {
            p = 48 - misaligned / 4 * 3;
            o = out + 64 - misaligned;
        }
    }
    for (; p + 208 <= n && p + 192 <= end; p += 192, o += 256) {  // reads in[p, p + 208)
        if constexpr (kMode == Streaming::kPrefetch) {
            const auto* ahead = reinterpret_cast<const char*>(in + p) + kPrefetchAhead;
            _mm_prefetch(ahead, _MM_HINT_T0);
            _mm_prefetch(ahead + 64, _MM_HINT_T0);
            _mm_prefetch(ahead + 128, _MM_HINT_T0);
        }
        const __m512i v0 = EncodeVector(Load(in + p), plan, alphabet);
        const __m512i v1 = EncodeVector(Load(in + p + 48), plan, alphabet);
        const __m512i v2 = EncodeVector(Load(in + p + 96), plan, alphabet);
        const __m512i v3 = EncodeVector(Load(in + p + 144), plan, alphabet);
        if constexpr (kMode == Streaming::kBypass) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(o), v0);
            _mm512_stream_si512(reinterpret_cast<__m512i*>(o + 64), v1);
            _mm512_stream_si512(reinterpret_cast<__m512i*>(o + 128), v2);
            _mm512_stream_si512(reinterpret_cast<__m512i*>(o + 192), v3);
        } else {
            Store(o, v0);
            Store(o + 64, v1);
            Store(o + 128, v2);
            Store(o + 192, v3);
        }
    }
    if constexpr (kMode == Streaming::kBypass) _mm_sfence();  // before the plain stores below
    for (; p + 64 <= n && p + 48 <= end; p += 48, o += 64) {  // reads in[p, p + 64)
        Store(o, EncodeVector(Load(in + p), plan, alphabet));
    }
    if (p == end) return;
    if (end >= 64) {
        // The last vectors with whole loads that end with their 48 bytes, the very last one
        // redoing groups already written rather than storing a partial vector.
        const EncodeVectors back(kBackPlan);
        for (; p + 48 < end; p += 48, o += 64) {  // reads in[p - 16, p + 48)
            Store(o, EncodeVector(Load(in + p - 16), back, alphabet));
        }
        Store(out + (end - 48) / 3 * 4, EncodeVector(Load(in + end - 64), back, alphabet));
        return;
    }
    for (; p < end; p += 48, o += 64) {  // reads in[p, p + 48) at most
        const std::size_t bytes = end - p < 48 ? end - p : 48;
        const __m512i v = _mm512_maskz_loadu_epi8(FirstBytes(bytes), in + p);
        _mm512_mask_storeu_epi8(o, FirstBytes(bytes / 3 * 4), EncodeVector(v, plan, alphabet));
    }
}

// Encodes `lines` 57-byte lines of in[0, n) as 76-character lines, each with its line feed.
void EncodeLines57(const unsigned char* in, std::size_t n, std::size_t lines, char* out,
                   const __m512i& alphabetChars) {
    const __m512i alphabet = alphabetChars;  // in a register (see EncodeGroups)
    const EncodeVectors plans[5] = {EncodeVectors(kLinePlans[0]), EncodeVectors(kLinePlans[1]),
                                    EncodeVectors(kLinePlans[2]), EncodeVectors(kLinePlans[3]),
                                    EncodeVectors(kLinePlans[4])};
    const std::size_t outEnd = lines * (kLineChars + 1);
    std::size_t l = 0, p = 0, o = 0;
    // Whole vectors while their loads stay inside in[0, n) and the fifth vector's spill inside
    // the output (the next block writes those characters again).
    for (; l + 4 <= lines && p + kLinesRead <= n && o + 320 <= outEnd;
         l += 4, p += kLinesIn, o += kLinesOut) {
        for (std::size_t k = 0; k < 5; ++k) {
            Store(out + o + 64 * k,
                  EncodeVector(Load(in + p + kLinePlans[k].load), plans[k], alphabet));
        }
    }
    for (; l < lines; l += 4, p += kLinesIn, o += kLinesOut) {
        const std::size_t q = lines - l < 4 ? lines - l : 4;
        const std::size_t bytes = q * kLineBytes, chars = q * (kLineChars + 1);
        for (std::size_t k = 0; k < 5 && 64 * k < chars; ++k) {
            const std::size_t load = kLinePlans[k].load;
            const __m512i v =
                _mm512_maskz_loadu_epi8(FirstBytes(bytes > load ? bytes - load : 0), in + p + load);
            _mm512_mask_storeu_epi8(out + o + 64 * k, FirstBytes(chars - 64 * k),
                                    EncodeVector(v, plans[k], alphabet));
        }
    }
}

// --- Decoding -------------------------------------------------------------------------------

struct DecodeVectors {
    __m512i valuesLow, valuesHigh;  // the value of each ASCII character; bit 7 set if none
    __m512i pack;                   // the 3 bytes of each 32-bit group, first byte first

    explicit DecodeVectors(const RadixAlphabet& alphabet)
        : valuesLow(Load(alphabet.values)),
          valuesHigh(Load(alphabet.values + 64)),
          pack(_mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 61, 62, 56, 57,
                               58, 52, 53, 54, 48, 49, 50, 44, 45, 46, 40, 41, 42, 36, 37, 38, 32,
                               33, 34, 28, 29, 30, 24, 25, 26, 20, 21, 22, 16, 17, 18, 12, 13, 14,
                               8, 9, 10, 4, 5, 6, 0, 1, 2)) {}
};

// 64 characters, looked up: their values, and bit 7 set where a character is outside the
// alphabet (in `bad`, the character or its value has it).
struct Looked {
    __m512i values;
    __m512i bad;
};

inline Looked Look(__m512i s, const DecodeVectors& d) {
    const __m512i values = _mm512_permutex2var_epi8(d.valuesLow, s, d.valuesHigh);
    return {values, _mm512_or_si512(values, s)};
}

inline std::uint64_t BadChars(__m512i bad) { return _mm512_movepi8_mask(bad); }

inline __m512i Groups(__m512i values) { return Base64Groups<Avx512Ops>(values); }

// The 48 bytes of 64 characters, in bytes 0-47.
inline __m512i Pack(__m512i values, const DecodeVectors& d) {
    return _mm512_permutexvar_epi8(d.pack, Groups(values));
}

// The 192 bytes of four vectors of groups (Groups), as three vectors: output vector k takes
// from group vectors k and k + 1 (vpermt2b), byte j being byte 2 - j % 3 of group j / 3.
struct JoinIndex {
    unsigned char index[64];
};

consteval JoinIndex MakeJoinIndex(std::size_t k) {
    JoinIndex join{};
    for (std::size_t p = 0; p < 64; ++p) {
        const std::size_t j = 64 * k + p, group = j / 3;
        const std::size_t from = group / 16 - k;  // 0: the first source, 1: the second
        join.index[p] = static_cast<unsigned char>(64 * from + group % 16 * 4 + 2 - j % 3);
    }
    return join;
}

constexpr JoinIndex kJoin[3] = {MakeJoinIndex(0), MakeJoinIndex(1), MakeJoinIndex(2)};

// Offset of the first group holding a bad character, given a nonzero mask.
inline std::size_t FirstBadGroup(std::uint64_t bad) {
    return static_cast<std::size_t>(__builtin_ctzll(bad)) / 4 * 4;
}

// Decodes the `chars` (at most 64, a multiple of 4) characters at in into out, with room for
// `room` bytes there. Returns the mask of the characters outside the alphabet.
inline std::uint64_t DecodeVector(const char* in, std::size_t chars, unsigned char* out,
                                  std::size_t room, const DecodeVectors& d) {
    const __mmask64 mask = FirstBytes(chars);
    const Looked a = Look(_mm512_maskz_loadu_epi8(mask, in), d);  // reads in[0, chars)
    const __m512i bytes = Pack(a.values, d);
    if (room >= 64) {
        Store(out, bytes);
    } else {
        _mm512_mask_storeu_epi8(out, FirstBytes(chars / 4 * 3), bytes);
    }
    return BadChars(a.bad) & mask;
}

template <Streaming kMode>  // always inlined, as EncodeGroups
[[gnu::always_inline]] inline std::size_t DecodeGroups(const char* in, std::size_t n,
                                                       unsigned char* out,
                                                       const DecodeVectors& tables) {
    const DecodeVectors d = tables;  // in registers (see EncodeGroups)
    const std::size_t n4 = n / 4 * 4, outLimit = n / 4 * 3;
    std::size_t i = 0, o = 0;
    const __m512i join0 = Load(kJoin[0].index), join1 = Load(kJoin[1].index),
                  join2 = Load(kJoin[2].index);
    const auto misaligned = reinterpret_cast<std::uintptr_t>(in) % 64;
    if (n4 >= 1024 && misaligned % 4 == 0 && misaligned != 0) {
        // One short vector first, so that the loads below are aligned and none splits a cache
        // line.
        i = 64 - misaligned;
        o = i / 4 * 3;
        if (const std::uint64_t m = DecodeVector(in, i, out, outLimit, d)) return FirstBadGroup(m);
    }
    // Four vectors at a time: their 192 bytes as three stores.
    for (; i + 256 <= n4; i += 256, o += 192) {  // reads in[i, i + 256)
        if constexpr (kMode == Streaming::kPrefetch) {
            for (std::size_t k = 0; k < 256; k += 64) {
                _mm_prefetch(in + i + kPrefetchAhead + k, _MM_HINT_T0);
            }
        }
        const Looked a = Look(Load(in + i), d);
        const Looked b = Look(Load(in + i + 64), d);
        const Looked c = Look(Load(in + i + 128), d);
        const Looked e = Look(Load(in + i + 192), d);
        const __m512i ga = Groups(a.values), gb = Groups(b.values), gc = Groups(c.values),
                      ge = Groups(e.values);
        Store(out + o, _mm512_permutex2var_epi8(ga, join0, gb));
        Store(out + o + 64, _mm512_permutex2var_epi8(gb, join1, gc));
        Store(out + o + 128, _mm512_permutex2var_epi8(gc, join2, ge));
        const __m512i any = _mm512_ternarylogic_epi64(_mm512_or_si512(a.bad, b.bad), c.bad, e.bad,
                                                      0xFE);  // a | b | c
        if (BadChars(any) != 0) {
            const Looked* v[4] = {&a, &b, &c, &e};
            for (std::size_t k = 0;; ++k) {
                if (const std::uint64_t m = BadChars(v[k]->bad))
                    return i + 64 * k + FirstBadGroup(m);
            }
        }
    }
    for (; i + 64 <= n4; i += 64, o += 48) {  // reads in[i, i + 64)
        const Looked a = Look(Load(in + i), d);
        const __m512i bytes = Pack(a.values, d);
        if (o + 64 <= outLimit) {
            Store(out + o, bytes);
        } else {
            _mm512_mask_storeu_epi8(out + o, FirstBytes(48), bytes);
        }
        if (const std::uint64_t m = BadChars(a.bad)) return i + FirstBadGroup(m);
    }
    if (i == n4) return n4;
    if (n4 < 64) {
        const std::uint64_t m = DecodeVector(in, n4, out, outLimit, d);
        return m != 0 ? FirstBadGroup(m) : n4;
    }
    // The last 64 characters, redoing valid groups rather than loading a partial vector.
    const std::size_t s = n4 - 64;
    const Looked a = Look(Load(in + s), d);
    _mm512_mask_storeu_epi8(out + s / 4 * 3, FirstBytes(48), Pack(a.values, d));
    const std::uint64_t m = BadChars(a.bad);
    return m != 0 ? s + FirstBadGroup(m) : n4;
}

// True when in[e, e + len) is the line end of length len (1: "\n", 2: "\r\n").
// REQUIRES: e + len <= n.
inline bool IsLineEnd(const char* in, std::size_t e, std::size_t len) {
    return len == 1 ? in[e] == '\n' : in[e] == '\r' && in[e + 1] == '\n';
}

// Four lines of `stride` characters (76 and a line end) from in: characters 0-63 of each
// line as one vector, characters 60-75 of all four in the four 128-bit lanes of a fifth.
// Writes their 228 bytes to out[0, 228) and returns whether every character is in the
// alphabet (out may then hold scratch). Reads only the four lines' characters.
inline bool DecodeFourLines(const char* in, std::size_t stride, unsigned char* out,
                            const DecodeVectors& d, __m512i packLanes) {
    const char* l1 = in + stride;
    const char* l2 = in + 2 * stride;
    const char* l3 = in + 3 * stride;
    const Looked h0 = Look(Load(in), d);
    const Looked h1 = Look(Load(l1), d);
    const Looked h2 = Look(Load(l2), d);
    const Looked h3 = Look(Load(l3), d);
    auto load16 = [](const char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    __m512i tails = _mm512_castsi128_si512(load16(in + 60));
    tails = _mm512_inserti32x4(tails, load16(l1 + 60), 1);
    tails = _mm512_inserti32x4(tails, load16(l2 + 60), 2);
    tails = _mm512_inserti32x4(tails, load16(l3 + 60), 3);
    const Looked t = Look(tails, d);
    const __m512i tailBytes = _mm512_shuffle_epi8(Groups(t.values), packLanes);
    // Line q's 57 bytes: 48 from its first vector, bytes 45-56 from its lane of the fifth.
    // Each store's bytes past the line's are written again by the next line's stores; the
    // last line's are masked off.
    Store(out, Pack(h0.values, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 45), _mm512_castsi512_si128(tailBytes));
    Store(out + 57, Pack(h1.values, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 102),
                     _mm512_extracti32x4_epi32(tailBytes, 1));
    Store(out + 114, Pack(h2.values, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 159),
                     _mm512_extracti32x4_epi32(tailBytes, 2));
    _mm512_mask_storeu_epi8(out + 171, FirstBytes(48), Pack(h3.values, d));
    _mm_mask_storeu_epi8(out + 216, 0x0FFF, _mm512_extracti32x4_epi32(tailBytes, 3));
    const __m512i any = _mm512_ternarylogic_epi64(
        _mm512_ternarylogic_epi64(h0.bad, h1.bad, h2.bad, 0xFE), h3.bad, t.bad, 0xFE);
    return BadChars(any) == 0;
}

// 76-character lines. Runs of lines with the same line end go four at a time, their starts
// computed from that length (and their ends checked apart), so that no load waits for the
// line end before it; one line at a time where the ends change, at a defect and at the end.
Base64LinesDecoded DecodeLines76(const char* in, std::size_t n, unsigned char* out, bool crlf,
                                 const DecodeVectors& tables) {
    const DecodeVectors d = tables;  // in registers (see EncodeGroups)
    const __m512i packLanes = Base64PackLanes<Avx512Ops>();
    std::size_t i = 0, o = 0;
    // The line end of the last line (at first the first line's), assumed for the next ones.
    std::size_t endLen = n > kLineChars && Base64LineEnd(in, kLineChars, n, crlf) == 2 ? 2 : 1;
    for (;;) {
        const std::size_t stride = kLineChars + endLen;
        // i + 4 * stride <= n: all four lines and their ends are inside in[0, n).
        while (n - i >= 4 * stride && IsLineEnd(in, i + kLineChars, endLen) &&
               IsLineEnd(in, i + stride + kLineChars, endLen) &&
               IsLineEnd(in, i + 2 * stride + kLineChars, endLen) &&
               IsLineEnd(in, i + 3 * stride + kLineChars, endLen) &&
               DecodeFourLines(in + i, stride, out + o, d, packLanes)) {
            i += 4 * stride;
            o += 4 * kLineBytes;
        }
        // Up to four lines one at a time, then on in fours when all four were whole.
        for (std::size_t q = 0; q < 4; ++q) {
            if (n - i <= kLineChars) return {i, o};
            endLen = Base64LineEnd(in, i + kLineChars, n, crlf);
            if (endLen == 0 ||
                DecodeGroups<Streaming::kCached>(in + i, kLineChars, out + o, d) != kLineChars) {
                return {i, o};
            }
            i += kLineChars + endLen;
            o += kLineBytes;
        }
    }
}

// The long calls, apart so that the short ones save no registers for the look-up. Streaming
// stores need the text at a multiple of 4 bytes (EncodeGroups aligns it from there).
[[gnu::noinline]] void EncodeLong(const unsigned char* in, std::size_t end, std::size_t n,
                                  char* out, const RadixAlphabet& alphabet) {
    const bool canBypass = reinterpret_cast<std::uintptr_t>(out) % 4 == 0;
    switch (ModeFor(end / 3 * 7, canBypass)) {
        case Streaming::kCached:
            EncodeGroups<Streaming::kCached>(in, end, n, out, AlphabetVector(alphabet));
            break;
        case Streaming::kPrefetch:
            EncodeGroups<Streaming::kPrefetch>(in, end, n, out, AlphabetVector(alphabet));
            break;
        case Streaming::kBypass:
            EncodeGroups<Streaming::kBypass>(in, end, n, out, AlphabetVector(alphabet));
            break;
    }
}

}  // namespace

std::size_t Base64EncodeAvx512(const unsigned char* in, std::size_t n, char* out,
                               const RadixAlphabet& alphabet) {
    const std::size_t end = n / 3 * 3;
    if (end < kStreamingMin) {
        EncodeGroups<Streaming::kCached>(in, end, n, out, AlphabetVector(alphabet));
    } else {
        EncodeLong(in, end, n, out, alphabet);
    }
    return end;
}

std::size_t Base64EncodeLinesAvx512(const unsigned char* in, std::size_t n, char* out,
                                    std::size_t lineBytes, const RadixAlphabet& alphabet) {
    if (lineBytes != kLineBytes) {
        return Base64EncodeLinesWith(Base64EncodeAvx512, in, n, out, lineBytes, alphabet);
    }
    const std::size_t lines = n / lineBytes;
    EncodeLines57(in, n, lines, out, AlphabetVector(alphabet));
    return lines * lineBytes;
}

std::size_t Base64DecodeAvx512(const char* in, std::size_t n, unsigned char* out,
                               const RadixAlphabet& alphabet) {
    if (n < kStreamingMin || ModeFor(n / 4 * 7, false) != Streaming::kPrefetch) {
        return DecodeGroups<Streaming::kCached>(in, n, out, DecodeVectors(alphabet));
    }
    return DecodeGroups<Streaming::kPrefetch>(in, n, out, DecodeVectors(alphabet));
}

Base64LinesDecoded Base64DecodeLinesAvx512(const char* in, std::size_t n, unsigned char* out,
                                           std::size_t lineChars, bool crlf,
                                           const RadixAlphabet& alphabet) {
    if (lineChars != kLineChars) {
        return Base64DecodeLinesWith(Base64DecodeAvx512, in, n, out, lineChars, crlf, alphabet);
    }
    return DecodeLines76(in, n, out, crlf, DecodeVectors(alphabet));
}

}  // namespace textkit::internal
