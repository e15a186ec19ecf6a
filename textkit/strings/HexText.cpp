// Conversion between bytes and "0x" hexadecimal text. The kernels do the runs of whole blocks;
// this file does the prefix, the tails, the whitespace and the phase of an odd digit count.
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textkit/radix/internal/HexTables.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/CompactKernels.h"
#include "textkit/strings/internal/HexText.h"
#include "textkit/strings/internal/StringBuilding.h"

namespace textkit::internal {
namespace {

bool HasHexPrefix(const std::string& s) {
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

// Counts the digits of src[0, n) into *digits; false at the first byte that is neither a digit
// nor whitespace (the count then holds the digits before it).
bool ScanDigits(const RadixKernel& kernel, const char* src, std::size_t n, std::size_t* digits) {
    std::size_t count = 0;
    std::size_t i = kernel.scanHex(src, n, &count);
    for (; i < n; ++i) {
        const std::uint8_t v = kHexValue[static_cast<unsigned char>(src[i])];
        if (v < 16) {
            ++count;
        } else if (v != kHexWhitespace) {
            *digits = count;
            return false;
        }
    }
    *digits = count;
    return true;
}

// Digits are gathered this many bytes of text at a time when whitespace has to come out, so
// that the gathered digits are decoded while they are still in the nearest cache.
constexpr std::size_t kCompactChunk = 4096;

// The compaction stores digits to a scratch buffer while its loads run ahead in the text. The
// core first matches a load against the stores in flight by the low 12 bits of the address: when
// the scratch lies a little above the text modulo a page, the loads of the text catch up with
// the stores (they advance faster by the whitespace they drop), match them falsely, and the
// loop runs at half speed or less. The stack's place within its page changes from one process
// to the next, so a scratch buffer on the stack made some processes fast and others slow. The
// scratch therefore starts this many bytes below the text modulo a page (more than the digits
// carried to its front), so that its stores stay behind the loads for the whole chunk.
constexpr std::size_t kScratchLag = 256;
constexpr std::size_t kPage = 4096;

// The start of a scratch buffer of n bytes for the chunks of text that start at `text`, inside
// area[0, n + kPage).
char* PlaceScratch(char* area, const char* text) {
    const auto a = reinterpret_cast<std::uintptr_t>(area);
    const auto want = reinterpret_cast<std::uintptr_t>(text) - kScratchLag;
    return area + ((want - a) & (kPage - 1));
}

// Decodes digits[0, k) (k even, digits only) to k / 2 bytes at dst: the kernel's whole
// blocks, then the portable kernel for the rest.
void DecodeDigits(const RadixKernel& kernel, const char* digits, std::size_t k,
                  unsigned char* dst) {
    const std::size_t done = kernel.decode16(digits, k, dst, kHexAlphabet);
    Base16DecodeScalar(digits + done, k - done, dst + done / 2, kHexAlphabet);
}

// The bytes of text[0, n), which holds digits only; an odd count reads as if a "0" stood
// before the first digit.
std::size_t DecodeUnspaced(const RadixKernel& kernel, const char* text, std::size_t n,
                           unsigned char* dst) {
    std::size_t o = 0;
    if (n % 2 == 1) {
        dst[o++] = kHexValue[static_cast<unsigned char>(text[0])];
        ++text;
        --n;
    }
    DecodeDigits(kernel, text, n, dst + o);
    return o + n / 2;
}

// The bytes of text[0, n), which holds `count` digits and some whitespace: the whitespace is
// taken out a chunk at a time into a small buffer, whose digits are then decoded. A digit left
// over at the end of a chunk (the first of a pair) moves to the front of the next; an odd count
// starts with a "0" there.
std::size_t DecodeSpaced(const RadixKernel& kernel, const CompactKernel& compact, const char* text,
                         std::size_t n, std::size_t count, unsigned char* dst) {
    char area[kCompactChunk + 1 + kPage];
    char* const digits = PlaceScratch(area, text);
    std::size_t carry = 0, o = 0;
    if (count % 2 == 1) digits[carry++] = '0';
    for (std::size_t i = 0; i < n; i += kCompactChunk) {
        const std::size_t len = n - i < kCompactChunk ? n - i : kCompactChunk;
        const std::size_t k = carry + compact.compact(text + i, len, digits + carry);
        const std::size_t pairs = k / 2;
        DecodeDigits(kernel, digits, 2 * pairs, dst + o);
        o += pairs;
        carry = k % 2;
        if (carry == 1) digits[0] = digits[k - 1];
    }
    return o;
}

#if defined(__SSE2__)
// The bytes of the eight digit pairs in c, in the low half; *digits gets a bit set for each of
// its bytes that is a digit (either case), as in the kernels' classification.
inline __m128i PairsFromDigits(__m128i c, unsigned* digits) {
    const __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    // "A"-"F" and "a"-"f" (and nothing else) become "a"-"f" when bit 5 is set.
    const __m128i l = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
    *digits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)));
    const __m128i v = _mm_or_si128(_mm_and_si128(isDigit, d),
                                   _mm_andnot_si128(isDigit, _mm_add_epi8(l, _mm_set1_epi8(10))));
    // Each 16-bit lane holds a pair, first digit in its low byte: 16 * first + second.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi16(0xF0)),
                                       _mm_srli_epi16(v, 8));
    return _mm_packus_epi16(pairs, pairs);
}

