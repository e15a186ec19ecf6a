// The strict block codecs: the published vectors, every kernel against the plain reference,
// and the exact status and offset of every kind of bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/BlockCodecTestKernels.h"
#include "support/BlockReference.h"
#include "support/TestData.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/codec/internal/BlockCodecImpl.h"

namespace textkit {
namespace {

using internal::BulkLoops;
using test::RandomBytes;

// Every encoding the library describes; each must have a reference.
const std::vector<Encoding> kAll = test::AllEncodings();
constexpr Padding kPaddings[] = {Padding::Required, Padding::Forbidden, Padding::Optional};

const char* PaddingName(Padding p) {
    return p == Padding::Required ? "required" : p == Padding::Forbidden ? "forbidden" : "optional";
}

const test::ReferenceShape& Shape(Encoding e) {
    const test::ReferenceShape* s = test::ReferenceShapeOf(e);
    if (s == nullptr) ADD_FAILURE() << EncodingName(e) << " has no reference";
    return s != nullptr ? *s : test::kReferenceShapes[0];
}

// Group shapes as the references have them (0 for Base58, which has no groups).
unsigned GroupChars(Encoding e) { return Shape(e).groupChars; }
unsigned GroupBytes(Encoding e) { return Shape(e).groupBytes; }
bool Grouped(Encoding e) { return GroupChars(e) != 0; }
bool Padded(Encoding e) { return Shape(e).padded; }
// The number of characters in the alphabet.
unsigned Radix(Encoding e) { return static_cast<unsigned>(std::strlen(Shape(e).alphabet)); }

std::string ReferenceEncode(Encoding e, const std::string& bytes, bool pad);

// The numbers of data characters a last group may have: those the reference encoder writes for
// a last group of 0 to groupBytes - 1 bytes.
bool ValidTailLength(Encoding e, std::size_t k) {
    for (std::size_t r = 0; r < GroupBytes(e); ++r) {
        if (ReferenceEncode(e, std::string(r, 'x'), false).size() == k) return true;
    }
    return false;
}

std::string Unpadded(std::string s) {
    while (!s.empty() && s.back() == '=') s.pop_back();
    return s;
}

std::string ReferenceEncode(Encoding e, const std::string& bytes, bool pad) {
    std::string out(bytes.size() * 8 + 8, '\0');
    out.resize(test::ReferenceEncode(e, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), out.data(), pad));
    return out;
}

std::string Describe(const DecodeResult& r) {
    return std::string(DescribeStatus(r.status)) + " at " + std::to_string(r.offset) +
           ", written " + std::to_string(r.written);
}

bool Same(const DecodeResult& a, const DecodeResult& b) {
    return a.status == b.status && a.offset == b.offset && a.written == b.written;
}

// Decodes `text` every way there is (public Decode, Validate and DecodeToString, the reference,
// and DecodeWith with every kernel), each into a buffer of exactly DecodedLength bytes, checks
// that all agree and that the bytes before `written` are the same everywhere, and returns the
// verdict with the decoded bytes (empty on failure).
DecodeResult DecodeEveryWay(Encoding e, const std::string& text, Padding padding,
                            std::string* bytes) {
    const std::size_t room = DecodedLength(e, text.data(), text.size());
    EXPECT_LE(room, MaxDecodedLength(e, text.size()));
    std::vector<unsigned char> ref(room);
    const DecodeResult expected =
        test::ReferenceDecode(e, text.data(), text.size(), ref.data(), padding);
    const std::string good(reinterpret_cast<const char*>(ref.data()), expected.written);

    std::vector<unsigned char> out(room);
    const DecodeResult r = Decode(e, text.data(), text.size(), out.data(), padding);
    EXPECT_TRUE(Same(r, expected))
        << "Decode: " << Describe(r) << "; reference " << Describe(expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), r.written), good);
    const DecodeResult v = Validate(e, text.data(), text.size(), padding);
    EXPECT_TRUE(Same(v, expected)) << "Validate: " << Describe(v);

    std::string viaString = "left over";
    const DecodeResult s = DecodeToString(e, text, &viaString, padding);
    EXPECT_TRUE(Same(s, expected)) << "DecodeToString: " << Describe(s);
    EXPECT_EQ(viaString, expected ? good : std::string());

    for (const test::NamedLoops& k : test::LoopsFor(e)) {
        const internal::BlockTraits& t = *internal::TraitsOf(e);
        std::vector<unsigned char> buf(room);
        const DecodeResult d =
            internal::DecodeWith(t, k.loops, text.data(), text.size(), buf.data(), padding);
        EXPECT_TRUE(Same(d, expected)) << k.name << ": " << Describe(d);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), d.written), good)
            << k.name;
        const DecodeResult dv =
            internal::DecodeWith(t, k.loops, text.data(), text.size(), nullptr, padding);
        EXPECT_TRUE(Same(dv, expected)) << k.name << " validating: " << Describe(dv);
    }
    *bytes = expected ? good : std::string();
    return expected;
}

