// The reference block codecs: the definitions read literally, one character and one bit or
// digit at a time, with the alphabet searched character by character. The fast codecs are
// tested against it.
#include "support/BlockReference.h"

#include <cstring>

namespace textkit::test {
namespace {

// The alphabets as the tables of RFC 4648 list them, value 0 first: Table 1 (section 4),
// Table 2 (section 5), Table 3 (section 6), Table 4 (section 7) and Table 5 (section 8), one
// piece per column of the table. Typed here on their own, not taken from the library, so that a
// wrong character in the library's tables makes the kernel tests fail.
constexpr char kRfcBase64[] =
    "ABCDEFGHIJKLMNOPQ"
    "RSTUVWXYZabcdefgh"
    "ijklmnopqrstuvwxy"
    "z0123456789+/";
constexpr char kRfcBase64Url[] =
    "ABCDEFGHIJKLMNOPQ"
    "RSTUVWXYZabcdefgh"
    "ijklmnopqrstuvwxy"
    "z0123456789-_";
constexpr char kRfcBase32[] =
    "ABCDEFGHI"
    "JKLMNOPQR"
    "STUVWXYZ2"
    "34567";
constexpr char kRfcBase32Hex[] =
    "012345678"
    "9ABCDEFGH"
    "IJKLMNOPQ"
    "RSTUV";
constexpr char kRfcBase16[] =
    "01234"
    "56789"
    "ABCDE"
    "F";
static_assert(sizeof kRfcBase64 == 65 && sizeof kRfcBase64Url == 65 && sizeof kRfcBase32 == 33 &&
              sizeof kRfcBase32Hex == 33 && sizeof kRfcBase16 == 17);
// ZeroMQ RFC 32's encoding table, values 0 to 84, one piece per row of eight.
constexpr char kZ85[] =
    "01234567"
    "89abcdef"
    "ghijklmn"
    "opqrstuv"
    "wxyzABCD"
    "EFGHIJKL"
    "MNOPQRST"
    "UVWXYZ.-"
    ":+=^!/*?"
    "&<>()[]{"
    "}@%$#";
// The Bitcoin Base58 alphabet: digits without "0", capitals without "I" and "O", small letters
// without "l".
constexpr char kBitcoinBase58[] =
    "123456789"
    "ABCDEFGH"
    "JKLMN"
    "PQRSTUVWXYZ"
    "abcdefghijk"
    "mnopqrstuvwxyz";
static_assert(sizeof kZ85 == 86 && sizeof kBitcoinBase58 == 59);

}  // namespace

const ReferenceShape kReferenceShapes[] = {
    {Encoding::Base16, ReferenceKind::Bits, kRfcBase16, 4, 2, 1, false, true},
    {Encoding::Base32, ReferenceKind::Bits, kRfcBase32, 5, 8, 5, true, false},
    {Encoding::Base32Hex, ReferenceKind::Bits, kRfcBase32Hex, 5, 8, 5, true, false},
    {Encoding::Base64, ReferenceKind::Bits, kRfcBase64, 6, 4, 3, true, false},
    {Encoding::Base64Url, ReferenceKind::Bits, kRfcBase64Url, 6, 4, 3, true, false},
    {Encoding::Base2Msbf, ReferenceKind::Base2Msbf, "01", 1, 8, 1, false, false},
    {Encoding::Base2Lsbf, ReferenceKind::Base2Lsbf, "01", 1, 8, 1, false, false},
    {Encoding::Z85, ReferenceKind::Z85, kZ85, 0, 5, 4, false, false},
    {Encoding::Base58, ReferenceKind::Base58, kBitcoinBase58, 0, 0, 0, false, false},
};
const std::size_t kReferenceShapeCount = sizeof kReferenceShapes / sizeof kReferenceShapes[0];

const ReferenceShape* ReferenceShapeOf(Encoding encoding) {
    for (const ReferenceShape& s : kReferenceShapes) {
        if (s.encoding == encoding) return &s;
    }
    return nullptr;
}

std::vector<Encoding> AllEncodings() {
    std::vector<Encoding> all;
    for (int i = 0; DescribeEncoding(static_cast<Encoding>(i)) != nullptr; ++i) {
        all.push_back(static_cast<Encoding>(i));
    }
    return all;
}

namespace {

using Shape = ReferenceShape;

bool ShapeOf(Encoding encoding, Shape* s) {
    const ReferenceShape* r = ReferenceShapeOf(encoding);
    if (r != nullptr) *s = *r;
    return r != nullptr;
}

// The value of c in the alphabet, or -1.
int ValueOf(const Shape& s, char c) {
    if (s.caseless && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (unsigned v = 0; s.alphabet[v] != '\0'; ++v) {
        if (s.alphabet[v] == c) return static_cast<int>(v);
    }
    return -1;
}

std::size_t EncodeBase2(const Shape& s, const unsigned char* in, std::size_t n, char* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned bit = s.kind == ReferenceKind::Base2Lsbf ? k : 7 - k;
            out[o++] = s.alphabet[(in[i] >> bit) & 1];
        }
    }
    return o;
}

DecodeResult DecodeBase2(const Shape& s, const char* text, std::size_t n, unsigned char* out) {
    unsigned byte = 0;
    for (std::size_t e = 0; e < n; ++e) {
        const int v = ValueOf(s, text[e]);
        if (v < 0) return DecodeResult{DecodeStatus::BadCharacter, e, e / 8};
        const unsigned k = e % 8;
        byte |= static_cast<unsigned>(v) << (s.kind == ReferenceKind::Base2Lsbf ? k : 7 - k);
        if (k == 7) {
            out[e / 8] = static_cast<unsigned char>(byte);
            byte = 0;
        }
    }
    if (n % 8 != 0) return DecodeResult{DecodeStatus::BadLength, n, n / 8};
    return DecodeResult{DecodeStatus::Ok, n, n / 8};
}

// The five base-85 digits of a group's value, most significant first.
void Z85Group(const Shape& s, unsigned long long value, char* digits) {
    for (int k = 4; k >= 0; --k) {
        digits[k] = s.alphabet[value % 85];
        value /= 85;
    }
}

std::size_t EncodeZ85(const Shape& s, const unsigned char* in, std::size_t n, char* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; i += 4) {
        // A short last group is filled up with zero bytes and keeps one digit more than bytes.
        unsigned long long value = 0;
        std::size_t have = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value *= 256;
            if (i + k < n) {
                value += in[i + k];
                ++have;
            }
        }
        char digits[5];
        Z85Group(s, value, digits);
        const std::size_t keep = have == 4 ? 5 : have + 1;
        std::memcpy(out + o, digits, keep);
        o += keep;
    }
    return o;
}

