// The tolerant Base64 text codec: the known vectors and rules, every kernel against the plain
// reference on random and adversarial input (exact-size buffers, so AddressSanitizer sees any
// stray access), aliasing, and the streaming classes against the whole-text calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/Base64Reference.h"
#include "support/TestData.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/Base64Stream.h"
#include "textkit/codec/internal/Base64Text.h"
#include "textkit/core/internal/CacheInfo.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit {
namespace {

using internal::RadixAlphabet;
using internal::RadixKernel;
using test::RandomBytes;

std::string Encoded(const std::string& in, bool lineBreaks) {
    std::string out = "left over";
    Base64().Encode(in, out, lineBreaks);
    return out;
}

std::string Decoded(const std::string& in, bool lineBreaks) {
    std::string out = "left over";
    Base64().Decode(in, out, lineBreaks);
    return out;
}

// Text that is mostly valid Base64 with the characters that change decoding mixed in.
std::string AdversarialText(std::size_t n, std::mt19937& rng) {
    static const char kSpecial[] = "==\r\n\r\n*-_ \x80\xff\x7f";
    static const char kPlain[] = "AZaz09+/Qw";
    std::string s(n, 'A');
    for (char& c : s) {
        c = rng() % 4 == 0 ? kSpecial[rng() % (sizeof kSpecial - 1)]
                           : kPlain[rng() % (sizeof kPlain - 1)];
    }
    return s;
}

std::string WithCrLf(const std::string& text) {
    std::string r;
    for (char c : text) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// --- The public interface ------------------------------------------------------------------

TEST(Base64, EncodesKnownVectors) {
    struct Case {
        std::string in, plain, wrapped;
    };
    const std::string b57(57, '\xAB'), b58(58, '\xAB');
    const std::string t57 = Encoded(b57, false);
    const Case cases[] = {
        {"Man", "TWFu", "TWFu"},
        {"Ma", "TWE=", "TWE="},
        {"M", "TQ==", "TQ=="},
        {"\xFF", "/w==", "/w=="},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},  // RFC 4648 section 10
        {"fooba", "Zm9vYmE=", "Zm9vYmE="},
        {"foob", "Zm9vYg==", "Zm9vYg=="},
        {std::string("\0\0\0", 3), "AAAA", "AAAA"},
        {"\xFB\xFF", "+/8=", "+/8="},
        // 57 bytes fill one line exactly: no line feed; 58 start a second line.
        {b57, t57, t57},
        {b58, t57 + "qw==", t57 + "\nqw=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Encoded(c.in, false), c.plain);
        EXPECT_EQ(Encoded(c.in, true), c.wrapped);
    }
    EXPECT_EQ(t57.size(), 76u);
    std::string out = "left over";
    EXPECT_EQ(Base64().Encode("", out, true), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Base64().Encode("M", out, false), 0);
}

TEST(Base64, DecodesByTheTolerantRules) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWF", ""},  // a trailing partial group is ignored
        {"TWFuTQ", "Man"},
        {"\r\nTWFu\r\n", "Man"},  // line ends skipped where a group starts
        {"\n\n\nTWFu\r\r", "Man"},
        {"TW\r\nFu", std::string("M`\0", 3)},    // ... but inside a group they are data
        {"TW=u", "M\x2E"},                       // the two "=" tests are independent
        {"T*Fu", Decoded("TAFu", false)},        // outside the alphabet reads as 0
        {"T\x80Z\xFF", Decoded("TAZA", false)},  // so do bytes above 127
        {"====", std::string(1, '\0')},          // the first byte of a group always comes out
        {"TQ==TWE=", "MMa"},
        {"-_-_", std::string(3, '\0')},  // the URL-safe characters are not the alphabet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        for (bool lineBreaks : {false, true}) {
            std::string out = "left over";
            EXPECT_EQ(Base64().Decode(c.in, out, lineBreaks), 0);
            EXPECT_EQ(out, c.out);
        }
    }
    std::string out = "left over";
    EXPECT_EQ(Base64().Decode("", out, false), 1);
    EXPECT_EQ(out, "");
}

