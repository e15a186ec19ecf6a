// Conversion between bytes and "0x" hexadecimal text. The kernels do the runs of whole blocks;
// this file does the prefix, the tails, the whitespace and the phase of an odd digit count.
#include <climits>
#include <cstdint>
#include <cstring>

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
    return textkit::internal::FromHexStringWith(textkit::internal::ActiveRadixKernel(), s);
}