// Expects `text` to be rejected (or accepted, for Ok) with this status and offset.
void ExpectVerdict(Encoding e, const std::string& text, Padding padding, DecodeStatus status,
                   std::size_t offset) {
    SCOPED_TRACE(std::string(EncodingName(e)) + " \"" + text + "\" padding " +
                 PaddingName(padding));
    std::string bytes;
    const DecodeResult r = DecodeEveryWay(e, text, padding, &bytes);
    EXPECT_EQ(r.status, status) << Describe(r);
    EXPECT_EQ(r.offset, offset) << Describe(r);
    EXPECT_EQ(bool(r), status == DecodeStatus::Ok);
    // The whole groups before the fault are written (fewer if the fault follows the padding);
    // Base58 has no groups, so nothing.
    if (!r && !Grouped(e)) {
        EXPECT_EQ(r.written, 0u);
    }
    if (!r && Grouped(e)) {
        EXPECT_LE(r.written, offset / GroupChars(e) * GroupBytes(e));
        if (status == DecodeStatus::BadCharacter && text.find('=') >= offset) {
            EXPECT_EQ(r.written, offset / GroupChars(e) * GroupBytes(e));
        }
    }
}

// --- RFC 4648 section 10, plus the characters where the alphabets differ ---------------------

struct Vector {
    Encoding encoding;
    std::string bytes;
    std::string text;  // padded
};

const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> v = {
        {Encoding::Base64, "", ""},
        {Encoding::Base64, "f", "Zg=="},
        {Encoding::Base64, "fo", "Zm8="},
        {Encoding::Base64, "foo", "Zm9v"},
        {Encoding::Base64, "foob", "Zm9vYg=="},
        {Encoding::Base64, "fooba", "Zm9vYmE="},
        {Encoding::Base64, "foobar", "Zm9vYmFy"},
        {Encoding::Base64, "\xfb\xff\xbf", "+/+/"},
        {Encoding::Base64Url, "", ""},
        {Encoding::Base64Url, "f", "Zg=="},
        {Encoding::Base64Url, "fo", "Zm8="},
        {Encoding::Base64Url, "foo", "Zm9v"},
        {Encoding::Base64Url, "foob", "Zm9vYg=="},
        {Encoding::Base64Url, "fooba", "Zm9vYmE="},
        {Encoding::Base64Url, "foobar", "Zm9vYmFy"},
        {Encoding::Base64Url, "\xfb\xff\xbf", "-_-_"},
        {Encoding::Base64Url, "\xff", "_w=="},
        {Encoding::Base32, "", ""},
        {Encoding::Base32, "f", "MY======"},
        {Encoding::Base32, "fo", "MZXQ===="},
        {Encoding::Base32, "foo", "MZXW6==="},
        {Encoding::Base32, "foob", "MZXW6YQ="},
        {Encoding::Base32, "fooba", "MZXW6YTB"},
        {Encoding::Base32, "foobar", "MZXW6YTBOI======"},
        {Encoding::Base32, "\xff\xff\xff\xff\xff", "77777777"},
        {Encoding::Base32Hex, "", ""},
        {Encoding::Base32Hex, "f", "CO======"},
        {Encoding::Base32Hex, "fo", "CPNG===="},
        {Encoding::Base32Hex, "foo", "CPNMU==="},
        {Encoding::Base32Hex, "foob", "CPNMUOG="},
        {Encoding::Base32Hex, "fooba", "CPNMUOJ1"},
        {Encoding::Base32Hex, "foobar", "CPNMUOJ1E8======"},
        {Encoding::Base32Hex, "\xff\xff\xff\xff\xff", "VVVVVVVV"},
        {Encoding::Base16, "", ""},
        {Encoding::Base16, "f", "66"},
        {Encoding::Base16, "fo", "666F"},
        {Encoding::Base16, "foo", "666F6F"},
        {Encoding::Base16, "foob", "666F6F62"},
        {Encoding::Base16, "fooba", "666F6F6261"},
        {Encoding::Base16, "foobar", "666F6F626172"},
        {Encoding::Base16, std::string("\x00\x9a\xff", 3), "009AFF"},
        {Encoding::Base2Msbf, "", ""},
        {Encoding::Base2Msbf, "\xfe\x4f\x82", "111111100100111110000010"},
        {Encoding::Base2Msbf, std::string("a\0", 2), "0110000100000000"},
        {Encoding::Base2Lsbf, "\xfe\x4f\x82", "011111111111001001000001"},
        {Encoding::Base2Lsbf, std::string("a\0", 2), "1000011000000000"},
        // ZeroMQ RFC 32's example, and the largest and smallest groups.
        {Encoding::Z85, "\x86\x4f\xd2\x6f\xb5\x59\xf7\x5b", "HelloWorld"},
        {Encoding::Z85, "\xff\xff\xff\xff", "%nSc0"},
        {Encoding::Z85, std::string(4, '\0'), "00000"},
        // Short last groups (this library's extension): k bytes, k + 1 characters.
        {Encoding::Z85, "\x86", "H5"},
        {Encoding::Z85, "\x86\x4f\xd2\x6f\xb5\x59", "HelloWoi"},
        {Encoding::Z85, "\xff\xff\xff", "%nS9"},
        // The Bitcoin alphabet's usual examples.
        {Encoding::Base58, "", ""},
        {Encoding::Base58, std::string(1, '\0'), "1"},
        {Encoding::Base58, std::string(3, '\0'), "111"},
        {Encoding::Base58, "Hello World!", "2NEpo7TZRRrLZSi2U"},
        {Encoding::Base58, "The quick brown fox jumps over the lazy dog.",
         "USm3fpXnKG5EUBx2ndxBDMPVciP5hGey2Jh4NDv6gmeo1LkMeiKrLJUUBk6Z"},
        {Encoding::Base58, std::string("\x00\x00\x28\x7f\xb4\xcd", 6), "11233QC4"},
        {Encoding::Base58, "\x39", "z"},
        {Encoding::Base58, "\x3a", "21"},
    };
    return v;
}

