// The SIMD Base64 peers, linked into base64_bench beside textkit's rows so that one run (and
// one interleaved schedule) times them all: simdutf with each of its x86-64 implementations
// named ("icelake" is AVX-512, "haswell" AVX2) and aklomp/base64 with its codec forced to AVX2
// or AVX-512. Same sizes, same random bytes and the same text as textkit's rows; throughput
// counts the bytes of binary data. Each row checks its output once before it is timed.
//
// base64_bench has every row; blockcodec_bench the plain ones at its own sizes, beside the
// strict codecs, counting (as that binary does) the bytes of the text for decoding. The rows exist
// only when the build is given the peers
// (-DTEXTKIT_BENCH_PEERS_DIR=<prefix>), and a row whose implementation this CPU cannot run is not
// registered.
#if defined(TEXTKIT_HAVE_SIMDUTF) || defined(TEXTKIT_HAVE_AKLOMP_BASE64)

#include <string>
#include <vector>

#include "BenchCommon.h"
#include "textkit/codec/Base64.h"
#include "textkit/core/internal/CpuFeatures.h"

#if defined(TEXTKIT_HAVE_SIMDUTF)
#include <simdutf.h>
#endif
#if defined(TEXTKIT_HAVE_AKLOMP_BASE64)
#include <libbase64.h>
#endif

