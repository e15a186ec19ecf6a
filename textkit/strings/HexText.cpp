// Conversion between bytes and "0x" hexadecimal text. The kernels do the runs of whole blocks;
// this file does the prefix, the tails, the whitespace and the phase of an odd digit count.
#include <climits>

#include "textkit/strings/StringUtils.h"
#include "textkit/radix/internal/HexKernels.h"
#include "textkit/radix/internal/HexTables.h"
#include "textkit/strings/internal/HexText.h"
#include "textkit/strings/internal/StringBuilding.h"

namespace textkit::internal {
namespace {

bool HasHexPrefix(const std::string& s) {
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

// Counts the digits of src[0, n) into *digits; false at the first byte that is neither a digit
// nor whitespace (the count then holds the digits before it).
bool ScanDigits(const HexKernel& kernel, const char* src, std::size_t n, std::size_t* digits) {
    std::size_t count = 0;
    std::size_t i = kernel.scan(src, n, &count);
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

// How far the portable loop goes after a kernel call that converted nothing before it tries the
// kernel again: kMinBackoff bytes at first, twice as far after each further failure.
constexpr std::size_t kMinBackoff = 16;
constexpr std::size_t kMaxBackoff = 4096;

}  // namespace

std::string ToHexStringWith(const HexKernel& kernel, const std::string& s) {
    const std::size_t n = s.size();
    return MakeString(2 + 2 * n, [&](char* out) {
        out[0] = '0';
        out[1] = 'x';
        const auto* src = reinterpret_cast<const unsigned char*>(s.data());
        char* dst = out + 2;
        const std::size_t done = kernel.encode(src, n, dst);
        HexEncodeScalar(src + done, n - done, dst + 2 * done);
        return 2 + 2 * n;
    });
}

bool IsHexStringWith(const HexKernel& kernel, const std::string& s, std::size_t* digitCount) {
    std::size_t count = 0;
    if (digitCount != nullptr) *digitCount = 0;
    if (!HasHexPrefix(s)) return false;
    const bool ok = ScanDigits(kernel, s.data() + 2, s.size() - 2, &count);
    if (digitCount != nullptr) *digitCount = count;
    return ok;
}

std::string FromHexStringWith(const HexKernel& kernel, const std::string& s) {
    std::size_t count = 0;
    if (!IsHexStringWith(kernel, s, &count)) return s;
    const char* src = s.data() + 2;
    const std::size_t n = s.size() - 2;
    // An odd count reads as if a "0" stood before the first digit, so the size is exact.
    const std::size_t size = count / 2 + count % 2;
    return MakeString(size, [&](char* out) {
        auto* dst = reinterpret_cast<unsigned char*>(out);
        std::size_t i = 0, o = 0;
        unsigned high = 0;  // the first digit of a byte, while phase == 1
        std::size_t phase = count % 2;
        // The kernel is tried at the start and after each whitespace, where a new run of digits
        // may begin. After an attempt that converted nothing the next one waits for `backoff`
        // more bytes, doubled at each failure, so that text with whitespace every few bytes
        // costs little more than the portable loop alone.
        bool after_space = true;
        std::size_t retry = 0, backoff = kMinBackoff;
        while (i < n) {
            if (after_space && phase == 0 && i >= retry) {
                const std::size_t done = kernel.decode(src + i, n - i, dst + o);
                i += done;
                o += done / 2;
                if (i >= n) break;
                after_space = false;
                if (done == 0) {
                    retry = i + backoff;
                    backoff = backoff < kMaxBackoff ? 2 * backoff : kMaxBackoff;
                } else {
                    backoff = kMinBackoff;
                }
            }
            const std::uint8_t v = kHexValue[static_cast<unsigned char>(src[i])];
            if (v >= 16) {  // whitespace: the scan has ruled out anything else
                ++i;
                after_space = true;
            } else if (phase == 1) {
                dst[o++] = static_cast<unsigned char>(high << 4 | v);
                phase = 0;
                ++i;
            } else if (i + 1 < n && kHexValue[static_cast<unsigned char>(src[i + 1])] < 16) {
                dst[o++] = static_cast<unsigned char>(
                    v << 4 | kHexValue[static_cast<unsigned char>(src[i + 1])]);
                i += 2;
            } else {
                high = v;
                phase = 1;
                ++i;
            }
        }
        return o;
    });
}

}  // namespace textkit::internal

std::string StringUtils::toHexString(const std::string& s) {
    return textkit::internal::ToHexStringWith(textkit::internal::ActiveHexKernel(), s);
}

bool StringUtils::isHexString(const std::string& s, int* digitCount) {
    std::size_t count = 0;
    const bool ok = textkit::internal::IsHexStringWith(textkit::internal::ActiveHexKernel(), s,
                                                       digitCount != nullptr ? &count : nullptr);
    // A text of more than INT_MAX digits reports INT_MAX.
    if (digitCount != nullptr) *digitCount = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    return ok;
}

std::string StringUtils::fromHexString(const std::string& s) {
    return textkit::internal::FromHexStringWith(textkit::internal::ActiveHexKernel(), s);
}