DecodeResult DecodeZ85(const Shape& s, const char* text, std::size_t n, unsigned char* out) {
    const unsigned long long max = 4294967295ull;  // 2^32 - 1
    std::size_t written = 0;
    for (std::size_t g = 0; g < n; g += 5) {
        const std::size_t have = n - g < 5 ? n - g : 5;
        int digit[5];
        for (std::size_t k = 0; k < have; ++k) {
            digit[k] = ValueOf(s, text[g + k]);
            if (digit[k] < 0) return DecodeResult{DecodeStatus::BadCharacter, g + k, written};
            // The smallest value the group can still have: the rest of its digits zero.
            unsigned long long least = 0;
            for (std::size_t j = 0; j < 5; ++j) least = least * 85 + (j <= k ? digit[j] : 0);
            if (least > max) return DecodeResult{DecodeStatus::ValueTooLarge, g + k, written};
        }
        if (have == 1) return DecodeResult{DecodeStatus::BadLength, n, written};
        // The missing digits of a short group are the largest digit.
        unsigned long long value = 0;
        for (std::size_t j = 0; j < 5; ++j) value = value * 85 + (j < have ? digit[j] : 84);
        if (value > max) return DecodeResult{DecodeStatus::ValueTooLarge, n - 1, written};
        const std::size_t bytes = have == 5 ? 4 : have - 1;
        unsigned char group[4];
        for (std::size_t k = 0; k < 4; ++k)
            group[k] = static_cast<unsigned char>(value >> (24 - 8 * k));
        if (have < 5) {
            char again[5];
            EncodeZ85(s, group, bytes, again);
            if (std::memcmp(again, text + g, have) != 0) {
                return DecodeResult{DecodeStatus::NonZeroPadBits, n - 1, written};
            }
        }
        std::memcpy(out + written, group, bytes);
        written += bytes;
    }
    return DecodeResult{DecodeStatus::Ok, n, written};
}

DecodeResult DecodeBase58(const Shape& s, const char* text, std::size_t n, unsigned char* out) {
    for (std::size_t e = 0; e < n; ++e) {
        if (ValueOf(s, text[e]) < 0) return DecodeResult{DecodeStatus::BadCharacter, e, 0};
    }
    std::size_t ones = 0;
    while (ones < n && text[ones] == s.alphabet[0]) ++ones;
    // The number as bytes, least significant first, times 58 plus the digit per character.
    std::vector<unsigned char> number;
    for (std::size_t e = ones; e < n; ++e) {
        unsigned carry = static_cast<unsigned>(ValueOf(s, text[e]));
        for (unsigned char& b : number) {
            carry += b * 58u;
            b = static_cast<unsigned char>(carry & 0xFF);
            carry >>= 8;
        }
        for (; carry != 0; carry >>= 8) number.push_back(static_cast<unsigned char>(carry & 0xFF));
    }
    std::size_t o = 0;
    for (; o < ones; ++o) out[o] = 0;
    for (std::size_t k = number.size(); k-- > 0;) out[o++] = number[k];
    return DecodeResult{DecodeStatus::Ok, n, o};
}

}  // namespace