TEST(BlockCodec, EncodesTheRfcVectors) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(std::string(EncodingName(v.encoding)) + " \"" + v.text + "\"");
        EXPECT_EQ(EncodeToString(v.encoding, v.bytes), v.text);
        EXPECT_EQ(EncodeToString(v.encoding, v.bytes, false), Unpadded(v.text));
        EXPECT_EQ(ReferenceEncode(v.encoding, v.bytes, true), v.text);
        if (Grouped(v.encoding)) {
            EXPECT_EQ(EncodedLength(v.encoding, v.bytes.size()), v.text.size());
            EXPECT_EQ(EncodedLength(v.encoding, v.bytes.size(), false), Unpadded(v.text).size());
        }
        // Raw buffer of exactly the encoded length (Base58: the bound).
        std::vector<char> out(EncodedLength(v.encoding, v.bytes.size()));
        EXPECT_EQ(Encode(v.encoding, v.bytes.data(), v.bytes.size(), out.data()), v.text.size());
        EXPECT_EQ(std::string(out.begin(), out.begin() + v.text.size()), v.text);
    }
}

TEST(BlockCodec, DecodesTheRfcVectorsUnderEachPaddingRule) {
    for (const Vector& v : Vectors()) {
        const std::string bare = Unpadded(v.text);
        const bool padded = bare != v.text;
        for (Padding p : kPaddings) {
            SCOPED_TRACE(std::string(EncodingName(v.encoding)) + " \"" + v.text + "\" " +
                         PaddingName(p));
            std::string bytes;
            const DecodeResult r = DecodeEveryWay(v.encoding, v.text, p, &bytes);
            if (padded && p == Padding::Forbidden) {
                EXPECT_EQ(r.status, DecodeStatus::BadPadding);
                EXPECT_EQ(r.offset, bare.size());
            } else {
                EXPECT_TRUE(r) << Describe(r);
                EXPECT_EQ(bytes, v.bytes);
                EXPECT_EQ(r.written, v.bytes.size());
                EXPECT_EQ(r.offset, v.text.size());
            }
            const DecodeResult u = DecodeEveryWay(v.encoding, bare, p, &bytes);
            if (padded && p == Padding::Required) {
                EXPECT_EQ(u.status, DecodeStatus::BadPadding);
                EXPECT_EQ(u.offset, bare.size());
            } else {
                EXPECT_TRUE(u) << Describe(u);
                EXPECT_EQ(bytes, v.bytes);
            }
        }
    }
}

TEST(BlockCodec, Base16ReadsEitherCaseAndWritesUpperCase) {
    std::string bytes;
    ASSERT_TRUE(DecodeToString(Encoding::Base16, "deadBEEFc0fE", &bytes));
    EXPECT_EQ(bytes, "\xde\xad\xbe\xef\xc0\xfe");
    EXPECT_EQ(EncodeToString(Encoding::Base16, bytes), "DEADBEEFC0FE");
    // Every byte value, both cases.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string upper = EncodeToString(Encoding::Base16, all);
    std::string lower = upper;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    for (const std::string& text : {upper, lower}) {
        const DecodeResult r = DecodeEveryWay(Encoding::Base16, text, Padding::Required, &bytes);
        EXPECT_TRUE(r) << Describe(r);
        EXPECT_EQ(bytes, all);
    }
}

// --- every kernel against the reference -----------------------------------------------------

// Lengths from 0 to 300, and around the block sizes of the bulk loops (16 to 64 bytes or
// characters a step, some with a slack of one more block) up to a few KiB.
std::vector<std::size_t> InterestingLengths() {
    std::set<std::size_t> n;
    for (std::size_t i = 0; i <= 300; ++i) n.insert(i);
    for (std::size_t block : {12u, 15u, 20u, 24u, 30u, 32u, 40u, 48u, 60u, 64u, 96u, 120u}) {
        for (std::size_t m = 1; m * block < 4200; m = m < 8 ? m + 1 : m * 2 + 1) {
            for (std::size_t d = 0; d < 3; ++d) {
                n.insert(m * block + d);
                if (m * block >= d) n.insert(m * block - d);
            }
        }
    }
    return {n.begin(), n.end()};
}

