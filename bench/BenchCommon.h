// Shared pieces of the benchmarks: sizes, reproducible data and the memcpy baseline.
#ifndef TEXTKIT_BENCH_BENCHCOMMON_H
#define TEXTKIT_BENCH_BENCHCOMMON_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace textkit::bench {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

// `n` random bytes, the same on every run.
inline std::string RandomBytes(std::size_t n, std::uint32_t seed = 42) {
    std::mt19937_64 rng(seed);
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(&s[i], &v, n - i < 8 ? n - i : 8);
    }
    return s;
}

// `text` with every LF preceded by a CR, for CRLF-wrapped inputs.
inline std::string LfToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 38);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The baseline every throughput is compared with: copying the same number of bytes between two
// buffers that stay allocated (so only the copy is measured). Both buffers are page-aligned:
// glibc's memcpy for mid-sized copies slows down many times over when source and destination
// differ by 16 modulo 32, which two heap strings often do, and the baseline must not depend on
// where malloc happened to put them.
inline void BM_memcpy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };
    const std::size_t rounded = (n + 4095) / 4096 * 4096 + 4096;
    std::unique_ptr<char, FreeDeleter> src(static_cast<char*>(std::aligned_alloc(4096, rounded)));
    std::unique_ptr<char, FreeDeleter> dst(static_cast<char*>(std::aligned_alloc(4096, rounded)));
    const std::string data = RandomBytes(n);
    std::memcpy(src.get(), data.data(), n);
    std::memset(dst.get(), 0, rounded);
    for (auto _ : state) {
        std::memcpy(dst.get(), src.get(), n);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace textkit::bench

#endif  // TEXTKIT_BENCH_BENCHCOMMON_H
