// The strict block codecs: bulk loops from the kernel tables for the long middle of a buffer,
// portable code for the last groups, the padding and the exact position of a fault. Each
// family of encodings (Encodings.h) has its own portable code; Base58 has no groups and is
// the big-number conversion of Base58.h.
#include "textkit/codec/BlockCodec.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

#include "textkit/codec/internal/BlockCodecImpl.h"
#include "textkit/codec/internal/Encodings.h"
#include "textkit/radix/internal/Base58.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit {
namespace internal {
namespace {

constexpr std::size_t kMaxSize = std::numeric_limits<std::size_t>::max();

// The group shape of a character width, as constants, so that the portable loops below unroll:
// the fewest characters that make whole bytes.
template <unsigned kBits>
struct Shape {
    static constexpr unsigned kChars = std::lcm(kBits, 8u) / kBits;
    static constexpr unsigned kBytes = std::lcm(kBits, 8u) / 8;
};

// Whether a last group of k data characters can end a text: its bits make whole bytes with
// fewer than one character's worth left over (k = 0 is the empty last group).
template <unsigned kBits>
bool ValidTail(std::size_t k) {
    return (k * kBits) % 8 < kBits;
}

using Info = EncodingInfo;

bool InAlphabet(const BlockTraits& t, char c) {
    return t.alphabet->values[static_cast<unsigned char>(c)] != kRadixInvalid;
}

// Trailing "=" characters are not data: the decoded length is that of the text before them.
std::size_t DataLength(const BlockTraits& t, const char* text, std::size_t n) {
    if (t.info.padded) {
        while (n > 0 && text[n - 1] == '=') --n;
    }
    return n;
}

// The bytes of `chars` data characters: whole groups, and what a short last group holds.
std::size_t BytesOf(const BlockTraits& t, std::size_t chars) {
    const Info& e = t.info;
    const std::size_t whole = chars / e.groupChars * e.groupBytes;
    const std::size_t rest = chars % e.groupChars;
    if (t.family == Family::Z85) return whole + (rest > 0 ? rest - 1 : 0);
    return whole + rest * t.bits / 8;
}

// Decodes one whole group at text into out (when not null); false, writing nothing, when a
// character is outside the alphabet.
template <unsigned kBits>
bool DecodeGroup(const unsigned char* values, const char* text, unsigned char* out) {
    constexpr unsigned G = Shape<kBits>::kChars, B = Shape<kBits>::kBytes;
    std::uint64_t v = 0;
    unsigned bad = 0;
    for (unsigned k = 0; k < G; ++k) {
        const unsigned d = values[static_cast<unsigned char>(text[k])];
        bad |= d;
        v = v << kBits | (d & ((1u << kBits) - 1));
    }
    if ((bad & 0x80) != 0) return false;  // kRadixInvalid; values are below 64
    if (out != nullptr) {
        for (unsigned k = 0; k < B; ++k)
            out[k] = static_cast<unsigned char>(v >> (8 * (B - 1 - k)));
    }
    return true;
}

// The bulk loop of `loops`, if any, over in[0, n): the bytes it consumed.
std::size_t BulkEncode(const BlockTraits& t, const BulkLoops& loops, const unsigned char* in,
                       std::size_t n, char* out) {
    return loops.encode != nullptr ? loops.encode(in, n, out, *t.alphabet) : 0;
}

// The bulk loop of `loops`, if any, over text[0, n): the characters it consumed.
std::size_t BulkDecode(const BlockTraits& t, const BulkLoops& loops, const char* text,
                       std::size_t n, unsigned char* out) {
    return loops.decode != nullptr ? loops.decode(text, n, out, *t.alphabet) : 0;
}

DecodeResult Fail(DecodeStatus status, std::size_t offset, std::size_t written) {
    return DecodeResult{status, offset, written};
}

// Status of a character found where "=" must stand.
DecodeStatus NotPad(const BlockTraits& t, char c) {
    return c == '=' || InAlphabet(t, c) ? DecodeStatus::BadPadding : DecodeStatus::BadCharacter;
}

template <unsigned kBits>
std::size_t EncodeWithT(const BlockTraits& t, const BulkLoops& loops, const unsigned char* in,
                        std::size_t n, char* out, bool pad) {
    constexpr std::size_t G = Shape<kBits>::kChars;
    constexpr std::size_t B = Shape<kBits>::kBytes;
    const char* chars = t.alphabet->chars;
    std::size_t i = BulkEncode(t, loops, in, n, out);
    std::size_t o = i / B * G;
    constexpr unsigned mask = (1u << kBits) - 1;
    // Whole groups after the bulk loop.
    for (; n - i >= B; i += B, o += G) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < B; ++k) v = v << 8 | in[i + k];
        for (std::size_t k = 0; k < G; ++k) out[o + k] = chars[(v >> (kBits * (G - 1 - k))) & mask];
    }
    // The short last group: a character per kBits bits, zero-filled, then the padding.
    if (i < n) {
        const std::size_t take = n - i;
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < B; ++k) v = v << 8 | (k < take ? in[i + k] : 0u);
        const std::size_t count = (take * 8 + kBits - 1) / kBits;
        for (std::size_t k = 0; k < count; ++k) {
            out[o + k] = chars[(v >> (kBits * (G - 1 - k))) & mask];
        }
        o += count;
        if (pad && t.info.padded) {
            std::memset(out + o, '=', G - count);
            o += G - count;
        }
    }
    return o;
}