TEST(BlockCodec, EveryKernelMatchesTheReferenceOnRandomData) {
    std::mt19937 rng(7);
    const std::vector<std::size_t> lengths = InterestingLengths();
    for (Encoding e : kAll) {
        const internal::BlockTraits& t = *internal::TraitsOf(e);
        for (std::size_t n : lengths) {
            // Base58's reference is quadratic: every length up to 300, and a few longer ones.
            if (!Grouped(e) && n > 300 && n != 1024 && n != 3071 && n != 4096) continue;
            const std::string bytes = RandomBytes(n, rng);
            for (bool pad : {true, false}) {
                SCOPED_TRACE(std::string(EncodingName(e)) + " n=" + std::to_string(n) +
                             (pad ? " padded" : " unpadded"));
                const std::string text = ReferenceEncode(e, bytes, pad);
                if (Grouped(e)) {
                    ASSERT_EQ(EncodedLength(e, n, pad), text.size());
                } else {
                    ASSERT_GE(EncodedLength(e, n, pad), text.size());
                }
                ASSERT_EQ(EncodeToString(e, bytes, pad), text);
                // Exact-size heap buffers, so AddressSanitizer sees a stray read or write.
                std::vector<unsigned char> in(bytes.begin(), bytes.end());
                for (const test::NamedLoops& k : test::LoopsFor(e)) {
                    std::vector<char> out(EncodedLength(e, n, pad));
                    ASSERT_EQ(internal::EncodeWith(t, k.loops, in.data(), n, out.data(), pad),
                              text.size())
                        << k.name;
                    ASSERT_EQ(std::string(out.begin(), out.begin() + text.size()), text) << k.name;
                }
                std::string back;
                const Padding rule = pad ? Padding::Required : Padding::Forbidden;
                const DecodeResult r = DecodeEveryWay(e, text, rule, &back);
                ASSERT_TRUE(r) << Describe(r);
                ASSERT_EQ(back, bytes);
            }
        }
    }
}

// A bad character at every position of a text, long enough for the bulk loops, and at the
// positions around the validation slices of a long one: the fault is found exactly there,
// whatever kernel found the block it is in.
TEST(BlockCodec, FindsABadCharacterAtEveryPosition) {
    std::mt19937 rng(11);
    for (Encoding e : kAll) {
        // 100 characters or a little more, in whole groups (Base58: 73 bytes, 100 characters).
        const std::size_t bytes =
            Grouped(e) ? (100 + GroupChars(e) - 1) / GroupChars(e) * GroupBytes(e) : 73;
        const std::string text = EncodeToString(e, RandomBytes(bytes, rng));
        // "-" is Base64url's, "+" Base64's, "a" lower case, "\n" and " " white space.
        for (char bad : {'*', '\n', ' ', '\0', '\x80', '\xff', '-', '+', '.'}) {
            if (internal::TraitsOf(e)->alphabet->values[static_cast<unsigned char>(bad)] !=
                internal::kRadixInvalid)
                continue;
            for (std::size_t p = 0; p < text.size(); ++p) {
                std::string t = text;
                t[p] = bad;
                ExpectVerdict(e, t, Padding::Required, DecodeStatus::BadCharacter, p);
            }
        }
        // Lower case is not in the Base32 alphabets.
        if (e == Encoding::Base32 || e == Encoding::Base32Hex) {
            std::string t = text;
            t[17] = 'a';
            ExpectVerdict(e, t, Padding::Optional, DecodeStatus::BadCharacter, 17);
        }
        const std::string longText = EncodeToString(e, RandomBytes(Grouped(e) ? 12000 : 7000, rng));
        for (std::size_t p : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                              std::size_t{8191}, std::size_t{8200}, longText.size() - 20}) {
            std::string t = longText;
            t[p] = '~';  // outside every alphabet
            ExpectVerdict(e, t, Padding::Required, DecodeStatus::BadCharacter, p);
        }
    }
}

// "=" at every position of a text of zero-valued characters: it is misplaced right there
// unless a last group may end at that point; then, with padding allowed, the fault is the data
// character after it.
TEST(BlockCodec, FindsMisplacedPaddingAtEveryPosition) {
    for (Encoding e : kAll) {
        if (!Padded(e)) continue;
        const char zero = Shape(e).alphabet[0];
        const std::string text(48, zero);
        for (Padding padding : kPaddings) {
            for (std::size_t p = 0; p < text.size(); ++p) {
                std::string t = text;
                t[p] = '=';
                const std::size_t k = p % GroupChars(e);
                const bool endsHere = k != 0 && ValidTailLength(e, k);
                const std::size_t at = endsHere && padding != Padding::Forbidden ? p + 1 : p;
                // ... except where "=" is the one pad character the last group needs.
                const bool complete = at == t.size() && k == GroupChars(e) - 1;
                ExpectVerdict(e, t, padding, complete ? DecodeStatus::Ok : DecodeStatus::BadPadding,
                              at);
            }
        }
    }
    // Without padding "=" is just a character outside the alphabet (or, in Z85, in it).
    for (Encoding e : kAll) {
        if (Padded(e) || std::strchr(Shape(e).alphabet, '=') != nullptr) continue;
        const std::string group = EncodeToString(e, "A");
        for (Padding padding : kPaddings) {
            ExpectVerdict(e, group + "=", padding, DecodeStatus::BadCharacter, group.size());
            ExpectVerdict(e, "=", padding, DecodeStatus::BadCharacter, 0);
        }
    }
}

struct BadCase {
    Encoding encoding;
    const char* text;
    Padding padding;
    DecodeStatus status;
    std::size_t offset;
};