TEST(Base64, LineBreaksOnlyWhereEncodePutsThem) {
    std::mt19937 rng(7);
    const std::string bytes = RandomBytes(400, rng);
    const std::string text = Encoded(bytes, true);
    // Wrapped text decodes with either flag, with LF or CR LF line ends.
    for (bool lineBreaks : {false, true}) {
        EXPECT_EQ(Decoded(text, lineBreaks), bytes);
        EXPECT_EQ(Decoded(WithCrLf(text), lineBreaks), bytes);
    }
    // A line feed at column 76 of a line is removed only with lineBreaks; at column 2 of a
    // group it is data in both cases, and once a line is longer no later one is removed.
    const std::string plain = Encoded(bytes, false);
    const std::string odd = plain.substr(0, 78) + "\n" + plain.substr(78);
    EXPECT_EQ(Decoded(odd, true), Decoded(odd, false));
    std::string ref;
    test::ReferenceBase64Decode(odd, ref, true);
    EXPECT_EQ(Decoded(odd, true), ref);
    EXPECT_NE(ref, bytes);
}

TEST(Base64, FormatAndExtract) {
    struct Case {
        std::string in;
        unsigned long lineLength;
        std::string formatted, extracted;
    };
    const Case cases[] = {
        {"abcdef", 2, "ab\ncd\nef", "abcdef"},
        {"ab\ncd\nef", 2, "ab\n\nc\nd\n\nef", "abcdef"},
        {"abc\nd", 2, "ab\nc\n\nd", "abc\nd"},  // a longer line ends removal
        {"abcd", 4, "abcd", "abcd"},            // a full last line gets no line feed
        {"", 3, "", ""},
        {"\n\nab", 0, "\n\n\nab", "ab"},  // line length 0: the column starts full
        {"ab\n", ~0UL, "ab\n", "ab\n"},
    };
    Base64 b64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " / " + std::to_string(c.lineLength));
        std::string out = "left over";
        b64.Format(c.in, out, c.lineLength);
        EXPECT_EQ(out, c.formatted);
        b64.Extract(c.in, out, c.lineLength);
        EXPECT_EQ(out, c.extracted);
    }
    // Against the reference, for texts holding line feeds of their own.
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        std::string text = AdversarialText(rng() % 200, rng);
        const unsigned long len = rng() % 12;
        std::string ref, got;
        test::ReferenceBase64Format(text, ref, len);
        b64.Format(text, got, len);
        ASSERT_EQ(got, ref) << len;
        if (len > 0) {
            b64.Extract(got, got, len);
            ASSERT_EQ(got, text) << len;
        }
        test::ReferenceBase64Extract(text, ref, len);
        b64.Extract(text, got, len);
        ASSERT_EQ(got, ref) << len;
    }
}

TEST(Base64, InAndOutMayBeTheSameString) {
    std::mt19937 rng(11);
    Base64 b64;
    for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 100u, 1000u}) {
        const std::string bytes = RandomBytes(n, rng);
        for (bool lineBreaks : {false, true}) {
            std::string s = bytes;
            EXPECT_EQ(b64.Encode(s, s, lineBreaks), n == 0 ? 1 : 0);
            EXPECT_EQ(s, Encoded(bytes, lineBreaks));
            const std::string text = s;
            EXPECT_EQ(b64.Decode(s, s, lineBreaks), n == 0 ? 1 : 0);
            EXPECT_EQ(s, bytes);
            s = text;
            b64.Format(s, s, 5);
            std::string formatted;
            b64.Format(text, formatted, 5);
            EXPECT_EQ(s, formatted);
            b64.Extract(s, s, 5);
            EXPECT_EQ(s, text);
        }
    }
}

