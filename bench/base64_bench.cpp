// The Base64 text codec at 1 KiB, 64 KiB, 1 MiB, 4 MiB and 16 MiB of random bytes: Encode and
// Decode with and without line breaks, Decode of text wrapped at 76 with CR LF line ends, each
// kernel the CPU supports, the memcpy baseline and the peers that are installed (OpenSSL, Abseil,
// GLib); and the encode kernel on 1 KiB with its text at several distances from the input
// modulo a page (BM_EncodePlaced). Throughput counts the bytes of binary data, for encoding
// and decoding alike.
#include <cstring>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "textkit/codec/Base64.h"
#include "textkit/codec/internal/Base64Text.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"

#if defined(TEXTKIT_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif
#if defined(TEXTKIT_HAVE_ABSL)
#include <absl/strings/escaping.h>
#endif
#if defined(TEXTKIT_HAVE_GLIB)
#include <glib.h>
#endif

namespace {

using textkit::bench::kKiB;
using textkit::bench::kMiB;
using textkit::internal::RadixKernel;

// The row's first argument is the amount of binary data, for the Decode rows as well; their text
// is built from that many bytes and is longer.
std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Bytes processed are iterations times the row's argument, so this only fits rows whose argument
// is a data size. At 1 KiB a Decode row is credited with 1024 bytes per pass, although its
// unwrapped text has 1368 characters (342 groups of 4).
void Count(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Encodes the default-seeded random bytes with the public codec, so a Decode row reads the text of
// the very bytes that the Encode row of the same size starts from.
std::string Text(std::size_t n, bool lineBreaks) {
    std::string text;
    Base64().Encode(textkit::bench::RandomBytes(n), text, lineBreaks);
    return text;
}

// Wrapped text with a CR put before each LF. For 1 KiB the 1368 characters make 18 lines of 76;
// with an LF after each that is 1386 characters, and 1404 once the CRs are in.
std::string CrLfText(std::size_t n) {
    std::string text;
    for (char c : Text(n, true)) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

// Handed to Apply, so each size becomes a row of its own and textkit, the peers and memcpy line up
// size by size.
void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t n : {kKiB, 64 * kKiB, kMiB, 4 * kMiB, 16 * kMiB}) b->Arg(n);
}

// --- textkit ---------------------------------------------------------------------------------

void BM_Encode(benchmark::State& state, const RadixKernel* kernel, bool lineBreaks) {
    const std::string in = textkit::bench::RandomBytes(Size(state));
    std::string out;  // reused, as a caller's buffer would be
    for (auto _ : state) {
        // A null kernel means the public call, which picks its own code path; otherwise the given
        // kernel is used directly. The choice is the same on each pass of a row, so both variants
        // carry the same small cost for the test.
        if (kernel == nullptr) {
            Base64().Encode(in, out, lineBreaks);
        } else {
            textkit::internal::Base64EncodeWith(*kernel, in, out, lineBreaks);
        }
        // Publishing the pointer and then clobbering memory makes the compiler assume the text is
        // read, so it cannot drop the stores of a pass.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Count(state);
}

// text: 0 plain, 1 wrapped with LF, 2 wrapped with CR LF.
void BM_Decode(benchmark::State& state, const RadixKernel* kernel, int text, bool lineBreaks) {
    // The form of the text and the decoder's lineBreaks flag are independent: the crlf rows give
    // wrapped text to a decoder called with the flag off. The text is built before the loop and
    // stays out of the timing.
    const std::string in = text == 2 ? CrLfText(Size(state)) : Text(Size(state), text == 1);
    std::string out;
    for (auto _ : state) {
        if (kernel == nullptr) {
            Base64().Decode(in, out, lineBreaks);
        } else {
            textkit::internal::Base64DecodeWith(*kernel, in, out, lineBreaks);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Count(state);
}

// The kernel this CPU runs on 1 KiB, the text at each offset past the input modulo a page
// (BenchCommon.h's PlacedBuffers); BM_simdutf_EncodePlaced is the same for the peer.
void BM_EncodePlaced(benchmark::State& state) {
    textkit::bench::PlacedBuffers b(static_cast<std::size_t>(state.range(0)));
    // Looked up once, ahead of the loop, so that finding the kernel is not timed.
    const RadixKernel& kernel = textkit::internal::ActiveRadixKernel();
    for (auto _ : state) {
        // Calls the kernel's function on raw pointers, without the string handling that BM_Encode
        // includes. The text takes 1368 characters, so even the largest offset in use, 3584, ends
        // at 4952, well inside the three pages of the output.
        benchmark::DoNotOptimize(kernel.encode64(b.in(), textkit::bench::PlacedBuffers::kBytes,
                                                 b.out(), textkit::internal::kBase64Alphabet));
        benchmark::ClobberMemory();
    }
    // The argument of this row is an offset, not a size, so Count would report a wrong rate (zero
    // for offset 0); the fixed input size is used instead.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(textkit::bench::PlacedBuffers::kBytes));
}

// --- peers -----------------------------------------------------------------------------------

#if defined(TEXTKIT_HAVE_OPENSSL)
void BM_openssl_Encode(benchmark::State& state) {
    const std::string in = textkit::bench::RandomBytes(Size(state));
    // EVP_EncodeBlock pads the last group and adds a terminating NUL. For 1024 bytes it writes
    // 1368 characters and the NUL, and the buffer holds 341 * 4 + 8 = 1372; the 8 covers both the
    // rounded-down division and the NUL.
    std::vector<unsigned char> out(in.size() / 3 * 4 + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(),
                                                 reinterpret_cast<const unsigned char*>(in.data()),
                                                 static_cast<int>(in.size())));
        benchmark::ClobberMemory();
    }
    Count(state);
}
void BM_openssl_Decode(benchmark::State& state) {
    const std::string in = Text(Size(state), false);
    // EVP_DecodeBlock writes three bytes for each four characters, padding included, so the 1368
    // characters of 1 KiB give 1026 bytes rather than 1024.
    std::vector<unsigned char> out(in.size() / 4 * 3 + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(),
                                                 reinterpret_cast<const unsigned char*>(in.data()),
                                                 static_cast<int>(in.size())));
        benchmark::ClobberMemory();
    }
    Count(state);
}
BENCHMARK(BM_openssl_Encode)->Apply(Sizes);
BENCHMARK(BM_openssl_Decode)->Apply(Sizes);
#endif

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_Encode(benchmark::State& state) {
    const std::string in = textkit::bench::RandomBytes(Size(state));
    std::string out;
    for (auto _ : state) {
        // Writes into the same string on each pass, as BM_Encode does, so the two can be compared
        // directly.
        absl::Base64Escape(in, &out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Count(state);
}
void BM_absl_Decode(benchmark::State& state) {
    const std::string in = Text(Size(state), false);
    std::string out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(absl::Base64Unescape(in, &out));
        benchmark::ClobberMemory();
    }
    Count(state);
}
BENCHMARK(BM_absl_Encode)->Apply(Sizes);
BENCHMARK(BM_absl_Decode)->Apply(Sizes);
#endif

#if defined(TEXTKIT_HAVE_GLIB)
void BM_glib_Encode(benchmark::State& state) {
    const std::string in = textkit::bench::RandomBytes(Size(state));
    for (auto _ : state) {
        // GLib returns a newly allocated string, which has to be freed with g_free. Allocation and
        // release are therefore part of this time, unlike in the rows that reuse a buffer.
        gchar* out = g_base64_encode(reinterpret_cast<const guchar*>(in.data()), in.size());
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    Count(state);
}
void BM_glib_Decode(benchmark::State& state) {
    const std::string in = Text(Size(state), false);
    for (auto _ : state) {
        gsize len = 0;
        // Takes a NUL-terminated string and no length, hence c_str(); the decoded size comes back
        // through len.
        guchar* out = g_base64_decode(in.c_str(), &len);
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    Count(state);
}
BENCHMARK(BM_glib_Encode)->Apply(Sizes);
BENCHMARK(BM_glib_Decode)->Apply(Sizes);
#endif

BENCHMARK(textkit::bench::BM_memcpy)->Apply(Sizes);

// The public calls, then each kernel this CPU runs.
int RegisterTextkit() {
    // Registers the five textkit rows for one kernel. The suffix goes last, so a filter on
    // "BM_Decode/crlf" finds the public call and all kernels together.
    auto rows = [](const std::string& suffix, const RadixKernel* k) {
        benchmark::RegisterBenchmark(("BM_Encode" + suffix).c_str(), BM_Encode, k, false)
            ->Apply(Sizes);
        benchmark::RegisterBenchmark(("BM_Encode/lines" + suffix).c_str(), BM_Encode, k, true)
            ->Apply(Sizes);
        benchmark::RegisterBenchmark(("BM_Decode" + suffix).c_str(), BM_Decode, k, 0, false)
            ->Apply(Sizes);
        benchmark::RegisterBenchmark(("BM_Decode/lines" + suffix).c_str(), BM_Decode, k, 1, true)
            ->Apply(Sizes);
        benchmark::RegisterBenchmark(("BM_Decode/crlf" + suffix).c_str(), BM_Decode, k, 2, false)
            ->Apply(Sizes);
    };
    // The empty suffix and null kernel give the public calls the plain row names.
    rows("", nullptr);
    for (std::int64_t offset : textkit::bench::kPlacedOffsets) {
        benchmark::RegisterBenchmark("BM_EncodePlaced", BM_EncodePlaced)->Arg(offset);
    }
    // The rows keep the address of k and use it only when they run, long after this loop. The
    // references must therefore be to entries that live as long as the program, not to temporary
    // copies.
    textkit::internal::ForEachSupportedKernel(
        textkit::internal::kRadixKernels,
        [&](const RadixKernel& k) { rows(std::string("/") + k.name, &k); });
    return 0;
}
// Initialising this constant is what calls RegisterTextkit, before main starts, so the rows exist
// by the time BENCHMARK_MAIN looks for benchmarks to run. The value itself carries nothing.
const int kRegistered = RegisterTextkit();

}  // namespace

BENCHMARK_MAIN();