TEST(BlockCodec, RejectsEveryPaddingMistakeAtTheRightPlace) {
    using enum DecodeStatus;
    const Encoding b64 = Encoding::Base64, b32 = Encoding::Base32, hex = Encoding::Base32Hex;
    const Padding req = Padding::Required, forb = Padding::Forbidden, opt = Padding::Optional;
    const BadCase cases[] = {
        {b64, "TQ", req, BadPadding, 2},          // missing
        {b64, "TWE", req, BadPadding, 3},         // missing
        {b64, "TQ=", req, BadPadding, 3},         // incomplete
        {b64, "TQ=", opt, BadPadding, 3},         // incomplete even when optional
        {b64, "TQ=", forb, BadPadding, 2},        // forbidden
        {b64, "TWE=", forb, BadPadding, 3},       // forbidden
        {b64, "TQ===", req, BadPadding, 4},       // one too many
        {b64, "TWE==", opt, BadPadding, 4},       // one too many
        {b64, "TWFu=", req, BadPadding, 4},       // after a whole group
        {b64, "TWFu====", req, BadPadding, 4},    // a whole group of padding
        {b64, "====", opt, BadPadding, 0},        // nothing but padding
        {b64, "=", req, BadPadding, 0},           //
        {b64, "T===", req, BadPadding, 1},        // after one character, which holds no byte
        {b64, "T=", forb, BadPadding, 1},         //
        {b64, "TQ=A", req, BadPadding, 3},        // data inside the padding
        {b64, "TQ=*", req, BadCharacter, 3},      // a bad character inside the padding
        {b64, "TQ==TQ==", req, BadPadding, 4},    // data after the padding
        {b64, "TQ==TQ", opt, BadPadding, 4},      //
        {b64, "TQ==\n", req, BadCharacter, 4},    // no line break at the end either
        {b64, "TWE=\r\n", opt, BadCharacter, 4},  //
        {b64, "TQ==", forb, BadPadding, 2},       //
        {b32, "MY", req, BadPadding, 2},          // missing
        {b32, "MY=====", req, BadPadding, 7},     // incomplete
        {b32, "MY=======", req, BadPadding, 8},   // one too many
        {b32, "M=======", req, BadPadding, 1},    // one character holds no byte
        {b32, "MZX=====", req, BadPadding, 3},    // three characters end no byte
        {b32, "MZXW6Y==", req, BadPadding, 6},    // nor do six
        {b32, "MZXW6YQ", req, BadPadding, 7},     // missing
        {b32, "MZXW6YQ=", forb, BadPadding, 7},   // forbidden
        {b32, "MZXQ==A=", opt, BadPadding, 6},    // data inside the padding
        {b32, "========", req, BadPadding, 0},    //
        {b32, "MZXW6YTB=", req, BadPadding, 8},   // after a whole group
        {hex, "CO=====", req, BadPadding, 7},     //
        {hex, "CPNG===", opt, BadPadding, 7},     //
        {hex, "CPNG", req, BadPadding, 4},        //
    };
    for (const BadCase& c : cases) {
        ExpectVerdict(c.encoding, c.text, c.padding, c.status, c.offset);
    }
    // The same texts with the padding the rule wants are fine.
    ExpectVerdict(b64, "TQ", forb, Ok, 2);
    ExpectVerdict(b64, "TQ", opt, Ok, 2);
    ExpectVerdict(b32, "MZXW6YQ", opt, Ok, 7);
    ExpectVerdict(hex, "CPNG====", opt, Ok, 8);
}

// The faults of the encodings beyond RFC 4648: a Z85 group too large (where the digits so far
// are too many even if the rest are zero), or a short last group the encoder cannot write; a
// Base2 text that ends inside a byte; Base58's characters outside the alphabet.
TEST(BlockCodec, RejectsBadGroupsOfZ85Base2AndBase58) {
    using enum DecodeStatus;
    const Encoding z85 = Encoding::Z85, msb = Encoding::Base2Msbf, lsb = Encoding::Base2Lsbf,
                   b58 = Encoding::Base58;
    const BadCase cases[] = {
        {z85, "%nSc1", Padding::Required, ValueTooLarge, 4},       // 2^32
        {z85, "%%", Padding::Required, ValueTooLarge, 1},          // 82 * 85 + 82 digits too many
        {z85, "Hello%%%%%", Padding::Optional, ValueTooLarge, 6},  // whole group before
        {z85, "#0000", Padding::Required, ValueTooLarge, 0},       // 84 * 85^4
        {z85, "%nSd", Padding::Required, ValueTooLarge, 3},        // too large filled up with "#"
        {z85, "H6", Padding::Required, NonZeroPadBits, 1},         // "\x86" is "H5"
        {z85, "Hello0", Padding::Required, BadLength, 6},          // one character holds no byte
        {z85, "Hel\"o", Padding::Required, BadCharacter, 3},
        {msb, "0110000", Padding::Required, BadLength, 7},
        {msb, "01100001011", Padding::Required, BadLength, 11},
        {lsb, "0110000a", Padding::Required, BadCharacter, 7},
        {lsb, "01100001 ", Padding::Required, BadCharacter, 8},
        {b58, "0", Padding::Required, BadCharacter, 0},
        {b58, "1I", Padding::Required, BadCharacter, 1},
        {b58, "2NEpo7TZRRrLZSi2Ul", Padding::Required, BadCharacter, 17},
    };
    for (const BadCase& c : cases) ExpectVerdict(c.encoding, c.text, c.padding, c.status, c.offset);
    // A long Base58 text: its time per character grows with its length, but it decodes.
    std::mt19937 rng(12);
    const std::string bytes = std::string(3, '\0') + RandomBytes(20000, rng);
    std::string back;
    ASSERT_TRUE(DecodeToString(b58, EncodeToString(b58, bytes), &back));
    EXPECT_EQ(back, bytes);
    // The largest number of each length is where DecodedLength's bound is tightest.
    for (std::size_t n : {1, 7, 100, 1000, 9999, 20000, 30001}) {
        const std::string text = EncodeToString(b58, std::string(n, '\xff'));
        std::vector<unsigned char> out(n + 16);
        const DecodeResult r = Decode(b58, text.data(), text.size(), out.data());
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r.written, n);
        EXPECT_GE(DecodedLength(b58, text.data(), text.size()), r.written) << n;
    }
}