TEST(Base64, PublicTables) {
    EXPECT_EQ(Base64Base::linebreak, '\n');
    EXPECT_EQ(std::string(Base64::bstr, 64),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (unsigned c = 0; c < 128; ++c) {
        const char* at = std::find(Base64::bstr, Base64::bstr + 64, static_cast<char>(c));
        EXPECT_EQ(Base64::rstr[c], at == Base64::bstr + 64 ? 0 : at - Base64::bstr) << c;
    }
}

TEST(Base64, KernelNameIsTheFirstSupportedRow) {
    std::vector<std::string> names;
    internal::ForEachSupportedKernel(internal::kRadixKernels,
                                     [&](const RadixKernel& k) { names.push_back(k.name); });
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(Base64::KernelName(), names.front());
    EXPECT_EQ(names.back(), "scalar");
}

// --- Every kernel ---------------------------------------------------------------------------

class Base64KernelTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        kernel_ = &internal::kRadixKernels[GetParam()];
        if (!internal::CpuSupports(kernel_->required))
            GTEST_SKIP() << "CPU lacks " << kernel_->name;
    }
    const RadixKernel& kernel() const { return *kernel_; }

  private:
    const RadixKernel* kernel_ = nullptr;
};

// Lengths 0 to 300, and around the larger block multiples.
std::vector<std::size_t> Lengths() {
    std::vector<std::size_t> n;
    for (std::size_t i = 0; i <= 300; ++i) n.push_back(i);
    for (std::size_t base : {384u, 768u, 1024u, 4096u}) {
        for (std::size_t d = 0; d < 9; ++d) n.push_back(base - 4 + d);
    }
    return n;
}

std::string UnpaddedReference(const std::string& bytes, const RadixAlphabet* alphabet) {
    std::string text;
    test::ReferenceBase64Encode(bytes.substr(0, bytes.size() / 3 * 3), text, false);
    if (alphabet == &internal::kBase64UrlAlphabet) {
        std::replace(text.begin(), text.end(), '+', '-');
        std::replace(text.begin(), text.end(), '/', '_');
    }
    return text;
}

TEST_P(Base64KernelTest, EncodeMatchesReference) {
    std::mt19937 rng(21);
    for (const RadixAlphabet* alphabet :
         {&internal::kBase64Alphabet, &internal::kBase64UrlAlphabet}) {
        for (std::size_t n : Lengths()) {
            const std::string bytes = RandomBytes(n, rng);
            const std::string want = UnpaddedReference(bytes, alphabet);
            // Exact-size heap buffers.
            std::vector<unsigned char> in(bytes.begin(), bytes.end());
            std::vector<char> out(n / 3 * 4);
            ASSERT_EQ(kernel().encode64(in.data(), n, out.data(), *alphabet), n / 3 * 3);
            ASSERT_EQ(std::string(out.begin(), out.end()), want) << n;
        }
    }
}

TEST_P(Base64KernelTest, EncodeLinesMatchesReference) {
    std::mt19937 rng(22);
    for (std::size_t lineBytes : {3u, 12u, 24u, 27u, 48u, 57u, 60u, 99u}) {
        for (std::size_t n = 0; n < 420; n += 1 + rng() % 7) {
            const std::string bytes = RandomBytes(n, rng);
            const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
            std::string want;
            for (std::size_t l = 0; l < lines; ++l) {
                want += UnpaddedReference(bytes.substr(l * lineBytes, lineBytes),
                                          &internal::kBase64UrlAlphabet) +
                        "\n";
            }
            std::vector<unsigned char> in(bytes.begin(), bytes.end());
            std::vector<char> out(lines * (lineChars + 1));
            ASSERT_EQ(kernel().encodeLines64(in.data(), n, out.data(), lineBytes,
                                             internal::kBase64UrlAlphabet),
                      lines * lineBytes);
            ASSERT_EQ(std::string(out.begin(), out.end()), want) << n << " " << lineBytes;
        }
    }
}

