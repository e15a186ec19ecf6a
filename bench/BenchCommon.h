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

// 1 KiB of random bytes and room for their Base64 text, the text starting `offset` bytes past
// the input modulo a 4 KiB page (both page-aligned otherwise). A load that follows a store to
// an address 4 KiB away (the same low 12 bits) waits for it, so a short encode's time depends
// on where its two buffers lie: rows at several offsets show the range instead of whichever
// offset malloc happened to give.
class PlacedBuffers {
  public:
    static constexpr std::size_t kBytes = 1024;
    explicit PlacedBuffers(std::size_t offset)
        : in_(static_cast<unsigned char*>(std::aligned_alloc(4096, 4096))),
          out_(static_cast<char*>(std::aligned_alloc(4096, 3 * 4096))),
          offset_(offset % 4096) {
        const std::string data = RandomBytes(kBytes);
        std::memcpy(in_.get(), data.data(), kBytes);
        std::memset(out_.get(), 0, 3 * 4096);
    }
    const unsigned char* in() const { return in_.get(); }
    char* out() const { return out_.get() + offset_; }

  private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, FreeDeleter> in_;
    std::unique_ptr<char, FreeDeleter> out_;
    std::size_t offset_;
};
// The offsets of the placed rows: the text 0, 0.5, 1, 2, 3 and 3.5 KiB past the input modulo
// the page (3 KiB past is 1 KiB before it).
inline constexpr std::int64_t kPlacedOffsets[] = {0, 512, 1024, 2048, 3072, 3584};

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