// For every length of a short last group and every one of its unused bits: the encoder writes
// them as zero, so a text with one set is rejected at the character that holds it.
TEST(BlockCodec, RejectsNonZeroPadBitsForEachTailLength) {
    std::mt19937 rng(5);
    for (Encoding e : kAll) {
        if (Shape(e).kind != test::ReferenceKind::Bits) continue;  // RFC 4648's
        const internal::BlockTraits& t = *internal::TraitsOf(e);
        for (std::size_t tail = 1; tail < GroupBytes(e); ++tail) {
            const std::string bytes = RandomBytes(2 * GroupBytes(e) + tail, rng);
            const std::string text = EncodeToString(e, bytes);
            const std::size_t last = Unpadded(text).size() - 1;
            const unsigned spare =
                static_cast<unsigned>((last + 1) % t.info.groupChars * t.bits % 8);
            ASSERT_GT(spare, 0u);
            for (unsigned bit = 0; bit < spare; ++bit) {
                std::string bad = text;
                const int v = t.alphabet->values[static_cast<unsigned char>(bad[last])];
                bad[last] = t.alphabet->chars[v ^ (1 << bit)];
                for (Padding p : kPaddings) {
                    const std::string given = p == Padding::Forbidden ? Unpadded(bad) : bad;
                    ExpectVerdict(e, given, p, DecodeStatus::NonZeroPadBits, last);
                }
            }
        }
    }
    // The pad bits are judged before the padding that follows them.
    ExpectVerdict(Encoding::Base64, "TR=*", Padding::Required, DecodeStatus::NonZeroPadBits, 1);
    ExpectVerdict(Encoding::Base64, "TR==", Padding::Forbidden, DecodeStatus::NonZeroPadBits, 1);
    ExpectVerdict(Encoding::Base32, "MZXW7===", Padding::Required, DecodeStatus::NonZeroPadBits, 4);
}

// Every length up to three groups after some whole groups, under every padding rule.
TEST(BlockCodec, RejectsEveryWrongLength) {
    std::mt19937 rng(3);
    for (Encoding e : kAll) {
        if (!Grouped(e)) continue;
        const std::string head = EncodeToString(e, RandomBytes(2 * GroupBytes(e), rng));
        const char zero = Shape(e).alphabet[0];
        for (std::size_t k = 0; k <= 3 * GroupChars(e); ++k) {
            const std::string text = head + std::string(k, zero);
            const std::size_t r = k % GroupChars(e);
            for (Padding p : kPaddings) {
                if (!ValidTailLength(e, r)) {
                    ExpectVerdict(e, text, p, DecodeStatus::BadLength, text.size());
                } else if (r != 0 && Padded(e) && p == Padding::Required) {
                    ExpectVerdict(e, text, p, DecodeStatus::BadPadding, text.size());
                } else {
                    ExpectVerdict(e, text, p, DecodeStatus::Ok, text.size());
                }
            }
        }
    }
}

// --- random and adversarial texts ---------------------------------------------------------