template <typename T>
T Load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

// The pieces of 16, 8 or 4 digits overlap at the end instead of running past it.
bool DecodeShortHexDigits(const char* text, std::size_t n, unsigned char* dst) {
    unsigned digits = 0;
    if (n >= 16) {
        unsigned all = 0xFFFF;
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i / 2), PairsFromDigits(c, &digits));
            all &= digits;
        }
        if (i < n) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + n / 2 - 8),
                             PairsFromDigits(c, &digits));
            all &= digits;
        }
        return all == 0xFFFF;
    }
    if (n >= 8) {  // the first and the last 8 digits, overlapping below 16
        const __m128i c =
            _mm_set_epi64x(Load<std::int64_t>(text + n - 8), Load<std::int64_t>(text));
        const __m128i bytes = PairsFromDigits(c, &digits);
        Store(dst, static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes)));
        Store(dst + n / 2 - 4,
              static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(bytes, 32))));
        return digits == 0xFFFF;
    }
    if (n >= 4) {  // the first and the last 4
        const __m128i c = _mm_cvtsi64_si128(static_cast<std::int64_t>(
            Load<std::uint32_t>(text) | std::uint64_t{Load<std::uint32_t>(text + n - 4)} << 32));
        const auto bytes =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(PairsFromDigits(c, &digits)));
        Store(dst, static_cast<std::uint16_t>(bytes));
        Store(dst + n / 2 - 2, static_cast<std::uint16_t>(bytes >> 16));
        return (digits & 0xFF) == 0xFF;
    }
    if (n == 2) {
        const std::uint8_t hi = kHexValue[static_cast<unsigned char>(text[0])];
        const std::uint8_t lo = kHexValue[static_cast<unsigned char>(text[1])];
        dst[0] = static_cast<unsigned char>(hi << 4 | lo);
        return (hi | lo) < 16;
    }
    return true;
}
#else
}  // namespace

bool DecodeShortHexDigits(const char* text, std::size_t n, unsigned char* dst) {
    return Base16DecodeScalar(text, n, dst, kHexAlphabet) == n;
}
#endif

namespace {

// What a reading of the text as if its digit count were even found.
enum class EvenReading { kDecoded, kBadByte, kOddCount };

// Digits the kernel leaves at the end of a chunk (fewer than a few of its blocks) wait for the
// next chunk rather than go through the portable loop; more than this are decoded at once.
constexpr std::size_t kCarryLimit = 256;

// Checks and decodes text[0, n) in one pass, reading it as if its digit count were even: the
// kernel's digit blocks from the start straight from the text, then the rest a chunk at a time
// through the whitespace removal, which checks the bytes it drops (the digit kernels stop at a
// byte that is not a digit). *written gets the number of bytes at dst (at most n / 2) when the
// text is good; an odd count only shows at the end, when the last digit has no partner.
EvenReading ReadAsEven(const RadixKernel& kernel, const CompactKernel& compact, const char* text,
                       std::size_t n, unsigned char* dst, std::size_t* written) {
    std::size_t i = kernel.decode16(text, n, dst, kHexAlphabet);
    std::size_t o = i / 2, carry = 0;
    // A short even rest of digits only (the end of a text without whitespace).
    if (n - i <= kShortHexDigits && (n - i) % 2 == 0 &&
        DecodeShortHexDigits(text + i, n - i, dst + o)) {
        *written = o + (n - i) / 2;
        return EvenReading::kDecoded;
    }
    // Every chunk starts at the same place in a page as the first.
    char area[kCarryLimit + kCompactChunk + kPage];
    char* const digits = PlaceScratch(area, text + i);
    for (; i < n; i += kCompactChunk) {
        const std::size_t len = n - i < kCompactChunk ? n - i : kCompactChunk;
        const std::size_t kept = compact.compact(text + i, len, digits + carry);
        if (kept == kCompactBadByte) return EvenReading::kBadByte;
        const std::size_t k = carry + kept;
        // Writes within dst[o, o + k / 2): the digits in the buffer have not been decoded yet.
        std::size_t done = kernel.decode16(digits, k, dst + o, kHexAlphabet);
        if (k - done > kCarryLimit) {
            const std::size_t even = (k - done) / 2 * 2;
            if (Base16DecodeScalar(digits + done, even, dst + o + done / 2, kHexAlphabet) != even) {
                return EvenReading::kBadByte;
            }
            done += even;
        }
        o += done / 2;
        carry = k - done;
        std::memmove(digits, digits + done, carry);
    }
    const std::size_t even = carry / 2 * 2;
    if (Base16DecodeScalar(digits, even, dst + o, kHexAlphabet) != even) {
        return EvenReading::kBadByte;
    }
    o += even / 2;
    *written = o;
    if (carry == even) return EvenReading::kDecoded;
    return kHexValue[static_cast<unsigned char>(digits[even])] < 16 ? EvenReading::kOddCount
                                                                    : EvenReading::kBadByte;
}

}  // namespace

