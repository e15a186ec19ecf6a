// The reference block codecs: RFC 4648 read literally, one character and one bit at a time,
// with the alphabet searched character by character. The fast codecs are tested against it.
#include "support/BlockReference.h"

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

}  // namespace

const ReferenceShape kReferenceShapes[5] = {
    {Encoding::Base16, kRfcBase16, 4, 2, false, true},
    {Encoding::Base32, kRfcBase32, 5, 8, true, false},
    {Encoding::Base32Hex, kRfcBase32Hex, 5, 8, true, false},
    {Encoding::Base64, kRfcBase64, 6, 4, true, false},
    {Encoding::Base64Url, kRfcBase64Url, 6, 4, true, false},
};

const ReferenceShape* ReferenceShapeOf(Encoding encoding) {
    for (const ReferenceShape& s : kReferenceShapes) {
        if (s.encoding == encoding) return &s;
    }
    return nullptr;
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
    for (unsigned v = 0; v < (1u << s.bits); ++v) {
        if (s.alphabet[v] == c) return static_cast<int>(v);
    }
    return -1;
}

}  // namespace

std::size_t ReferenceEncode(Encoding encoding, const unsigned char* in, std::size_t n, char* out,
                            bool pad) {
    Shape s;
    if (!ShapeOf(encoding, &s)) return 0;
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
    const std::size_t groupBytes = s.groupChars * s.bits / 8;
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
        if (pads > 0 && padding == Padding::Required) return fail(DecodeStatus::BadPadding, n);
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