// Where the decoding of the whole groups stopped: text[0, pos) decoded to `written` bytes.
struct Progress {
    std::size_t pos = 0;
    std::size_t written = 0;
};

// The bulk loop over the whole groups before the padding. The loop may write up to the decoded
// length of what it is given: it gets the text before its trailing "=", whose decoded length
// is DecodedLength. With no `out`, it decodes a slice at a time into scratch space.
Progress DecodeBulk(const BlockTraits& t, const BulkLoops& loops, const char* text, std::size_t n,
                    unsigned char* out) {
    Progress p;
    if (loops.decode == nullptr) return p;
    const std::size_t m = DataLength(t, text, n);
    const std::size_t G = t.info.groupChars;
    if (out != nullptr) {
        p.pos = BulkDecode(t, loops, text, m, out);
    } else {
        constexpr std::size_t kSlice = 4096;
        const std::size_t slice = kSlice - kSlice % G;  // whole groups
        unsigned char scratch[kSlice];
        while (p.pos < m) {
            const std::size_t len = m - p.pos < slice ? m - p.pos : slice;
            // A loop may leave a few groups at the end of a slice; it stops at once, with 0, at
            // the block it stopped at before.
            const std::size_t got = BulkDecode(t, loops, text + p.pos, len, scratch);
            if (got == 0) break;
            p.pos += got;
        }
    }
    p.written = p.pos / G * t.info.groupBytes;
    return p;
}

// The padding after a last group of k data characters that ends at text[e] == "=", and what
// follows it.
DecodeResult CheckPadding(const BlockTraits& t, const char* text, std::size_t n, std::size_t e,
                          std::size_t k, std::size_t written, std::size_t tailBytes,
                          Padding padding) {
    const std::size_t pads = t.info.groupChars - k;
    if (k == 0 || padding == Padding::Forbidden) return Fail(DecodeStatus::BadPadding, e, written);
    for (std::size_t j = e; j < e + pads; ++j) {
        if (j == n) return Fail(DecodeStatus::BadPadding, n, written);
        if (text[j] != '=') return Fail(NotPad(t, text[j]), j, written);
    }
    if (e + pads < n) return Fail(NotPad(t, text[e + pads]), e + pads, written + tailBytes);
    return DecodeResult{DecodeStatus::Ok, n, written + tailBytes};
}