// Long encodes choose how they treat memory by their size against the CPU's caches: with the
// sizes made small, every choice runs on inputs of a few kilobytes, from outputs at every
// offset within a cache line (the streaming stores need the text aligned, and realign it).
TEST_P(Base64KernelTest, EncodeMatchesReferenceWhateverTheCacheSizes) {
    std::mt19937 rng(28);
    const internal::CacheSizes machine = internal::CpuCacheSizes();
    const internal::CacheSizes tiny[] = {
        {},                       // unknown: the plain loop
        {1024, 16384, 1u << 20},  // prefetching from 16 KiB of data to 512 KiB
        {1024, 8192, 96 * 1024},  // and streaming past 96 KiB
        {1024, 16384, 16384},     // streaming from 16 KiB on
    };
    for (const internal::CacheSizes& sizes : tiny) {
        internal::SetCpuCacheSizesForTesting(sizes);
        for (std::size_t n : {65536u, 65537u, 70000u, 100003u, 250000u}) {
            const std::string bytes = RandomBytes(n, rng);
            const std::string want = UnpaddedReference(bytes, &internal::kBase64Alphabet);
            const std::size_t shift = rng() % 2 ? rng() % 16 * 4 : rng() % 64;
            // Exact-size heap buffers; the text starts `shift` bytes into its allocation.
            std::vector<unsigned char> in(bytes.begin(), bytes.end());
            std::vector<char> out(shift + n / 3 * 4);
            ASSERT_EQ(
                kernel().encode64(in.data(), n, out.data() + shift, internal::kBase64Alphabet),
                n / 3 * 3);
            ASSERT_EQ(std::string(out.begin() + static_cast<long>(shift), out.end()), want)
                << n << " shift " << shift << " l2 " << sizes.l2 << " l3 " << sizes.l3;
        }
    }
    internal::SetCpuCacheSizesForTesting(machine);
}

// Decode stops exactly at the first group holding a character outside the alphabet.
TEST_P(Base64KernelTest, DecodeStopsAtTheFirstBadGroup) {
    std::mt19937 rng(23);
    for (const RadixAlphabet* alphabet :
         {&internal::kBase64Alphabet, &internal::kBase64UrlAlphabet}) {
        const unsigned char* values = alphabet->values;
        for (std::size_t n : Lengths()) {
            std::string text(n, 'A');
            for (char& c : text) c = alphabet->chars[rng() % 64];
            // Valid text, then one bad character at a random place (every byte value that is
            // outside the alphabet turns up over the rounds).
            for (int round = 0; round < 3; ++round) {
                std::string t = text;
                std::size_t bad = n;
                if (round > 0 && n > 0) {
                    bad = rng() % n;
                    unsigned char c;
                    do c = static_cast<unsigned char>(rng());
                    while (values[c] != internal::kRadixInvalid);
                    t[bad] = static_cast<char>(c);
                }
                const std::size_t stop = std::min(bad / 4 * 4, n / 4 * 4);
                std::vector<char> in(t.begin(), t.end());
                std::vector<unsigned char> out(n / 4 * 3);
                ASSERT_EQ(kernel().decode64(in.data(), n, out.data(), *alphabet), stop)
                    << n << " bad at " << bad;
                std::string want;
                test::ReferenceBase64Decode(t.substr(0, stop), want, false);
                if (alphabet == &internal::kBase64UrlAlphabet) {
                    std::string std = t.substr(0, stop);
                    std::replace(std.begin(), std.end(), '-', '+');
                    std::replace(std.begin(), std.end(), '_', '/');
                    test::ReferenceBase64Decode(std, want, false);
                }
                ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(stop / 4 * 3)),
                          want);
            }
        }
    }
}

// Every byte value in every position of a block: the wide classifiers agree with the table.
TEST_P(Base64KernelTest, DecodeClassifiesEveryByte) {
    for (const RadixAlphabet* alphabet :
         {&internal::kBase64Alphabet, &internal::kBase64UrlAlphabet}) {
        for (unsigned c = 0; c < 256; ++c) {
            const bool valid = alphabet->values[c] != internal::kRadixInvalid;
            for (std::size_t pos = 0; pos < 64; pos += 5) {
                std::vector<char> in(64, 'Q');
                in[pos] = static_cast<char>(c);
                std::vector<unsigned char> out(48);
                const std::size_t got = kernel().decode64(in.data(), 64, out.data(), *alphabet);
                ASSERT_EQ(got, valid ? 64 : pos / 4 * 4) << c << " at " << pos;
                if (valid) {
                    const unsigned v = alphabet->values[c];
                    // "Q" is 16: the group's 24 bits are 16, 16, 16, 16 with v at its place.
                    unsigned w = 0;
                    for (std::size_t k = 0; k < 4; ++k) w = w << 6 | (k == pos % 4 ? v : 16);
                    const std::size_t o = pos / 4 * 3;
                    ASSERT_EQ(out[o], (w >> 16) & 255);
                    ASSERT_EQ(out[o + 1], (w >> 8) & 255);
                    ASSERT_EQ(out[o + 2], w & 255);
                }
            }
        }
    }
}