// Texts that are mostly valid, with a few characters changed to others of the alphabet, "="
// or bytes outside it, and cut at random lengths: every way of decoding agrees with the
// reference, and nothing is written past DecodedLength (guard bytes after it stay untouched).
TEST(BlockCodec, AgreesWithTheReferenceOnDamagedTexts) {
    std::mt19937 rng(99);
    const std::string extra = "=*\n -_+/a\x80";
    for (Encoding e : kAll) {
        const internal::BlockTraits& t = *internal::TraitsOf(e);
        for (int round = 0; round < 600; ++round) {
            std::string data = RandomBytes(rng() % 400, rng);
            if (rng() % 4 == 0) data.insert(0, rng() % 4, '\0');  // Base58's leading "1"s
            std::string text = EncodeToString(e, data, rng() % 2 == 0);
            const int changes = static_cast<int>(rng() % 4);
            for (int c = 0; c < changes && !text.empty(); ++c) {
                const std::size_t at = rng() % text.size();
                text[at] =
                    rng() % 2 ? t.alphabet->chars[rng() % Radix(e)] : extra[rng() % extra.size()];
            }
            if (rng() % 3 == 0 && !text.empty()) text.resize(rng() % text.size());
            for (Padding p : kPaddings) {
                SCOPED_TRACE(std::string(EncodingName(e)) + " \"" + text + "\"");
                std::string bytes;
                const DecodeResult r = DecodeEveryWay(e, text, p, &bytes);
                const std::size_t room = DecodedLength(e, text.data(), text.size());
                std::vector<unsigned char> guarded(room + 64, 0xA5);
                const DecodeResult g = Decode(e, text.data(), text.size(), guarded.data(), p);
                EXPECT_TRUE(Same(g, r));
                for (std::size_t i = room; i < guarded.size(); ++i) {
                    ASSERT_EQ(guarded[i], 0xA5) << "written past DecodedLength at " << i;
                }
                if (r) {
                    // A valid text decodes and re-encodes to itself.
                    if (Grouped(e)) {
                        EXPECT_EQ(r.written, room);
                    }
                    const bool padded = text.find('=') != std::string::npos;
                    if (!Shape(e).caseless) {
                        EXPECT_EQ(EncodeToString(e, bytes, padded || p == Padding::Required), text);
                    }
                }
            }
        }
    }
}

// --- lengths, empty and null buffers, names ----------------------------------------------------

TEST(BlockCodec, LengthFunctions) {
    for (Encoding e : kAll) {
        SCOPED_TRACE(EncodingName(e));
        for (std::size_t n = 0; n < 50; ++n) {
            const std::string bytes(n, 'x');
            for (bool pad : {true, false}) {
                const std::string text = ReferenceEncode(e, bytes, pad);
                if (Grouped(e)) {
                    EXPECT_EQ(EncodedLength(e, n, pad), text.size());
                    EXPECT_EQ(DecodedLength(e, text.data(), text.size()), n);
                    if (!pad) {
                        EXPECT_EQ(MaxDecodedLength(e, text.size()), n);
                    }
                } else {
                    // Base58's lengths are bounds, within a character or byte or so.
                    EXPECT_GE(EncodedLength(e, n, pad), text.size());
                    EXPECT_LE(EncodedLength(e, n, pad), text.size() + 1 + n / 2000);
                    EXPECT_GE(DecodedLength(e, text.data(), text.size()), n);
                    EXPECT_LE(DecodedLength(e, text.data(), text.size()), n + 1 + n / 2000);
                }
                EXPECT_GE(MaxDecodedLength(e, text.size()), n);
            }
        }
        // No overflow for sizes no buffer can hold.
        const std::size_t huge = static_cast<std::size_t>(-1);
        EXPECT_EQ(EncodedLength(e, huge), huge);
        if (Grouped(e)) {
            EXPECT_EQ(EncodedLength(e, huge / GroupChars(e) * GroupBytes(e) + 1), huge);
        }
        EXPECT_GT(MaxDecodedLength(e, huge), huge / 8 - 1);
    }
    // Base58's bounds hold for the numbers that need the most digits and the most bytes for
    // their length: the smallest and the largest of every byte count, after leading zeros.
    for (std::size_t n = 1; n <= 1200; n += n < 40 ? 1 : 13) {
        std::string smallest(n, '\0');
        smallest[0] = '\x01';
        for (const std::string& bytes :
             {smallest, std::string(n, '\xff'), std::string(2, '\0').append(smallest)}) {
            const std::string text = EncodeToString(Encoding::Base58, bytes);
            EXPECT_LE(text.size(), EncodedLength(Encoding::Base58, bytes.size())) << n;
            EXPECT_GE(DecodedLength(Encoding::Base58, text.data(), text.size()), bytes.size()) << n;
        }
    }
    // DecodedLength only strips trailing "=", in the encodings that have padding.
    EXPECT_EQ(DecodedLength(Encoding::Base64, "====", 4), 0u);
    EXPECT_EQ(DecodedLength(Encoding::Base16, "4142==", 6), 3u);
}

TEST(BlockCodec, EmptyInputAndNullPointers) {
    for (Encoding e : kAll) {
        for (Padding p : kPaddings) {
            EXPECT_EQ(Encode(e, nullptr, 0, nullptr), 0u);
            EXPECT_EQ(DecodedLength(e, nullptr, 0), 0u);
            const DecodeResult d = Decode(e, nullptr, 0, nullptr, p);
            EXPECT_TRUE(d);
            EXPECT_EQ(d.written, 0u);
            EXPECT_EQ(d.offset, 0u);
            EXPECT_TRUE(Validate(e, nullptr, 0, p));
            std::string out = "left over";
            EXPECT_TRUE(DecodeToString(e, "", &out, p));
            EXPECT_EQ(out, "");
            EXPECT_EQ(EncodeToString(e, ""), "");
        }
        // A text of nothing but padding decodes to nothing, so needs no buffer either.
        if (Padded(e)) {
            EXPECT_EQ(Decode(e, "====", 4, nullptr).status, DecodeStatus::BadPadding);
        }
    }
}