template <unsigned kBits>
DecodeResult DecodeWithT(const BlockTraits& t, const BulkLoops& loops, const char* text,
                         std::size_t n, unsigned char* out, Padding padding) {
    constexpr std::size_t G = Shape<kBits>::kChars;
    constexpr std::size_t B = Shape<kBits>::kBytes;
    auto [pos, w] = DecodeBulk(t, loops, text, n, out);
    // Whole groups after the bulk loop, up to the first that is short or holds a character
    // outside the alphabet. (The table in a local: stores through `out` could change
    // t.alphabet, for all the compiler knows.)
    const unsigned char* const values = t.alphabet->values;
    while (n - pos >= G &&
           DecodeGroup<kBits>(values, text + pos, out != nullptr ? out + w : nullptr)) {
        pos += G;
        w += B;
    }
    // The last group: k data characters up to e, then the end, "=" or a bad character.
    std::size_t e = pos;
    while (e < n && e - pos < G && InAlphabet(t, text[e])) ++e;
    const std::size_t k = e - pos;
    if (e < n && (text[e] != '=' || !t.info.padded)) {
        return Fail(DecodeStatus::BadCharacter, e, w);
    }
    if (!ValidTail<kBits>(k)) {
        return e < n ? Fail(DecodeStatus::BadPadding, e, w) : Fail(DecodeStatus::BadLength, n, w);
    }
    std::size_t tailBytes = 0;
    if (k > 0) {
        std::uint64_t v = 0;
        for (std::size_t j = pos; j < e; ++j) {
            v = v << kBits | t.alphabet->values[static_cast<unsigned char>(text[j])];
        }
        const std::size_t spare = k * kBits % 8;
        if ((v & ((1u << spare) - 1)) != 0) return Fail(DecodeStatus::NonZeroPadBits, e - 1, w);
        tailBytes = k * kBits / 8;
        v >>= spare;
        if (out != nullptr) {
            for (std::size_t j = 0; j < tailBytes; ++j) {
                out[w + j] = static_cast<unsigned char>(v >> (8 * (tailBytes - 1 - j)));
            }
        }
    }
    if (e == n) {
        // Only an encoding with padding can demand it.
        if (k > 0 && t.info.padded && padding == Padding::Required) {
            return Fail(DecodeStatus::BadPadding, n, w);
        }
        return DecodeResult{DecodeStatus::Ok, n, w + tailBytes};
    }
    return CheckPadding(t, text, n, e, k, w, tailBytes, padding);  // text[e] is "="
}

// ---- Base2 ------------------------------------------------------------------------------------

std::size_t EncodeBase2(const BlockTraits& t, const BulkLoops& loops, const unsigned char* in,
                        std::size_t n, char* out) {
    const char(*const octets)[8] = t.alphabet->octets;
    for (std::size_t i = BulkEncode(t, loops, in, n, out); i < n; ++i) {
        std::memcpy(out + 8 * i, octets[in[i]], 8);
    }
    return 8 * n;
}

DecodeResult DecodeBase2(const BlockTraits& t, const BulkLoops& loops, const char* text,
                         std::size_t n, unsigned char* out) {
    auto [pos, w] = DecodeBulk(t, loops, text, n, out);
    const bool lsbFirst = t.alphabet->lsbFirst;
    for (; pos < n; pos += 8, ++w) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            if (pos + k == n) return Fail(DecodeStatus::BadLength, n, w);
            const unsigned d = t.alphabet->values[static_cast<unsigned char>(text[pos + k])];
            if (d == kRadixInvalid) return Fail(DecodeStatus::BadCharacter, pos + k, w);
            byte |= d << (lsbFirst ? k : 7 - k);
        }
        if (out != nullptr) out[w] = static_cast<unsigned char>(byte);
    }
    return DecodeResult{DecodeStatus::Ok, n, w};
}

// ---- Z85 ------------------------------------------------------------------------------------

constexpr std::uint64_t kMaxGroup = 0xFFFFFFFFu;
constexpr std::uint64_t kPow85[6] = {
    1, 85, 85 * 85, 85 * 85 * 85, 85ull * 85 * 85 * 85, 85ull * 85 * 85 * 85 * 85};

// The five digits of v, most significant first.
void Z85Digits(const char* chars, std::uint64_t v, char* out) {
    for (int k = 4; k >= 0; --k) {
        out[k] = chars[v % 85];
        v /= 85;
    }
}

std::size_t EncodeZ85(const BlockTraits& t, const BulkLoops& loops, const unsigned char* in,
                      std::size_t n, char* out) {
    const char* const chars = t.alphabet->chars;
    std::size_t i = BulkEncode(t, loops, in, n, out);
    std::size_t o = i / 4 * 5;
    for (; n - i >= 4; i += 4, o += 5) {
        const std::uint64_t v = std::uint64_t{in[i]} << 24 | std::uint64_t{in[i + 1]} << 16 |
                                std::uint64_t{in[i + 2]} << 8 | in[i + 3];
        Z85Digits(chars, v, out + o);
    }
    // A short last group of k bytes: the first k + 1 digits of the group filled up with zeros.
    if (i < n) {
        const std::size_t k = n - i;
        std::uint64_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) v = v << 8 | (j < k ? in[i + j] : 0u);
        char digits[5];
        Z85Digits(chars, v, digits);
        std::memcpy(out + o, digits, k + 1);
        o += k + 1;
    }
    return o;
}