// One bad byte at every position of text long enough for each kernel's every loop (aligning
// head, wide blocks, single vectors, tails): decode stops at its group, decodeLines before its
// line, and what comes before is decoded.
TEST_P(Base64KernelTest, StopsAtABadByteAnywhere) {
    std::mt19937 rng(27);
    for (const RadixAlphabet* alphabet :
         {&internal::kBase64Alphabet, &internal::kBase64UrlAlphabet}) {
        const std::string otherAlphabet = alphabet == &internal::kBase64UrlAlphabet ? "+/" : "-_";
        const std::string bads = "=\n\r*\x80\xff" + otherAlphabet;
        auto randomText = [&](std::size_t n) {
            std::string t(n, 'A');
            for (char& c : t) c = alphabet->chars[rng() % 64];
            return t;
        };
        const std::string text = randomText(1100);
        std::vector<unsigned char> all(text.size() / 4 * 3);
        ASSERT_EQ(kernel().decode64(text.data(), text.size(), all.data(), *alphabet), text.size());
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            for (char bad : bads) {
                std::vector<char> in(text.begin(), text.end());
                in[pos] = bad;
                std::vector<unsigned char> out(in.size() / 4 * 3);
                ASSERT_EQ(kernel().decode64(in.data(), in.size(), out.data(), *alphabet),
                          pos / 4 * 4)
                    << "bad " << int(bad) << " at " << pos;
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(pos / 4 * 3),
                                       all.begin()))
                    << pos;
            }
        }
        // Ten 76-character lines, some ended by CR LF, then a short last line.
        for (bool crlf : {false, true}) {
            std::string lines, plain;
            std::vector<std::size_t> starts;
            for (int l = 0; l < 10; ++l) {
                starts.push_back(lines.size());
                const std::string line = randomText(76);
                plain += line;
                lines += line + (crlf && l % 3 != 1 ? "\r\n" : "\n");
            }
            starts.push_back(lines.size());
            lines += "QUJD";
            std::vector<unsigned char> want(plain.size() / 4 * 3);
            kernel().decode64(plain.data(), plain.size(), want.data(), *alphabet);
            for (std::size_t pos = 0; pos < lines.size(); ++pos) {
                std::vector<char> in(lines.begin(), lines.end());
                in[pos] = bads[pos % bads.size()];
                // A line end replaced by itself, or "\r\n" made a line end and an empty line.
                if (in[pos] == lines[pos] || (lines[pos] == '\r' && in[pos] == '\n')) continue;
                std::vector<unsigned char> out(in.size() / 4 * 3);
                const auto r =
                    kernel().decodeLines64(in.data(), in.size(), out.data(), 76, crlf, *alphabet);
                const std::size_t defect =  // the line holding the bad byte (its end included)
                    static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), pos) -
                                             starts.begin()) -
                    1;
                const std::size_t taken = r.written / 57;
                ASSERT_LE(taken, defect) << "crlf " << crlf << " bad at " << pos;
                ASSERT_EQ(r.written, taken * 57);
                ASSERT_EQ(r.consumed, starts[taken]);
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(r.written),
                                       want.begin()))
                    << pos;
            }
        }
    }
}

