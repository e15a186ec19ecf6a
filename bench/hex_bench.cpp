// Hexadecimal text at 1 KiB and 1 MiB of input, through the public calls and through each kernel
// the CPU supports, with the memcpy baseline and Abseil's conversions where it is installed.
// Throughput counts the bytes of the input (bytes for encoding, text for decoding).
#include <string>

#include "BenchCommon.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/strings/internal/CompactKernels.h"
#include "textkit/strings/internal/HexText.h"

#if defined(TEXTKIT_HAVE_ABSL)
#include <absl/strings/escaping.h>
#endif

namespace {

using textkit::bench::kKiB;
using textkit::bench::kMiB;
using textkit::internal::RadixKernel;

std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void Count(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
}

// "0x" and n - 2 digits (n - 2 even), i.e. a text of n bytes.
std::string HexText(std::size_t n) {
    return StringUtils::toHexString(textkit::bench::RandomBytes((n - 2) / 2));
}

// The digits of HexText(n) with a separator after every `group` of them, as hex dumps and
// configuration files lay them out.
struct HexLayout {
    const char* name;
    std::size_t group;
    char separator;
};
const HexLayout kHexLayouts[] = {
    {"space_per_byte", 2, ' '},  // "de ad be ef ..."
    {"lf_per_byte", 2, '\n'},
    {"lines_of_60", 60, '\n'},  // as `xxd -p` writes them
    {"groups_of_8", 8, ' '},
};

std::string SpacedHexText(std::size_t n, const HexLayout& layout) {
    const std::string plain = HexText(n);
    std::string s = "0x";
    for (std::size_t i = 2; i < plain.size(); i += layout.group) {
        s += plain.substr(i, layout.group);
        s += layout.separator;
    }
    return s;
}

void BM_toHexString(benchmark::State& state) {
    const std::string s = textkit::bench::RandomBytes(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::toHexString(s));
    Count(state, s.size());
}

void BM_isHexString(benchmark::State& state) {
    const std::string s = HexText(Size(state));
    int count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::isHexString(s, &count));
    Count(state, s.size());
}

void BM_fromHexString(benchmark::State& state) {
    const std::string s = HexText(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::fromHexString(s));
    Count(state, s.size());
}

// Short texts, "0x" and state.range(0) digits (keys, hashes, identifiers): the time of a call.
// Throughput counts the digits, as for Abseil's row of the same digits.
void BM_fromHexString_short(benchmark::State& state) {
    const std::string s = HexText(Size(state) + 2);
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::fromHexString(s));
    Count(state, Size(state));
}

// The same bytes as BM_fromHexString's, laid out with separators; throughput counts the bytes
// of the unspaced text, so that the rows compare directly.
void BM_fromHexString_layout(benchmark::State& state, const HexLayout* layout) {
    const std::string s = SpacedHexText(Size(state), *layout);
    for (auto _ : state) benchmark::DoNotOptimize(StringUtils::fromHexString(s));
    Count(state, Size(state));
}

// A separator after every byte, through each whitespace-removal kernel.
void CompactFromHex(benchmark::State& state, const textkit::internal::CompactKernel* k) {
    const std::string s = SpacedHexText(Size(state), kHexLayouts[0]);
    const RadixKernel& digits = textkit::internal::ActiveRadixKernel();
    for (auto _ : state) {
        benchmark::DoNotOptimize(textkit::internal::FromHexStringWith(digits, *k, s));
    }
    Count(state, Size(state));
}

void KernelToHex(benchmark::State& state, const RadixKernel* k) {
    const std::string s = textkit::bench::RandomBytes(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(textkit::internal::ToHexStringWith(*k, s));
    Count(state, s.size());
}

void KernelFromHex(benchmark::State& state, const RadixKernel* k) {
    const std::string s = HexText(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(textkit::internal::FromHexStringWith(*k, s));
    Count(state, s.size());
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_BytesToHexString(benchmark::State& state) {
    state.SetLabel("toHexString");
    const std::string s = textkit::bench::RandomBytes(Size(state));
    for (auto _ : state) benchmark::DoNotOptimize(absl::BytesToHexString(s));
    Count(state, s.size());
}

// Abseil reads digits without a prefix and does not validate them.
void BM_absl_HexStringToBytes(benchmark::State& state) {
    state.SetLabel("fromHexString");
    const std::string s = HexText(Size(state)).substr(2);
    for (auto _ : state) benchmark::DoNotOptimize(absl::HexStringToBytes(s));
    Count(state, s.size());
}

void BM_absl_HexStringToBytes_short(benchmark::State& state) {
    state.SetLabel("fromHexString");
    const std::string s = HexText(Size(state) + 2).substr(2);
    for (auto _ : state) benchmark::DoNotOptimize(absl::HexStringToBytes(s));
    Count(state, s.size());
}
#endif

// The digit counts of the short rows: every even count up to 16, then up to the 128 at which
// the kernels take over, and past it.
const std::int64_t kShortDigits[] = {2,  4,  6,  8,  10, 12, 14,  16, 24,
                                     32, 40, 48, 56, 64, 96, 128, 130};

}  // namespace

int main(int argc, char** argv) {
    for (std::int64_t size : {kKiB, kMiB}) {
        benchmark::RegisterBenchmark("BM_memcpy", textkit::bench::BM_memcpy)->Arg(size);
        benchmark::RegisterBenchmark("BM_toHexString", BM_toHexString)->Arg(size);
        benchmark::RegisterBenchmark("BM_isHexString", BM_isHexString)->Arg(size);
        benchmark::RegisterBenchmark("BM_fromHexString", BM_fromHexString)->Arg(size);
        for (const HexLayout& layout : kHexLayouts) {
            benchmark::RegisterBenchmark(
                (std::string("BM_fromHexString_layout/") + layout.name).c_str(),
                BM_fromHexString_layout, &layout)
                ->Arg(size);
        }
        textkit::internal::ForEachSupportedKernel(
            textkit::internal::kRadixKernels, [&](const RadixKernel& k) {
                benchmark::RegisterBenchmark((std::string("BM_toHexString/") + k.name).c_str(),
                                             KernelToHex, &k)
                    ->Arg(size);
                benchmark::RegisterBenchmark((std::string("BM_fromHexString/") + k.name).c_str(),
                                             KernelFromHex, &k)
                    ->Arg(size);
            });
        textkit::internal::ForEachSupportedKernel(
            textkit::internal::kCompactKernels, [&](const textkit::internal::CompactKernel& k) {
                benchmark::RegisterBenchmark(
                    (std::string("BM_fromHexString_layout/space_per_byte/") + k.name).c_str(),
                    CompactFromHex, &k)
                    ->Arg(size);
            });
#if defined(TEXTKIT_HAVE_ABSL)
        benchmark::RegisterBenchmark("BM_absl_BytesToHexString", BM_absl_BytesToHexString)
            ->Arg(size);
        benchmark::RegisterBenchmark("BM_absl_HexStringToBytes", BM_absl_HexStringToBytes)
            ->Arg(size);
#endif
    }
    for (std::int64_t digits : kShortDigits) {
        benchmark::RegisterBenchmark("BM_fromHexString_short", BM_fromHexString_short)->Arg(digits);
#if defined(TEXTKIT_HAVE_ABSL)
        benchmark::RegisterBenchmark("BM_absl_HexStringToBytes_short",
                                     BM_absl_HexStringToBytes_short)
            ->Arg(digits);
#endif
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
