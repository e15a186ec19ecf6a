// Base58 encoding and decoding in 32-bit limbs (see Base58.h for the bounds).
#include "textkit/radix/internal/Base58.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace textkit::internal {
namespace {

constexpr std::uint32_t kLimbBase = 58u * 58u * 58u * 58u * 58u;  // 58^5 < 2^30
constexpr std::size_t kStackLimbs = 1024;

// Limb storage: on the stack for the usual sizes, else on the heap.
class Limbs {
  public:
    explicit Limbs(std::size_t count) {
        if (count > kStackLimbs) {
            heap_.reset(new std::uint32_t[count]);
            data_ = heap_.get();
        }
    }
    std::uint32_t* data() { return data_; }

  private:
    std::uint32_t stack_[kStackLimbs];
    std::unique_ptr<std::uint32_t[]> heap_;
    std::uint32_t* data_ = stack_;
};

// ceil(n * num / 10000) without overflow, for n below SIZE_MAX / 2.
std::size_t Scale(std::size_t n, std::size_t num) {
    return n / 10000 * num + (n % 10000 * num + 9999) / 10000;
}

}  // namespace

std::size_t Base58EncodedBound(std::size_t bytes) {
    // log(256) / log(58) = 1.365658...: m bytes of number make at most ceil(1.3657 m) digits,
    // and a leading zero byte one character.
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
        return std::numeric_limits<std::size_t>::max();
    }
    return Scale(bytes, 13657);
}

std::size_t Base58DecodedBound(std::size_t chars, std::size_t leading) {
    // log(58) / log(256) = 0.732247..., rounded up: a text of 27313 digits holds 20000 bytes.
    return leading + Scale(chars - leading, 7323);
}

std::size_t Base58Encode(const unsigned char* in, std::size_t n, char* out,
                         const RadixAlphabet& alphabet) {
    const char* const chars = alphabet.chars;
    std::size_t zeros = 0;
    while (zeros < n && in[zeros] == 0) ++zeros;
    for (std::size_t k = 0; k < zeros; ++k) out[k] = chars[0];
    const std::size_t m = n - zeros;
    if (m == 0) return zeros;
    // A limb holds log2(58^5) = 29.29 bits.
    Limbs storage(m * 8 / 29 + 2);
    std::uint32_t* const limb = storage.data();
    std::size_t count = 0;
    // The number times 2^(8c) plus the next c bytes, c = 4 but for the first step.
    for (std::size_t i = zeros; i < n;) {
        const std::size_t c = i == zeros && m % 4 != 0 ? m % 4 : 4;
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < c; ++k) carry = carry << 8 | in[i + k];
        i += c;
        const unsigned shift = static_cast<unsigned>(8 * c);
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint64_t t = (std::uint64_t{limb[j]} << shift) + carry;
            limb[j] = static_cast<std::uint32_t>(t % kLimbBase);
            carry = t / kLimbBase;
        }
        while (carry != 0) {
            limb[count++] = static_cast<std::uint32_t>(carry % kLimbBase);
            carry /= kLimbBase;
        }
    }
    // The top limb without its leading zero digits, then five digits per limb.
    char* o = out + zeros;
    char top[5];
    int t = 0;
    for (std::uint32_t v = limb[count - 1]; v != 0; v /= 58) top[t++] = chars[v % 58];
    while (t > 0) *o++ = top[--t];
    for (std::size_t j = count - 1; j-- > 0;) {
        std::uint32_t v = limb[j];
        for (int k = 4; k >= 0; --k) {
            o[k] = chars[v % 58];
            v /= 58;
        }
        o += 5;
    }
    return static_cast<std::size_t>(o - out);
}

Base58Decoded Base58Decode(const char* text, std::size_t n, unsigned char* out,
                           const RadixAlphabet& alphabet) {
    const unsigned char* const values = alphabet.values;
    for (std::size_t p = 0; p < n; ++p) {
        if (values[static_cast<unsigned char>(text[p])] == kRadixInvalid) return {false, p, 0};
    }
    std::size_t ones = 0;
    while (ones < n && values[static_cast<unsigned char>(text[ones])] == 0) ++ones;
    if (out != nullptr) {
        for (std::size_t k = 0; k < ones; ++k) out[k] = 0;
    }
    const std::size_t m = n - ones;
    if (m == 0) return {true, n, ones};
    // A character adds log2(58) = 5.86 bits; a limb holds 32.
    Limbs storage(m * 3 / 16 + 2);
    std::uint32_t* const limb = storage.data();
    std::size_t count = 0;
    // The number times 58^c plus the next c digits, c = 5 but for the first step.
    for (std::size_t i = ones; i < n;) {
        const std::size_t c = i == ones && m % 5 != 0 ? m % 5 : 5;
        std::uint64_t carry = 0;
        std::uint64_t scale = 1;
        for (std::size_t k = 0; k < c; ++k) {
            carry = carry * 58 + values[static_cast<unsigned char>(text[i + k])];
            scale *= 58;
        }
        i += c;
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint64_t t = std::uint64_t{limb[j]} * scale + carry;
            limb[j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        while (carry != 0) {
            limb[count++] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }
    // The number's bytes, most significant first, without leading zero bytes.
    unsigned topBytes = 4;
    while (topBytes > 1 && (limb[count - 1] >> (8 * (topBytes - 1))) == 0) --topBytes;
    const std::size_t written = ones + topBytes + 4 * (count - 1);
    if (out != nullptr) {
        unsigned char* o = out + ones;
        for (unsigned k = topBytes; k-- > 0;)
            *o++ = static_cast<unsigned char>(limb[count - 1] >> (8 * k));
        for (std::size_t j = count - 1; j-- > 0;) {
            o[0] = static_cast<unsigned char>(limb[j] >> 24);
            o[1] = static_cast<unsigned char>(limb[j] >> 16);
            o[2] = static_cast<unsigned char>(limb[j] >> 8);
            o[3] = static_cast<unsigned char>(limb[j]);
            o += 4;
        }
    }
    return {true, n, written};
}

}  // namespace textkit::internal