// Lines of plain groups with LF (or CR LF) ends are all taken when every line is whole; a
// character outside the alphabet stops the loop at a line boundary before its line.
TEST_P(Base64KernelTest, DecodeLinesTakesWholePlainLines) {
    std::mt19937 rng(26);
    for (std::size_t lineChars : {76u, 64u, 8u}) {
        for (int round = 0; round < 400; ++round) {
            const bool crlf = round % 2 == 0;
            const std::size_t lines = rng() % 17;
            std::string text, plain;          // the text, and its lines without their ends
            std::vector<std::size_t> starts;  // where each line starts, then the end of the last
            for (std::size_t l = 0; l < lines; ++l) {
                starts.push_back(text.size());
                std::string line(lineChars, 'A');
                for (char& c : line) c = internal::kBase64Chars[rng() % 64];
                plain += line;
                text += line + (crlf && rng() % 2 ? "\r\n" : "\n");
            }
            starts.push_back(text.size());
            std::size_t clean = lines;  // lines before the defect
            if (round % 3 == 0 && lines > 0) {
                clean = rng() % lines;
                text[starts[clean] + rng() % lineChars] = "=\r\n*"[rng() % 4];
            }
            text += std::string(rng() % 80, 'Q');  // a last line without an end
            std::vector<char> in(text.begin(), text.end());
            std::vector<unsigned char> out(in.size() / 4 * 3);
            const auto r = kernel().decodeLines64(in.data(), in.size(), out.data(), lineChars, crlf,
                                                  internal::kBase64Alphabet);
            const std::size_t lineBytes = lineChars / 4 * 3, taken = r.written / lineBytes;
            ASSERT_EQ(r.written % lineBytes, 0u);
            if (clean == lines) {
                ASSERT_EQ(taken, lines) << "lineChars " << lineChars;
            } else {
                ASSERT_LE(taken, clean);
            }
            ASSERT_EQ(r.consumed, starts[taken]);
            std::string want;
            test::ReferenceBase64Decode(plain.substr(0, taken * lineChars), want, false);
            ASSERT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(r.written)), want);
        }
    }
}

TEST_P(Base64KernelTest, TextCodecMatchesReference) {
    std::mt19937 rng(24);
    for (std::size_t n : Lengths()) {
        const std::string bytes = RandomBytes(n, rng);
        for (bool lineBreaks : {false, true}) {
            std::string got = "left over", want;
            const int status = internal::Base64EncodeWith(kernel(), bytes, got, lineBreaks);
            ASSERT_EQ(status, test::ReferenceBase64Encode(bytes, want, lineBreaks));
            ASSERT_EQ(got, want) << n;
            const std::string text = got;
            for (const std::string& t : {text, WithCrLf(text)}) {
                ASSERT_EQ(internal::Base64DecodeWith(kernel(), t, got, lineBreaks), n == 0 ? 1 : 0);
                ASSERT_EQ(got, bytes) << n;
            }
        }
    }
}

TEST_P(Base64KernelTest, TolerantDecodeMatchesReference) {
    std::mt19937 rng(25);
    auto check = [&](const std::string& t) {
        for (bool lineBreaks : {false, true}) {
            std::string got = "left over", want;
            const int status = internal::Base64DecodeWith(kernel(), t, got, lineBreaks);
            ASSERT_EQ(status, test::ReferenceBase64Decode(t, want, lineBreaks));
            ASSERT_EQ(got, want) << "lineBreaks " << lineBreaks << " text " << t;
        }
    };
    // Random mixtures of plain and special characters.
    for (std::size_t n : Lengths()) check(AdversarialText(n, rng));
    // "=", CR, LF and junk at every position of valid (and wrapped) text, so at every
    // position modulo 4 and every place relative to the kernel blocks.
    const std::string plain = Encoded(RandomBytes(150, rng), false);
    const std::string wrapped = Encoded(RandomBytes(150, rng), true);
    for (const std::string& base : {plain, wrapped}) {
        for (std::size_t pos = 0; pos <= base.size(); ++pos) {
            for (const char* insert : {"=", "\r", "\n", "\r\n", "\x80", "*"}) {
                std::string t = base;
                t.insert(pos, insert);
                check(t);
            }
            std::string t = base;
            if (pos < t.size()) {
                t[pos] = '=';
                check(t);
            }
        }
    }
    // Long wrapped text (many line pairs for the line loops), LF or CR LF, with a few stray
    // characters anywhere.
    const std::string longText = Encoded(RandomBytes(1500, rng), true);
    for (const std::string& base : {longText, WithCrLf(longText)}) {
        for (int round = 0; round < 150; ++round) {
            std::string t = base;
            for (auto k = rng() % 3 + 1; k > 0; --k) {
                const std::size_t at = rng() % t.size();
                if (rng() % 2) {
                    t[at] = "=\r\n*A"[rng() % 5];
                } else {
                    t.insert(t.begin() + static_cast<long>(at), "=\r\n\x80"[rng() % 4]);
                }
            }
            check(t);
        }
    }
}