std::string ToHexStringWith(const RadixKernel& kernel, const std::string& s) {
    const std::size_t n = s.size();
    return MakeString(2 + 2 * n, [&](char* out) {
        out[0] = '0';
        out[1] = 'x';
        const auto* src = reinterpret_cast<const unsigned char*>(s.data());
        char* dst = out + 2;
        const std::size_t done = kernel.encode16(src, n, dst, kHexAlphabet);
        Base16EncodeScalar(src + done, n - done, dst + 2 * done, kHexAlphabet);
        return 2 + 2 * n;
    });
}

bool IsHexStringWith(const RadixKernel& kernel, const std::string& s, std::size_t* digitCount) {
    std::size_t count = 0;
    if (digitCount != nullptr) *digitCount = 0;
    if (!HasHexPrefix(s)) return false;
    const bool ok = ScanDigits(kernel, s.data() + 2, s.size() - 2, &count);
    if (digitCount != nullptr) *digitCount = count;
    return ok;
}

std::string FromHexStringWith(const RadixKernel& kernel, const CompactKernel& compact,
                              const std::string& s) {
    if (!HasHexPrefix(s)) return s;
    const char* text = s.data() + 2;
    const std::size_t n = s.size() - 2;
    // Most texts have an even count: one pass checks and decodes them.
    EvenReading reading = EvenReading::kDecoded;
    std::size_t pairs = 0;
    std::string out = MakeString(n / 2, [&](char* data) {
        reading =
            ReadAsEven(kernel, compact, text, n, reinterpret_cast<unsigned char*>(data), &pairs);
        return reading == EvenReading::kDecoded ? pairs : 0;
    });
    if (reading == EvenReading::kDecoded) return out;
    if (reading == EvenReading::kBadByte) return s;
    // An odd count, now known, reads as if a "0" stood before the first digit.
    const std::size_t count = 2 * pairs + 1;
    return MakeString(pairs + 1, [&](char* data) {
        auto* dst = reinterpret_cast<unsigned char*>(data);
        return count == n ? DecodeUnspaced(kernel, text, n, dst)
                          : DecodeSpaced(kernel, compact, text, n, count, dst);
    });
}

std::string FromHexStringWith(const RadixKernel& kernel, const std::string& s) {
    return FromHexStringWith(kernel, ActiveCompactKernel(), s);
}

bool FromShortHexString(const std::string& s, std::string* out) {
    if (!HasHexPrefix(s) || s.size() - 2 > kShortHexDigits) return false;
    const char* text = s.data() + 2;
    const std::size_t n = s.size() - 2;
    bool ok = true;
    out->resize_and_overwrite((n + 1) / 2, [&](char* data, std::size_t) {
        auto* dst = reinterpret_cast<unsigned char*>(data);
        if (n % 2 == 0) {
            ok = DecodeShortHexDigits(text, n, dst);
        } else {  // read as if a "0" stood before the first digit
            const std::uint8_t v = kHexValue[static_cast<unsigned char>(text[0])];
            dst[0] = v;
            ok = DecodeShortHexDigits(text + 1, n - 1, dst + 1) && v < 16;
        }
        return (n + 1) / 2;
    });
    return ok;
}

}  // namespace textkit::internal

std::string StringUtils::toHexString(const std::string& s) {
    return textkit::internal::ToHexStringWith(textkit::internal::ActiveRadixKernel(), s);
}

bool StringUtils::isHexString(const std::string& s, int* digitCount) {
    std::size_t count = 0;
    const bool ok = textkit::internal::IsHexStringWith(textkit::internal::ActiveRadixKernel(), s,
                                                       digitCount != nullptr ? &count : nullptr);
    // A text of more than INT_MAX digits reports INT_MAX.
    if (digitCount != nullptr) *digitCount = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    return ok;
}

std::string StringUtils::fromHexString(const std::string& s) {
    // One result variable for both paths, so that it is built in place.
    std::string out;
    if (!textkit::internal::FromShortHexString(s, &out)) {
        out = textkit::internal::FromHexStringWith(textkit::internal::ActiveRadixKernel(), s);
    }
    return out;
}
