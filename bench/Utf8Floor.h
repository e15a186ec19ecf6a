// The floor of any exact transform of UTF-8 text (lower-casing among them): simdutf's
// validation of the text, then a copy of it into a buffer that stays allocated. No case mapping
// can beat reading the text once to check it and writing it once. Only with simdutf built in
// (-DTEXTKIT_BENCH_PEERS_DIR=<prefix>).
#ifndef TEXTKIT_BENCH_UTF8FLOOR_H
#define TEXTKIT_BENCH_UTF8FLOOR_H

#if defined(TEXTKIT_HAVE_SIMDUTF)

#include <benchmark/benchmark.h>
#include <simdutf.h>

#include <cstring>
#include <string>

namespace textkit::bench {

// simdutf's runtime-dispatched validation (its best implementation for this CPU).
inline void BM_simdutf_ValidateCopy(benchmark::State& state, const std::string* text) {
    std::string out(text->size(), '\0');
    if (!simdutf::validate_utf8(text->data(), text->size())) {
        state.SkipWithError("the text is not valid UTF-8");
        return;
    }
    for (auto _ : state) {
        const bool valid = simdutf::validate_utf8(text->data(), text->size());
        benchmark::DoNotOptimize(valid);
        std::memcpy(out.data(), text->data(), text->size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text->size()));
    state.SetLabel(std::string(simdutf::get_active_implementation()->name()));
}

}  // namespace textkit::bench

#endif
#endif  // TEXTKIT_BENCH_UTF8FLOOR_H