DecodeResult DecodeZ85(const BlockTraits& t, const BulkLoops& loops, const char* text,
                       std::size_t n, unsigned char* out) {
    auto [pos, w] = DecodeBulk(t, loops, text, n, out);
    const unsigned char* const values = t.alphabet->values;
    while (pos < n) {
        const std::size_t k = n - pos < 5 ? n - pos : 5;
        std::uint64_t v = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const unsigned d = values[static_cast<unsigned char>(text[pos + j])];
            if (d == kRadixInvalid) return Fail(DecodeStatus::BadCharacter, pos + j, w);
            v = v * 85 + d;
            // Too large even if the digits still to come are all zero.
            if (v * kPow85[4 - j] > kMaxGroup) return Fail(DecodeStatus::ValueTooLarge, pos + j, w);
        }
        std::size_t bytes = 4;
        if (k < 5) {
            // The short last group: filled up with the digit 84, its first k - 1 bytes, which
            // must encode back to these digits.
            if (k == 1) return Fail(DecodeStatus::BadLength, n, w);
            const std::uint64_t unit = kPow85[5 - k];
            v = v * unit + (unit - 1);
            if (v > kMaxGroup) return Fail(DecodeStatus::ValueTooLarge, n - 1, w);
            bytes = k - 1;
            const unsigned dropped = static_cast<unsigned>(8 * (4 - bytes));
            if ((v >> dropped << dropped) / unit != v / unit) {
                return Fail(DecodeStatus::NonZeroPadBits, n - 1, w);
            }
        }
        if (out != nullptr) {
            for (std::size_t j = 0; j < bytes; ++j) {
                out[w + j] = static_cast<unsigned char>(v >> (24 - 8 * j));
            }
        }
        pos += k;
        w += bytes;
    }
    return DecodeResult{DecodeStatus::Ok, n, w};
}

}  // namespace

BulkLoops LoopsOf(const BlockTraits& traits, const RadixKernel* kernel) {
    if (kernel == nullptr || traits.encode == nullptr) return {};
    return {kernel->*traits.encode, kernel->*traits.decode};
}

namespace {

// Calls f with the character width of `t` (a Radix encoding) as a constant, for the templates
// above.
template <typename F>
auto WithBits(const BlockTraits& t, F&& f) {
    switch (t.bits) {
        case 4:
            return f(std::integral_constant<unsigned, 4>{});
        case 5:
            return f(std::integral_constant<unsigned, 5>{});
        default:
            return f(std::integral_constant<unsigned, 6>{});
    }
}

}  // namespace

std::size_t EncodeWith(const BlockTraits& t, BulkLoops loops, const unsigned char* in,
                       std::size_t n, char* out, bool pad) {
    switch (t.family) {
        case Family::Radix:
            return WithBits(
                t, [&](auto bits) { return EncodeWithT<bits>(t, loops, in, n, out, pad); });
        case Family::Base2:
            return EncodeBase2(t, loops, in, n, out);
        case Family::Z85:
            return EncodeZ85(t, loops, in, n, out);
        case Family::Base58:
            return Base58Encode(in, n, out, *t.alphabet);
    }
    return 0;
}

DecodeResult DecodeWith(const BlockTraits& t, BulkLoops loops, const char* text, std::size_t n,
                        unsigned char* out, Padding padding) {
    switch (t.family) {
        case Family::Radix:
            return WithBits(
                t, [&](auto bits) { return DecodeWithT<bits>(t, loops, text, n, out, padding); });
        case Family::Base2:
            return DecodeBase2(t, loops, text, n, out);
        case Family::Z85:
            return DecodeZ85(t, loops, text, n, out);
        case Family::Base58: {
            const Base58Decoded d = Base58Decode(text, n, out, *t.alphabet);
            return DecodeResult{d.ok ? DecodeStatus::Ok : DecodeStatus::BadCharacter, d.offset,
                                d.written};
        }
    }
    return DecodeResult{DecodeStatus::BadCharacter, 0, 0};
}

}  // namespace internal

const char* DescribeStatus(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::Ok:
            return "valid text";
        case DecodeStatus::BadCharacter:
            return "character outside the alphabet";
        case DecodeStatus::BadLength:
            return "text ends inside a group";
        case DecodeStatus::BadPadding:
            return "padding missing, misplaced or forbidden";
        case DecodeStatus::NonZeroPadBits:
            return "unused bits of the last character not zero";
        case DecodeStatus::ValueTooLarge:
            return "group value too large";
    }
    return "unknown status";
}