std::string KernelName(const ::testing::TestParamInfo<std::size_t>& info) {
    return internal::kRadixKernels[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, Base64KernelTest,
                         ::testing::Range<std::size_t>(0, std::size(internal::kRadixKernels)),
                         KernelName);

// --- Streaming ------------------------------------------------------------------------------

// Cuts `in` into random pieces, sometimes empty, sometimes single characters.
std::vector<std::string> RandomPieces(const std::string& in, std::mt19937& rng) {
    std::vector<std::string> pieces;
    const std::size_t maxPiece = 1 + rng() % 200;
    for (std::size_t p = 0; p < in.size();) {
        const std::size_t k =
            std::min(in.size() - p, rng() % 3 == 0 ? rng() % 5 : rng() % maxPiece);
        pieces.push_back(in.substr(p, k));
        p += k;
    }
    return pieces;
}

template <typename Stream>
std::string Streamed(Stream& s, const std::vector<std::string>& pieces) {
    std::string out = "prefix:";
    for (const std::string& piece : pieces) s.Update(piece.data(), piece.size(), &out);
    s.Finish(&out);
    return out.substr(7);
}

TEST(Base64Stream, EncoderMatchesWholeTextForAnySplit) {
    std::mt19937 rng(31);
    for (bool lineBreaks : {false, true}) {
        Base64StreamEncoder encoder(lineBreaks);  // reused: Finish resets it
        for (int round = 0; round < 400; ++round) {
            const std::string bytes = RandomBytes(rng() % 700, rng);
            const std::string want = bytes.empty() ? "" : Encoded(bytes, lineBreaks);
            ASSERT_EQ(Streamed(encoder, RandomPieces(bytes, rng)), want)
                << bytes.size() << " lineBreaks " << lineBreaks;
        }
    }
}

TEST(Base64Stream, DecoderMatchesWholeTextForAnySplit) {
    std::mt19937 rng(32);
    for (bool lineBreaks : {false, true}) {
        Base64StreamDecoder decoder(lineBreaks);
        for (int round = 0; round < 600; ++round) {
            std::string text;
            switch (round % 3) {
                case 0:
                    text = AdversarialText(rng() % 700, rng);
                    break;
                case 1:
                    text = Encoded(RandomBytes(rng() % 700, rng), true);
                    break;
                default:  // wrapped text with a stray line end or pad somewhere
                    text = WithCrLf(Encoded(RandomBytes(1 + rng() % 700, rng), true));
                    const std::size_t at = rng() % text.size();
                    text.insert(text.begin() + static_cast<long>(at), rng() % 2 ? '\n' : '=');
            }
            const std::string want = text.empty() ? "" : Decoded(text, lineBreaks);
            ASSERT_EQ(Streamed(decoder, RandomPieces(text, rng)), want)
                << "lineBreaks " << lineBreaks << " text " << text;
        }
    }
}

TEST(Base64Stream, InputMayLieInTheOutputBuffer) {
    std::string buf = "TWFuTWFu";
    Base64StreamDecoder decoder(false);
    decoder.Update(buf.data(), buf.size(), &buf);
    decoder.Finish(&buf);
    EXPECT_EQ(buf, "TWFuTWFuManMan");
    Base64StreamEncoder encoder(false);
    encoder.Update(buf.data(), 3, &buf);
    encoder.Finish(&buf);
    EXPECT_EQ(buf, "TWFuTWFuManManVFdG");
}

}  // namespace
}  // namespace textkit
