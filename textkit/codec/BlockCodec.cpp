// The strict block codecs: bulk loops from the kernel tables for the long middle of a buffer,
// portable code for the last groups, the padding and the exact position of a fault.
#include "textkit/codec/BlockCodec.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "textkit/radix/internal/Base64Kernels.h"
#include "textkit/codec/internal/BlockCodecImpl.h"
#include "textkit/radix/internal/BlockKernels.h"

namespace textkit {
namespace internal {
namespace {

constexpr std::size_t kMaxSize = std::numeric_limits<std::size_t>::max();

// Whether a last group of k data characters can end a text: its bits make whole bytes with
// fewer than one character's worth left over (k = 0 is the empty last group).
template <unsigned kBits>
bool ValidTail(std::size_t k) {
    return (k * kBits) % 8 < kBits;
}

// Trailing "=" characters are not data: the decoded length is that of the text before them.
std::size_t DataLength(const BlockTraits& t, const char* text, std::size_t n) {
    if (t.padded) {
        while (n > 0 && text[n - 1] == '=') --n;
    }
    return n;
}

std::size_t BytesOf(const BlockTraits& t, std::size_t chars) {
    return chars / t.groupChars * t.groupBytes + chars % t.groupChars * t.bits / 8;
}

// The group shape of a character width, as constants, so that the portable loops below unroll.
template <unsigned kBits>
struct Shape;
template <>
struct Shape<4> {
    static constexpr unsigned kChars = 2, kBytes = 1;
};
template <>
struct Shape<5> {
    static constexpr unsigned kChars = 8, kBytes = 5;
};
template <>
struct Shape<6> {
    static constexpr unsigned kChars = 4, kBytes = 3;
};

// Decodes one whole group at text into out (when not null); false, writing nothing, when a
// character is outside the alphabet.
template <unsigned kBits>
bool DecodeGroup(const BlockTraits& t, const char* text, unsigned char* out) {
    constexpr unsigned G = Shape<kBits>::kChars, B = Shape<kBits>::kBytes;
    std::uint64_t v = 0;
    int bad = 0;
    for (unsigned k = 0; k < G; ++k) {
        const int d = t.values[static_cast<unsigned char>(text[k])];
        bad |= d;
        v = v << kBits | static_cast<std::uint64_t>(d & 63);
    }
    if (bad < 0) return false;
    if (out != nullptr) {
        for (unsigned k = 0; k < B; ++k)
            out[k] = static_cast<unsigned char>(v >> (8 * (B - 1 - k)));
    }
    return true;
}

// The bulk loop of `loops`, if any, over in[0, n): the bytes it consumed.
std::size_t BulkEncode(const BulkLoops& loops, const unsigned char* in, std::size_t n, char* out) {
    if (loops.encode64 != nullptr) return loops.encode64(in, n, out, loops.alphabet);
    return loops.encode != nullptr ? loops.encode(in, n, out) : 0;
}

// The bulk loop of `loops`, if any, over text[0, n): the characters it consumed.
std::size_t BulkDecode(const BulkLoops& loops, const char* text, std::size_t n,
                       unsigned char* out) {
    if (loops.decode64 != nullptr) return loops.decode64(text, n, out, loops.alphabet);
    return loops.decode != nullptr ? loops.decode(text, n, out) : 0;
}

DecodeResult Fail(DecodeStatus status, std::size_t offset, std::size_t written) {
    return DecodeResult{status, offset, written};
}

// Status of a character found where "=" must stand.
DecodeStatus NotPad(const BlockTraits& t, char c) {
    return c == '=' || t.values[static_cast<unsigned char>(c)] >= 0 ? DecodeStatus::BadPadding
                                                                    : DecodeStatus::BadCharacter;
}

}  // namespace

const BlockTraits* TraitsOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::Base16:
            return &kBase16Traits;
        case Encoding::Base32:
            return &kBase32Traits;
        case Encoding::Base32Hex:
            return &kBase32HexTraits;
        case Encoding::Base64:
            return &kBase64Traits;
        case Encoding::Base64Url:
            return &kBase64UrlTraits;
    }
    return nullptr;
}