namespace textkit::bench {
namespace {

// A binary with other sizes, or without wrapped text, says so when it compiles this file.
#if defined(TEXTKIT_BENCH_PEER_SIZES)
const std::int64_t kSizes[] = {TEXTKIT_BENCH_PEER_SIZES};
#else
const std::int64_t kSizes[] = {kKiB, 64 * kKiB, kMiB, 4 * kMiB, 16 * kMiB};
#endif
#if defined(TEXTKIT_BENCH_PEERS_PLAIN_ONLY)
constexpr bool kWrapped = false;
#else
constexpr bool kWrapped = true;
#endif
// Throughput of a decode: the bytes of binary data, or those of the text it reads.
#if defined(TEXTKIT_BENCH_PEERS_COUNT_TEXT)
constexpr bool kCountText = true;
#else
constexpr bool kCountText = false;
#endif

enum class Text { kPlain, kLf, kCrLf };

std::string EncodedText(const std::string& bytes, Text text) {
    std::string out;
    Base64().Encode(bytes, out, text != Text::kPlain);
    return text == Text::kCrLf ? LfToCrLf(out) : out;
}

void Count(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void CountDecoded(benchmark::State& state, const std::string& text) {
    const auto bytes = kCountText ? static_cast<std::int64_t>(text.size()) : state.range(0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

#if defined(TEXTKIT_HAVE_SIMDUTF)
// wrapLines: 76-column lines ending in LF (binary_to_base64_with_lines), as Base64::Encode
// writes them with line breaks on.
void BM_simdutf_Encode(benchmark::State& state, const simdutf::implementation* impl,
                       bool wrapLines) {
    const std::string in = RandomBytes(static_cast<std::size_t>(state.range(0)));
    const std::string expected = EncodedText(in, wrapLines ? Text::kLf : Text::kPlain);
    std::string out(expected.size() + 64, '\0');
    auto encode = [&] {
        return wrapLines ? impl->binary_to_base64_with_lines(in.data(), in.size(), out.data(), 76)
                         : impl->binary_to_base64(in.data(), in.size(), out.data());
    };
    const std::size_t n = encode();
    // Base64::Encode ends wrapped text with a line feed; the peer does not.
    if (out.compare(0, n, expected, 0, n) != 0 || expected.size() - n > 1) {
        state.SkipWithError("simdutf output differs from textkit's");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode());
        benchmark::ClobberMemory();
    }
    Count(state);
}

void BM_simdutf_Decode(benchmark::State& state, const simdutf::implementation* impl, Text text) {
    const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    const std::string in = EncodedText(bytes, text);
    std::string out(simdutf::maximal_binary_length_from_base64(in.data(), in.size()), '\0');
    auto decode = [&] { return impl->base64_to_binary(in.data(), in.size(), out.data()); };
    const simdutf::result r = decode();
    if (r.error != simdutf::error_code::SUCCESS || out.compare(0, r.count, bytes) != 0 ||
        r.count != bytes.size()) {
        state.SkipWithError("simdutf did not decode the text to its bytes");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode());
        benchmark::ClobberMemory();
    }
    CountDecoded(state, in);
}

#if !defined(TEXTKIT_BENCH_PEERS_PLAIN_ONLY)
// 1 KiB encoded into text that starts `offset` bytes past the input modulo a 4 KiB page, as
// BM_EncodePlaced of base64_bench times textkit's kernel.
void BM_simdutf_EncodePlaced(benchmark::State& state, const simdutf::implementation* impl) {
    PlacedBuffers b(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(impl->binary_to_base64(reinterpret_cast<const char*>(b.in()),
                                                        PlacedBuffers::kBytes, b.out()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(PlacedBuffers::kBytes));
}
#endif

void RegisterSimdutf() {
    benchmark::AddCustomContext("simdutf", TEXTKIT_SIMDUTF_VERSION);
    for (const char* name : {"icelake", "haswell"}) {
        const simdutf::implementation* impl = simdutf::get_available_implementations()[name];
        if (impl == nullptr || !impl->supported_by_runtime_system()) continue;
        const std::string k = std::string("/") + name;
#if !defined(TEXTKIT_BENCH_PEERS_PLAIN_ONLY)
        for (std::int64_t offset : kPlacedOffsets) {
            benchmark::RegisterBenchmark(("BM_simdutf_EncodePlaced" + k).c_str(),
                                         BM_simdutf_EncodePlaced, impl)
                ->Arg(offset);
        }
#endif
        for (std::int64_t n : kSizes) {
            auto encode = [&](const std::string& row, bool lines) {
                benchmark::RegisterBenchmark(row.c_str(), BM_simdutf_Encode, impl, lines)->Arg(n);
            };
            auto decode = [&](const std::string& row, Text text) {
                benchmark::RegisterBenchmark(row.c_str(), BM_simdutf_Decode, impl, text)->Arg(n);
            };
            encode("BM_simdutf_Encode" + k, false);
            decode("BM_simdutf_Decode" + k, Text::kPlain);
            if (!kWrapped) continue;
            encode("BM_simdutf_Encode/lines" + k, true);
            decode("BM_simdutf_Decode/lines" + k, Text::kLf);
            decode("BM_simdutf_Decode/crlf" + k, Text::kCrLf);
        }
    }
}
#endif

#if defined(TEXTKIT_HAVE_AKLOMP_BASE64)
// The codec is forced through the flags; the library has no line handling, so only plain text.
void BM_aklomp_Encode(benchmark::State& state, int flags) {
    const std::string in = RandomBytes(static_cast<std::size_t>(state.range(0)));
    const std::string expected = EncodedText(in, Text::kPlain);
    std::string out(expected.size() + 64, '\0');
    std::size_t n = 0;
    base64_encode(in.data(), in.size(), out.data(), &n, flags);
    if (out.compare(0, n, expected) != 0 || n != expected.size()) {
        state.SkipWithError("aklomp/base64 output differs from textkit's");
        return;
    }
    for (auto _ : state) {
        base64_encode(in.data(), in.size(), out.data(), &n, flags);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    Count(state);
}

void BM_aklomp_Decode(benchmark::State& state, int flags) {
    const std::string bytes = RandomBytes(static_cast<std::size_t>(state.range(0)));
    const std::string in = EncodedText(bytes, Text::kPlain);
    std::string out(in.size() / 4 * 3 + 64, '\0');
    std::size_t n = 0;
    if (base64_decode(in.data(), in.size(), out.data(), &n, flags) != 1 ||
        out.compare(0, n, bytes) != 0 || n != bytes.size()) {
        state.SkipWithError("aklomp/base64 did not decode the text to its bytes");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(base64_decode(in.data(), in.size(), out.data(), &n, flags));
        benchmark::ClobberMemory();
    }
    CountDecoded(state, in);
}

void RegisterAklomp() {
    benchmark::AddCustomContext("aklomp/base64", TEXTKIT_AKLOMP_BASE64_VERSION);
    using namespace textkit::internal;
    const struct {
        const char* name;
        int flags;
        unsigned required;
    } codecs[] = {{"avx512", BASE64_FORCE_AVX512, kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi},
                  {"avx2", BASE64_FORCE_AVX2, kAvx2}};
    for (const auto& c : codecs) {
        if (!CpuSupports(c.required)) continue;
        const std::string k = std::string("/") + c.name;
        for (std::int64_t n : kSizes) {
            benchmark::RegisterBenchmark(("BM_aklomp_Encode" + k).c_str(), BM_aklomp_Encode,
                                         c.flags)
                ->Arg(n);
            benchmark::RegisterBenchmark(("BM_aklomp_Decode" + k).c_str(), BM_aklomp_Decode,
                                         c.flags)
                ->Arg(n);
        }
    }
}
#endif

int Register() {
#if defined(TEXTKIT_HAVE_SIMDUTF)
    RegisterSimdutf();
#endif
#if defined(TEXTKIT_HAVE_AKLOMP_BASE64)
    RegisterAklomp();
#endif
    return 0;
}
const int kRegistered = Register();

}  // namespace
}  // namespace textkit::bench

#endif
