// The strict block codecs from 64 bytes to 16 MiB of data: the public raw-buffer and string calls
// for every encoding with groups, each kernel at 1 KiB and 1 MiB, and beside them the memcpy
// baseline, the tolerant Base64 codec, StringUtils' hexadecimal text, Abseil, OpenSSL and the
// SIMD Base64 peers. Base58 at the sizes it is used for (a 32-byte key, 1 and 4 KiB) beside the
// byte-at-a-time conversion of the tests' reference (BM_Base58ByteAtATime...).
// Throughput counts the bytes of the input: the data for encoding, the text for decoding.
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "support/BlockCodecTestKernels.h"
#include "support/BlockReference.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/BlockCodec.h"
#include "textkit/strings/StringUtils.h"
#if defined(TEXTKIT_HAVE_ABSL)
#include <absl/strings/escaping.h>
#endif
#if defined(TEXTKIT_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

using textkit::DecodeResult;
using textkit::Encoding;
using textkit::bench::kKiB;
using textkit::bench::kMiB;

// The argument is the size of the binary data, in decoding rows too, where the text made from it
// is longer.
std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// The caller passes the bytes of one pass, because the argument alone does not give them for
// decoding. A Base64 decode of 1 KiB counts its 1368 characters here, while base64_bench counts
// 1024, so decode rates of the two programs differ by about a third for the same speed.
void Count(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

// Input for the decoding rows: the default-seeded random bytes as encoded by the library itself,
// so rows with the same encoding and size read identical text.
std::string Text(Encoding e, std::size_t bytes) {
    return textkit::EncodeToString(e, textkit::bench::RandomBytes(bytes));
}

// --- the public calls ----------------------------------------------------------------------

void BM_Encode(benchmark::State& state, Encoding e) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    // Encode receives no capacity, only a pointer, so the buffer has to be sized with
    // EncodedLength beforehand. Doing it here also keeps the allocation out of the timing.
    std::vector<char> out(textkit::EncodedLength(e, data.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(textkit::Encode(e, data.data(), data.size(), out.data()));
        benchmark::ClobberMemory();
    }
    Count(state, data.size());
}

void BM_Decode(benchmark::State& state, Encoding e) {
    const std::string text = Text(e, Size(state));
    // As with encoding, Decode is not told how much room there is; DecodedLength, given the text
    // as well as its length, sets the size.
    std::vector<unsigned char> out(textkit::DecodedLength(e, text.data(), text.size()));
    for (auto _ : state) {
        const DecodeResult r = textkit::Decode(e, text.data(), text.size(), out.data());
        // A decode that stops early would look very fast, so a failure marks the row as an error
        // instead of leaving a misleading rate.
        if (!r) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    Count(state, text.size());
}

// Reads the text without writing output, so there are no stores to protect and keeping the result
// alive is enough. Set against BM_Decode it shows what producing the bytes adds to checking them.
void BM_Validate(benchmark::State& state, Encoding e) {
    const std::string text = Text(e, Size(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(textkit::Validate(e, text.data(), text.size()));
    }
    Count(state, text.size());
}

// Each pass returns a new string that is destroyed at once, so the cost of creating the result is
// timed. The difference from BM_Encode, which writes to a buffer allocated beforehand, is the
// price of the convenient call.
void BM_EncodeToString(benchmark::State& state, Encoding e) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(textkit::EncodeToString(e, data));
    Count(state, data.size());
}

// Unlike BM_EncodeToString, this hands the same string to each pass, so its storage can be reused
// where the callee permits it.
void BM_DecodeToString(benchmark::State& state, Encoding e) {
    const std::string text = Text(e, Size(state));
    std::string out;
    for (auto _ : state) {
        if (!textkit::DecodeToString(e, text, &out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, text.size());
}

// Base58 one byte (or character) at a time: the reference of the tests, the schoolbook
// conversion that the library's conversion in limbs of 58^5 and 2^32 is measured against.
void BM_Base58ByteAtATimeEncode(benchmark::State& state) {
    // The same data as BM_Encode/base58 at an equal size, so the two rows differ only in the
    // conversion and in how the result is returned.
    const std::string data = textkit::bench::RandomBytes(Size(state));
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(textkit::test::ReferenceBase58Encode(in, data.size()));
    Count(state, data.size());
}

// The text comes from the library's encoder, not from the reference, so this row and
// BM_Decode/base58 read the same characters. The buffer is sized by the library's DecodedLength
// too.
void BM_Base58ByteAtATimeDecode(benchmark::State& state) {
    const std::string text = Text(Encoding::Base58, Size(state));
    std::vector<unsigned char> out(
        textkit::DecodedLength(Encoding::Base58, text.data(), text.size()));
    for (auto _ : state) {
        const DecodeResult r = textkit::test::ReferenceDecode(
            Encoding::Base58, text.data(), text.size(), out.data(), textkit::Padding::Required);
        if (!r) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    Count(state, text.size());
}

// --- each kernel ---------------------------------------------------------------------------

void BM_KernelEncode(benchmark::State& state, Encoding e, textkit::internal::BulkLoops loops) {
    // Times one particular set of bulk loops where BM_Encode times whichever the library selects;
    // data and buffer size are the same, so the rows can be set side by side.
    const std::string data = textkit::bench::RandomBytes(Size(state));
    std::vector<char> out(textkit::EncodedLength(e, data.size()));
    // The pointer is dereferenced without a test, so a row may only be registered for an encoding
    // that has traits. The lookup happens once, outside the timed loop.
    const auto& traits = *textkit::internal::TraitsOf(e);
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            textkit::internal::EncodeWith(traits, loops, in, data.size(), out.data(), true));
        benchmark::ClobberMemory();
    }
    Count(state, data.size());
}

// The decoding counterpart of BM_KernelEncode: the text is the one BM_Decode reads, but the loops
// are given explicitly and padding is set to Required.
void BM_KernelDecode(benchmark::State& state, Encoding e, textkit::internal::BulkLoops loops) {
    const std::string text = Text(e, Size(state));
    std::vector<unsigned char> out(textkit::DecodedLength(e, text.data(), text.size()));
    const auto& traits = *textkit::internal::TraitsOf(e);
    for (auto _ : state) {
        const DecodeResult r = textkit::internal::DecodeWith(
            traits, loops, text.data(), text.size(), out.data(), textkit::Padding::Required);
        if (!r) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    Count(state, text.size());
}

// --- peers ---------------------------------------------------------------------------------

void BM_TolerantBase64Encode(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    // The codec object and the output string both live outside the loop, so neither their
    // construction nor the first growth of the string recurs on each pass.
    Base64 codec;
    std::string out;
    for (auto _ : state) {
        codec.Encode(data, out, false);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, data.size());
}

void BM_TolerantBase64Decode(benchmark::State& state) {
    // Written by the strict encoder and read by the tolerant decoder, so this row decodes exactly
    // the text of the strict Base64 rows.
    const std::string text = Text(Encoding::Base64, Size(state));
    Base64 codec;
    std::string out;
    for (auto _ : state) {
        codec.Decode(text, out, false);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, text.size());
}

void BM_toHexString(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    // Returns its result by value, so like BM_EncodeToString it includes the making of a string.
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::toHexString(data));
    Count(state, data.size());
}

void BM_fromHexString(benchmark::State& state) {
    // The text is made with the matching encoder, ahead of the loop, so only the way back is
    // timed.
    const std::string text = StringUtils::toHexString(textkit::bench::RandomBytes(Size(state)));
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::fromHexString(text));
    Count(state, text.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_Base64Escape(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    std::string out;
    for (auto _ : state) {
        absl::Base64Escape(data, &out);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, data.size());
}

// The peer for the URL alphabet. Abseil leaves out the padding here, but the rate is unaffected
// because the bytes of the data are counted, not those of the text.
void BM_absl_WebSafeBase64Escape(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    std::string out;
    for (auto _ : state) {
        absl::WebSafeBase64Escape(data, &out);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, data.size());
}

void BM_absl_Base64Unescape(benchmark::State& state) {
    const std::string text = Text(Encoding::Base64, Size(state));
    std::string out;
    for (auto _ : state) {
        // The status is tested on each pass, as in the strict decoding rows, so both pay for the
        // check and a rejected text shows up as an error.
        if (!absl::Base64Unescape(text, &out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, text.size());
}

void BM_absl_WebSafeBase64Unescape(benchmark::State& state) {
    // Uses the Base64Url text, since the URL alphabet replaces '+' and '/' with '-' and '_'.
    const std::string text = Text(Encoding::Base64Url, Size(state));
    std::string out;
    for (auto _ : state) {
        if (!absl::WebSafeBase64Unescape(text, &out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    Count(state, text.size());
}

void BM_absl_BytesToHexString(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    // A new string per pass, so the fair comparison is with BM_toHexString and the EncodeToString
    // rows, not with the raw-buffer ones.
    for (auto _ : state) benchmark::DoNotOptimize(absl::BytesToHexString(data));
    Count(state, data.size());
}
#endif

#if defined(TEXTKIT_HAVE_OPENSSL)
void BM_openssl_EVP_EncodeBlock(benchmark::State& state) {
    const std::string data = textkit::bench::RandomBytes(Size(state));
    // The extra byte is for the NUL that EVP_EncodeBlock appends: 64 bytes of data give 88
    // characters and need 89 bytes of room.
    std::vector<unsigned char> out(textkit::EncodedLength(Encoding::Base64, data.size()) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size())));
        benchmark::ClobberMemory();
    }
    Count(state, data.size());
}

void BM_openssl_EVP_DecodeBlock(benchmark::State& state) {
    const std::string text = Text(Encoding::Base64, Size(state));
    // More room than needed, since four characters decode to three bytes. The function counts
    // padding as zero bytes, so the 88 characters of a 64-byte input yield 66 bytes.
    std::vector<unsigned char> out(text.size());
    for (auto _ : state) {
        // Failure is a negative return value; a successful call returns the number of bytes
        // written.
        if (EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size())) < 0) {
            state.SkipWithError("decode failed");
        }
        benchmark::ClobberMemory();
    }
    Count(state, text.size());
}
#endif

// Builds the whole table of rows at run time, because names and kernels depend on the list of
// encodings and on what LoopsFor returns for each. It has to run before the benchmarks are
// started.
void Register() {
    const auto sizes = [](benchmark::internal::Benchmark* b) {
        b->Arg(64)->Arg(4 * kKiB)->Arg(kMiB);
    };
    // The calls that return or fill strings, beside the raw-buffer calls and the tolerant codec,
    // also at the size of a small message and of a large blob.
    const auto stringSizes = [](benchmark::internal::Benchmark* b) {
        // Used for memcpy and the tolerant codec too, so each of these sizes has a baseline and a
        // peer to be read against.
        b->Arg(64)->Arg(kKiB)->Arg(4 * kKiB)->Arg(64 * kKiB)->Arg(kMiB)->Arg(16 * kMiB);
    };
    benchmark::RegisterBenchmark("BM_memcpy", textkit::bench::BM_memcpy)->Apply(stringSizes);
    for (Encoding e : textkit::test::AllEncodings()) {
        const std::string name = textkit::EncodingName(e);
        // No groups means no place in this loop: Base58's cost grows with the square of the size,
        // and the 16 MiB rows would not finish in a useful time.
        if (textkit::DescribeEncoding(e)->groupChars == 0) continue;  // Base58, below
        benchmark::RegisterBenchmark(("BM_Encode/" + name).c_str(), BM_Encode, e)
            ->Apply(stringSizes);
        benchmark::RegisterBenchmark(("BM_Decode/" + name).c_str(), BM_Decode, e)
            ->Apply(stringSizes);
        benchmark::RegisterBenchmark(("BM_Validate/" + name).c_str(), BM_Validate, e)->Apply(sizes);
        benchmark::RegisterBenchmark(("BM_EncodeToString/" + name).c_str(), BM_EncodeToString, e)
            ->Apply(stringSizes);
        benchmark::RegisterBenchmark(("BM_DecodeToString/" + name).c_str(), BM_DecodeToString, e)
            ->Apply(stringSizes);
        // One pair of rows for each set of loops. The loops are passed by value and copied into
        // the registered row, so the list returned by LoopsFor need not outlive this loop.
        for (const textkit::test::NamedLoops& k : textkit::test::LoopsFor(e)) {
            benchmark::RegisterBenchmark(("BM_KernelEncode/" + k.name).c_str(), BM_KernelEncode, e,
                                         k.loops)
                ->Arg(kKiB)
                ->Arg(kMiB);
            benchmark::RegisterBenchmark(("BM_KernelDecode/" + k.name).c_str(), BM_KernelDecode, e,
                                         k.loops)
                ->Arg(kKiB)
                ->Arg(kMiB);
        }
    }
    // Base64 also at 4 MiB, between the sizes that fit the caches and the 16 MiB that do not.
    benchmark::RegisterBenchmark("BM_Encode/base64", BM_Encode, Encoding::Base64)->Arg(4 * kMiB);
    // Registered separately because adding 4 MiB to stringSizes would add a row to each of the
    // other encodings and to the string calls as well.
    benchmark::RegisterBenchmark("BM_Decode/base64", BM_Decode, Encoding::Base64)->Arg(4 * kMiB);
    // Base58 is quadratic: its sizes stop at 4 KiB.
    const auto base58Sizes = [](benchmark::internal::Benchmark* b) {
        // Going from 1 KiB to 4 KiB already means about 16 times the work, while the bytes counted
        // grow fourfold, so the reported rate falls as the size rises.
        b->Arg(32)->Arg(kKiB)->Arg(4 * kKiB);
    };
    benchmark::RegisterBenchmark("BM_Encode/base58", BM_Encode, Encoding::Base58)
        ->Apply(base58Sizes);
    benchmark::RegisterBenchmark("BM_Decode/base58", BM_Decode, Encoding::Base58)
        ->Apply(base58Sizes);
    // Same sizes as the library's Base58 rows above, so that each ratio between the two
    // conversions is taken at an equal length.
    benchmark::RegisterBenchmark("BM_Base58ByteAtATimeEncode", BM_Base58ByteAtATimeEncode)
        ->Apply(base58Sizes);
    benchmark::RegisterBenchmark("BM_Base58ByteAtATimeDecode", BM_Base58ByteAtATimeDecode)
        ->Apply(base58Sizes);
    // Takes the longer list of sizes, to have a partner for each row of the strict Base64 calls
    // apart from the additional 4 MiB one.
    benchmark::RegisterBenchmark("BM_TolerantBase64Encode", BM_TolerantBase64Encode)
        ->Apply(stringSizes);
    benchmark::RegisterBenchmark("BM_TolerantBase64Decode", BM_TolerantBase64Decode)
        ->Apply(stringSizes);
    benchmark::RegisterBenchmark("BM_toHexString", BM_toHexString)->Apply(sizes);
    benchmark::RegisterBenchmark("BM_fromHexString", BM_fromHexString)->Apply(sizes);
#if defined(TEXTKIT_HAVE_ABSL)
    benchmark::RegisterBenchmark("BM_absl_Base64Escape", BM_absl_Base64Escape)->Apply(sizes);
    benchmark::RegisterBenchmark("BM_absl_WebSafeBase64Escape", BM_absl_WebSafeBase64Escape)
        ->Apply(sizes);
    benchmark::RegisterBenchmark("BM_absl_Base64Unescape", BM_absl_Base64Unescape)->Apply(sizes);
    benchmark::RegisterBenchmark("BM_absl_WebSafeBase64Unescape", BM_absl_WebSafeBase64Unescape)
        ->Apply(sizes);
    benchmark::RegisterBenchmark("BM_absl_BytesToHexString", BM_absl_BytesToHexString)
        ->Apply(sizes);
#endif
#if defined(TEXTKIT_HAVE_OPENSSL)
    // At most 1 MiB of data, so the lengths cast to int for OpenSSL stay far below its limit.
    benchmark::RegisterBenchmark("BM_openssl_EVP_EncodeBlock", BM_openssl_EVP_EncodeBlock)
        ->Apply(sizes);
    benchmark::RegisterBenchmark("BM_openssl_EVP_DecodeBlock", BM_openssl_EVP_DecodeBlock)
        ->Apply(sizes);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Adds this file's rows explicitly, before anything is run; rows registered by static
    // initialisers, as the SIMD peers do, are already present at this point.
    Register();
    // Removes the flags it recognises from argc and argv, which is why the check for leftover
    // arguments has to come after it.
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program with status 1 before any timing, rather than starting a
    // long run with the wrong settings.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