BulkLoops ActiveBulkLoops(Encoding encoding) {
    switch (encoding) {
        case Encoding::Base16: {
            const Base16Kernel& k = ActiveBase16Kernel();
            return {k.encode, k.decode};
        }
        case Encoding::Base32: {
            const Base32Kernel& k = ActiveBase32Kernel();
            return {k.encode, k.decode};
        }
        case Encoding::Base32Hex: {
            const Base32Kernel& k = ActiveBase32Kernel();
            return {k.encodeHex, k.decodeHex};
        }
        case Encoding::Base64:
        case Encoding::Base64Url: {
            const Base64Kernel& k = ActiveBase64Kernel();
            BulkLoops loops;
            loops.encode64 = k.encode;
            loops.decode64 = k.decode;
            loops.alphabet =
                encoding == Encoding::Base64 ? Base64Alphabet::kStandard : Base64Alphabet::kUrl;
            return loops;
        }
    }
    return {};
}

namespace {

template <unsigned kBits>
std::size_t EncodeWithT(const BlockTraits& t, const BulkLoops& loops, const unsigned char* in,
                        std::size_t n, char* out, bool pad) {
    constexpr std::size_t G = Shape<kBits>::kChars;
    constexpr std::size_t B = Shape<kBits>::kBytes;
    std::size_t i = BulkEncode(loops, in, n, out);
    std::size_t o = i / B * G;
    constexpr unsigned mask = (1u << kBits) - 1;
    // Whole groups after the bulk loop.
    for (; n - i >= B; i += B, o += G) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < B; ++k) v = v << 8 | in[i + k];
        for (std::size_t k = 0; k < G; ++k) {
            out[o + k] = t.alphabet[(v >> (kBits * (G - 1 - k))) & mask];
        }
    }
    // The short last group: a character per kBits bits, zero-filled, then the padding.
    if (i < n) {
        const std::size_t take = n - i;
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < B; ++k) v = v << 8 | (k < take ? in[i + k] : 0u);
        const std::size_t chars = (take * 8 + kBits - 1) / kBits;
        for (std::size_t k = 0; k < chars; ++k) {
            out[o + k] = t.alphabet[(v >> (kBits * (G - 1 - k))) & mask];
        }
        o += chars;
        if (pad && t.padded) {
            std::memset(out + o, '=', G - chars);
            o += G - chars;
        }
    }
    return o;
}