TEST(BlockCodec, DecodeToStringMayReadItsOwnOutput) {
    std::string s = "Zm9vYmFy";
    ASSERT_TRUE(DecodeToString(Encoding::Base64, s, &s));
    EXPECT_EQ(s, "foobar");
    s = "Zm9vYmF!";
    EXPECT_EQ(DecodeToString(Encoding::Base64, s, &s).offset, 7u);
    EXPECT_EQ(s, "");
    // Views of the middle of a buffer on the heap, long enough for the bulk loops.
    std::mt19937 rng(17);
    const std::string bytes = RandomBytes(3000, rng);
    const std::string text = EncodeToString(Encoding::Base64, bytes);
    s = "head" + text + "tail";
    ASSERT_TRUE(DecodeToString(Encoding::Base64, std::string_view(s).substr(4, text.size()), &s));
    EXPECT_EQ(s, bytes);
}

TEST(BlockCodec, DecodeToStringReusesTheOutputBuffer) {
    std::mt19937 rng(18);
    const std::string bytes = RandomBytes(3000, rng);
    const std::string text = EncodeToString(Encoding::Base64, bytes);
    std::string out = "left over";
    out.reserve(bytes.size());
    const char* buffer = out.data();
    ASSERT_TRUE(DecodeToString(Encoding::Base64, text, &out));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(out.data(), buffer);
    // A shorter text, and a failing one, keep the buffer too.
    ASSERT_TRUE(DecodeToString(Encoding::Base64, "Zm9v", &out));
    EXPECT_EQ(out, "foo");
    EXPECT_FALSE(DecodeToString(Encoding::Base64, text.substr(0, 100) + "!", &out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(out.data(), buffer);
}

TEST(BlockCodec, NamesAndUnknownValues) {
    std::set<std::string> seen;
    for (DecodeStatus s :
         {DecodeStatus::Ok, DecodeStatus::BadCharacter, DecodeStatus::BadLength,
          DecodeStatus::BadPadding, DecodeStatus::NonZeroPadBits, DecodeStatus::ValueTooLarge}) {
        ASSERT_NE(DescribeStatus(s), nullptr);
        EXPECT_TRUE(seen.insert(DescribeStatus(s)).second) << DescribeStatus(s);
    }
    EXPECT_STREQ(DescribeStatus(static_cast<DecodeStatus>(77)), "unknown status");
    EXPECT_STREQ(EncodingName(Encoding::Base32Hex), "base32hex");
    EXPECT_STREQ(EncodingName(Encoding::Base64Url), "base64url");

    // A value outside the enumeration has an empty alphabet: nothing is encoded and every
    // character is rejected.
    const auto bogus = static_cast<Encoding>(42);
    EXPECT_STREQ(EncodingName(bogus), "unknown");
    EXPECT_EQ(EncodedLength(bogus, 10), 0u);
    EXPECT_EQ(Encode(bogus, "abc", 3, nullptr), 0u);
    EXPECT_EQ(DecodedLength(bogus, "QUJD", 4), 0u);
    const DecodeResult r = Decode(bogus, "QUJD", 4, nullptr);
    EXPECT_EQ(r.status, DecodeStatus::BadCharacter);
    EXPECT_EQ(r.offset, 0u);
}

// --- agreement with GNU coreutils' basenc ------------------------------------------------

// Runs `command` through the shell and returns its standard output, or false when it failed.
bool RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    out->clear();
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, got);
    return pclose(pipe) == 0;
}

TEST(BlockCodec, AgreesWithBasenc) {
    std::string version;
    if (!RunCommand("basenc --version 2>/dev/null", &version))
        GTEST_SKIP() << "basenc not installed";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("textkit_basenc_" + std::to_string(getpid())))
            .string();
    // Every encoding this basenc has an option for.
    std::string help;
    RunCommand("basenc --help", &help);
    std::vector<std::pair<Encoding, std::string>> flags;
    for (Encoding e : kAll) {
        const std::string flag = std::string("--") + EncodingName(e);
        if (help.find(flag + " ") != std::string::npos ||
            help.find(flag + "\n") != std::string::npos)
            flags.emplace_back(e, flag);
    }
    std::mt19937 rng(2024);
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                          std::size_t{4}, std::size_t{5}, std::size_t{6}, std::size_t{7},
                          std::size_t{64}, std::size_t{1000}, std::size_t{4099}}) {
        const std::string bytes = RandomBytes(n, rng);
        for (const auto& [e, flag] : flags) {
            if (DescribeEncoding(e)->wholeGroups && n % GroupBytes(e) != 0) continue;
            SCOPED_TRACE(std::string(flag) + " n=" + std::to_string(n));
            {
                std::ofstream f(path, std::ios::binary | std::ios::trunc);
                f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            std::string theirs;
            ASSERT_TRUE(RunCommand("basenc -w 0 " + flag + " " + path, &theirs));
            const std::string ours = EncodeToString(e, bytes);
            EXPECT_EQ(ours, theirs);
            {
                std::ofstream f(path, std::ios::binary | std::ios::trunc);
                f << ours;
            }
            std::string back;
            ASSERT_TRUE(RunCommand("basenc -d " + flag + " " + path, &back));
            EXPECT_EQ(back, bytes);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace textkit