std::string ReferenceBase58Encode(const unsigned char* in, std::size_t n) {
    const Shape& s = *ReferenceShapeOf(Encoding::Base58);
    std::size_t zeros = 0;
    while (zeros < n && in[zeros] == 0) ++zeros;
    // The number as digits of 58, least significant first, times 256 plus the byte per byte.
    std::vector<unsigned char> digits;
    for (std::size_t i = zeros; i < n; ++i) {
        unsigned carry = in[i];
        for (unsigned char& d : digits) {
            carry += d * 256u;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        for (; carry != 0; carry /= 58) digits.push_back(static_cast<unsigned char>(carry % 58));
    }
    std::string text(zeros, s.alphabet[0]);
    for (std::size_t k = digits.size(); k-- > 0;) text += s.alphabet[digits[k]];
    return text;
}

std::size_t ReferenceEncode(Encoding encoding, const unsigned char* in, std::size_t n, char* out,
                            bool pad) {
    Shape s;
    if (!ShapeOf(encoding, &s)) return 0;
    switch (s.kind) {
        case ReferenceKind::Bits:
            break;
        case ReferenceKind::Base2Msbf:
        case ReferenceKind::Base2Lsbf:
            return EncodeBase2(s, in, n, out);
        case ReferenceKind::Z85:
            return EncodeZ85(s, in, n, out);
        case ReferenceKind::Base58: {
            const std::string text = ReferenceBase58Encode(in, n);
            std::memcpy(out, text.data(), text.size());
            return text.size();
        }
    }
    std::size_t o = 0;
    unsigned acc = 0;  // bits not yet written, in the low `have` bits
    unsigned have = 0;
    for (std::size_t i = 0; i < n; ++i) {
        acc = acc << 8 | in[i];
        have += 8;
        while (have >= s.bits) {
            have -= s.bits;
            out[o++] = s.alphabet[(acc >> have) & ((1u << s.bits) - 1)];
        }
        acc &= (1u << have) - 1;
    }
    // The last character gets the remaining bits, filled up with zero bits.
    if (have > 0) out[o++] = s.alphabet[(acc << (s.bits - have)) & ((1u << s.bits) - 1)];
    if (pad && s.padded) {
        while (o % s.groupChars != 0) out[o++] = '=';
    }
    return o;
}

DecodeResult ReferenceDecode(Encoding encoding, const char* text, std::size_t n, unsigned char* out,
                             Padding padding) {
    Shape s;
    if (!ShapeOf(encoding, &s)) {
        return n == 0 ? DecodeResult{} : DecodeResult{DecodeStatus::BadCharacter, 0, 0};
    }
    switch (s.kind) {
        case ReferenceKind::Bits:
            break;
        case ReferenceKind::Base2Msbf:
        case ReferenceKind::Base2Lsbf:
            return DecodeBase2(s, text, n, out);
        case ReferenceKind::Z85:
            return DecodeZ85(s, text, n, out);
        case ReferenceKind::Base58:
            return DecodeBase58(s, text, n, out);
    }
    const std::size_t groupBytes = s.groupBytes;
    std::size_t emitted = 0;
    // On failure, `written` counts only the bytes of whole groups before the fault.
    auto fail = [&](DecodeStatus status, std::size_t offset) {
        std::size_t whole = offset / s.groupChars * groupBytes;
        return DecodeResult{status, offset, emitted < whole ? emitted : whole};
    };
    unsigned acc = 0;
    unsigned have = 0;
    std::size_t e = 0;
    for (; e < n; ++e) {
        const int v = ValueOf(s, text[e]);
        if (v < 0) break;
        acc = acc << s.bits | static_cast<unsigned>(v);
        have += s.bits;
        if (have >= 8) {
            have -= 8;
            out[emitted++] = static_cast<unsigned char>(acc >> have);
            acc &= (1u << have) - 1;
        }
    }
    // The data ends at e. What follows must be nothing or the padding.
    if (e < n && (text[e] != '=' || !s.padded)) return fail(DecodeStatus::BadCharacter, e);
    const std::size_t k = e % s.groupChars;
    // A last character whose bits all go unused cannot be written by the encoder.
    if (have >= s.bits) {
        return e < n ? fail(DecodeStatus::BadPadding, e) : fail(DecodeStatus::BadLength, n);
    }
    if (acc != 0) return fail(DecodeStatus::NonZeroPadBits, e - 1);
    const std::size_t pads = k == 0 ? 0 : s.groupChars - k;
    if (e == n) {
        if (pads > 0 && s.padded && padding == Padding::Required) {
            return fail(DecodeStatus::BadPadding, n);
        }
        return DecodeResult{DecodeStatus::Ok, n, emitted};
    }
    if (pads == 0 || padding == Padding::Forbidden) return fail(DecodeStatus::BadPadding, e);
    for (std::size_t j = e; j <= e + pads; ++j) {
        if (j == n) {
            return j == e + pads ? DecodeResult{DecodeStatus::Ok, n, emitted}
                                 : fail(DecodeStatus::BadPadding, n);
        }
        if (j == e + pads || text[j] != '=') {
            const bool known = text[j] == '=' || ValueOf(s, text[j]) >= 0;
            return fail(known ? DecodeStatus::BadPadding : DecodeStatus::BadCharacter, j);
        }
    }
    return DecodeResult{DecodeStatus::Ok, n, emitted};  // not reached
}

}  // namespace textkit::test