template <unsigned kBits>
DecodeResult DecodeWithT(const BlockTraits& t, const BulkLoops& loops, const char* text,
                         std::size_t n, unsigned char* out, Padding padding) {
    constexpr std::size_t G = Shape<kBits>::kChars;
    constexpr std::size_t B = Shape<kBits>::kBytes;
    std::size_t pos = 0;
    std::size_t w = 0;
    if (loops.decode != nullptr || loops.decode64 != nullptr) {
        // The bulk loop may write up to the decoded length of what it is given: give it the
        // text before its trailing "=", whose decoded length is DecodedLength.
        const std::size_t m = DataLength(t, text, n);
        if (out != nullptr) {
            pos = BulkDecode(loops, text, m, out);
        } else {
            // Validation only: decode a slice at a time into scratch space.
            constexpr std::size_t kSlice = 4096;  // a multiple of every group size
            unsigned char scratch[kSlice];
            while (pos < m) {
                const std::size_t len = m - pos < kSlice ? m - pos : kSlice;
                // A loop may leave a few groups at the end of a slice; it stops at once, with
                // 0, at the block it stopped at before.
                const std::size_t got = BulkDecode(loops, text + pos, len, scratch);
                if (got == 0) break;
                pos += got;
            }
        }
        w = pos / G * B;
    }
    // Whole groups after the bulk loop, up to the first that is short or holds a character
    // outside the alphabet.
    while (n - pos >= G && DecodeGroup<kBits>(t, text + pos, out != nullptr ? out + w : nullptr)) {
        pos += G;
        w += B;
    }
    // The last group: k data characters up to e, then the end, "=" or a bad character.
    std::size_t e = pos;
    while (e < n && e - pos < G && t.values[static_cast<unsigned char>(text[e])] >= 0) ++e;
    const std::size_t k = e - pos;
    if (e < n && (text[e] != '=' || !t.padded)) return Fail(DecodeStatus::BadCharacter, e, w);
    if (!ValidTail<kBits>(k)) {
        return e < n ? Fail(DecodeStatus::BadPadding, e, w) : Fail(DecodeStatus::BadLength, n, w);
    }
    std::size_t tailBytes = 0;
    if (k > 0) {
        std::uint64_t v = 0;
        for (std::size_t j = pos; j < e; ++j) {
            v = v << kBits |
                static_cast<std::uint64_t>(t.values[static_cast<unsigned char>(text[j])]);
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
    const std::size_t pads = k > 0 ? G - k : 0;
    if (e == n) {
        if (pads > 0 && padding == Padding::Required) return Fail(DecodeStatus::BadPadding, n, w);
        return DecodeResult{DecodeStatus::Ok, n, w + tailBytes};
    }
    // text[e] is "=".
    if (k == 0 || padding == Padding::Forbidden) return Fail(DecodeStatus::BadPadding, e, w);
    for (std::size_t j = e; j < e + pads; ++j) {
        if (j == n) return Fail(DecodeStatus::BadPadding, n, w);
        if (text[j] != '=') return Fail(NotPad(t, text[j]), j, w);
    }
    if (e + pads < n) return Fail(NotPad(t, text[e + pads]), e + pads, w + tailBytes);
    return DecodeResult{DecodeStatus::Ok, n, w + tailBytes};
}

}  // namespace

std::size_t EncodeWith(const BlockTraits& t, BulkLoops loops, const unsigned char* in,
                       std::size_t n, char* out, bool pad) {
    switch (t.bits) {
        case 4:
            return EncodeWithT<4>(t, loops, in, n, out, pad);
        case 5:
            return EncodeWithT<5>(t, loops, in, n, out, pad);
        default:
            return EncodeWithT<6>(t, loops, in, n, out, pad);
    }
}

DecodeResult DecodeWith(const BlockTraits& t, BulkLoops loops, const char* text, std::size_t n,
                        unsigned char* out, Padding padding) {
    switch (t.bits) {
        case 4:
            return DecodeWithT<4>(t, loops, text, n, out, padding);
        case 5:
            return DecodeWithT<5>(t, loops, text, n, out, padding);
        default:
            return DecodeWithT<6>(t, loops, text, n, out, padding);
    }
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
    }
    return "unknown status";
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Base16:
            return "base16";
        case Encoding::Base32:
            return "base32";
        case Encoding::Base32Hex:
            return "base32hex";
        case Encoding::Base64:
            return "base64";
        case Encoding::Base64Url:
            return "base64url";
    }
    return "unknown";
}

std::size_t EncodedLength(Encoding encoding, std::size_t bytes, bool pad) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr) return 0;
    const std::size_t groups = bytes / t->groupBytes;
    const std::size_t rest = bytes % t->groupBytes;
    if (groups > (internal::kMaxSize - t->groupChars) / t->groupChars) return internal::kMaxSize;
    std::size_t chars = groups * t->groupChars;
    if (rest > 0) chars += pad && t->padded ? t->groupChars : (rest * 8 + t->bits - 1) / t->bits;
    return chars;
}

std::size_t MaxDecodedLength(Encoding encoding, std::size_t chars) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    return t == nullptr ? 0 : internal::BytesOf(*t, chars);
}

std::size_t DecodedLength(Encoding encoding, const char* text, std::size_t size) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr || size == 0) return 0;
    return internal::BytesOf(*t, internal::DataLength(*t, text, size));
}

std::size_t Encode(Encoding encoding, const void* data, std::size_t size, char* out, bool pad) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (t == nullptr || size == 0) return 0;
    return internal::EncodeWith(*t, internal::ActiveBulkLoops(encoding),
                                static_cast<const unsigned char*>(data), size, out, pad);
}

DecodeResult Validate(Encoding encoding, const char* text, std::size_t size, Padding padding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (size == 0) return DecodeResult{};
    if (t == nullptr) return DecodeResult{DecodeStatus::BadCharacter, 0, 0};
    return internal::DecodeWith(*t, internal::ActiveBulkLoops(encoding), text, size, nullptr,
                                padding);
}

DecodeResult Decode(Encoding encoding, const char* text, std::size_t size, void* out,
                    Padding padding) {
    const internal::BlockTraits* t = internal::TraitsOf(encoding);
    if (size == 0) return DecodeResult{};
    if (t == nullptr) return DecodeResult{DecodeStatus::BadCharacter, 0, 0};
    return internal::DecodeWith(*t, internal::ActiveBulkLoops(encoding), text, size,
                                static_cast<unsigned char*>(out), padding);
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