const EncodingInfo* DescribeEncoding(Encoding encoding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    return t != nullptr ? &t->info : nullptr;
}

const char* EncodingName(Encoding encoding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    return t != nullptr ? t->info.name : "unknown";
}

std::size_t EncodedLength(Encoding encoding, std::size_t bytes, bool pad) {
    using internal::Family;
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr) return 0;
    if (t->family == Family::Base58) return internal::Base58EncodedBound(bytes);
    const EncodingInfo& e = t->info;
    const std::size_t groups = bytes / e.groupBytes;
    const std::size_t rest = bytes % e.groupBytes;
    if (groups > (internal::kMaxSize - e.groupChars) / e.groupChars) return internal::kMaxSize;
    std::size_t chars = groups * e.groupChars;
    if (rest > 0) {
        if (t->family == Family::Z85) {
            chars += rest + 1;
        } else {
            chars += pad && e.padded ? e.groupChars : (rest * 8 + t->bits - 1) / t->bits;
        }
    }
    return chars;
}

std::size_t MaxDecodedLength(Encoding encoding, std::size_t chars) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr) return 0;
    // Base58: a text of nothing but "1"s has a byte per character.
    if (t->family == internal::Family::Base58) return chars;
    return internal::BytesOf(*t, chars);
}

std::size_t DecodedLength(Encoding encoding, const char* text, std::size_t size) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr || size == 0) return 0;
    if (t->family == internal::Family::Base58) {
        std::size_t ones = 0;
        while (ones < size && text[ones] == t->alphabet->chars[0]) ++ones;
        return internal::Base58DecodedBound(size, ones);
    }
    return internal::BytesOf(*t, internal::DataLength(*t, text, size));
}

std::size_t Encode(Encoding encoding, const void* data, std::size_t size, char* out, bool pad) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr || size == 0) return 0;
    return internal::EncodeWith(*t, internal::LoopsOf(*t, &internal::ActiveRadixKernel()),
                                static_cast<const unsigned char*>(data), size, out, pad);
}

DecodeResult Validate(Encoding encoding, const char* text, std::size_t size, Padding padding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (size == 0) return DecodeResult{};
    if (t == nullptr) return DecodeResult{DecodeStatus::BadCharacter, 0, 0};
    return internal::DecodeWith(*t, internal::LoopsOf(*t, &internal::ActiveRadixKernel()), text,
                                size, nullptr, padding);
}

DecodeResult Decode(Encoding encoding, const char* text, std::size_t size, void* out,
                    Padding padding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (size == 0) return DecodeResult{};
    if (t == nullptr) return DecodeResult{DecodeStatus::BadCharacter, 0, 0};
    return internal::DecodeWith(*t, internal::LoopsOf(*t, &internal::ActiveRadixKernel()), text,
                                size, static_cast<unsigned char*>(out), padding);
}

std::string EncodeToString(Encoding encoding, std::string_view bytes, bool pad) {
    std::string out;
    const std::size_t len = EncodedLength(encoding, bytes.size(), pad);
    out.resize_and_overwrite(len, [&](char* p, std::size_t) {
        return Encode(encoding, bytes.data(), bytes.size(), p, pad);
    });
    return out;
}

DecodeResult DecodeToString(Encoding encoding, std::string_view text, std::string* out,
                            Padding padding) {
    DecodeResult r;
    const auto decode = [&](char* p, std::size_t) {
        r = Decode(encoding, text.data(), text.size(), p, padding);
        return r ? r.written : 0;
    };
    const std::size_t length = DecodedLength(encoding, text.data(), text.size());
    // A text that views *out itself is decoded into a new string; any other text goes into
    // *out's own buffer, which then grows only when it is too small.
    const auto first = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(out->data());
    const bool overlaps =
        !text.empty() && first < begin + out->capacity() + 1 && first + text.size() > begin;
    if (overlaps) {
        std::string bytes;
        bytes.resize_and_overwrite(length, decode);
        *out = std::move(bytes);
    } else {
        out->clear();  // nothing to keep when the buffer grows
        out->resize_and_overwrite(length, decode);
    }
    return r;
}

}  // namespace textkit
