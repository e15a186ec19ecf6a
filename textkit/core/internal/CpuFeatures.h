// textkit/core/internal/CpuFeatures.h: what the CPU can run, and the choice of a fast kernel.
//
// Each family of fast paths (radix codecs, search, lower-casing, ...) describes its kernels in
// a table of rows ordered from the most to the least demanding tier, every row naming the CPU
// features it needs (textkit/radix/internal/RadixKernels.h, for example):
//
//     struct RadixKernel { const char* name; unsigned required; RadixEncodeFn encode16; ... };
//     inline constexpr RadixKernel kRadixKernels[] = {
//         {"avx512", kAvx512F | kAvx512BW | ..., ...}, {"avx2", kAvx2 | kPopcnt, ...},
//         {"sse41", kSsse3 | kSse41 | kPopcnt, ...}, {"scalar", 0, ...}};
//     const RadixKernel& ActiveRadixKernel() {
//         static const RadixKernel& kernel = SelectKernel(kRadixKernels);  // once, thread-safe
//         return kernel;
//     }
//
// The last row must need nothing. The choice is made once per family in a function-local
// static, so it is free of races, and it is never changed afterwards: tests and benchmarks that
// want a given row call its functions directly (see ForEachSupportedKernel).
#ifndef TEXTKIT_CORE_INTERNAL_CPUFEATURES_H
#define TEXTKIT_CORE_INTERNAL_CPUFEATURES_H

#include <cstddef>

namespace textkit::internal {

// CPU features, as bits. A feature counts only when the CPU has it and the operating system
// saves the registers it needs, so a kernel may rely on it without further checks.
// x86-64 (CPUID): AVX2 counts only with the AVX register state saved (XGETBV, XCR0 bits 1-2),
// every AVX-512 bit only with the opmask and ZMM state saved as well (XCR0 bits 5-7).
// AArch64 (the kernel's AT_HWCAP): NEON (Advanced SIMD) is part of the baseline and always
// set; the optional extensions count when the kernel reports them.
// A build for one architecture never sees the other's bits set.
enum CpuFeature : unsigned {
    kSse2 = 1u << 0,  // the x86-64 baseline, which the "scalar" rows may use
    kSsse3 = 1u << 1,
    kSse41 = 1u << 2,
    kPopcnt = 1u << 4,
    kAvx2 = 1u << 6,
    kBmi1 = 1u << 7,
    kBmi2 = 1u << 8,
    kAvx512F = 1u << 9,
    kAvx512BW = 1u << 10,
    kAvx512VL = 1u << 11,
    kAvx512Vbmi = 1u << 12,
    kAvx512Vbmi2 = 1u << 13,
    kNeon = 1u << 16,     // AArch64 Advanced SIMD, 128 bits
    kDotProd = 1u << 17,  // AArch64 SDOT/UDOT (HWCAP_ASIMDDP)
    kSve = 1u << 18,      // AArch64 SVE (HWCAP_SVE)
};

// The features of the CPU this process runs on; detected on the first call, then cached.
unsigned CpuFeatures();

// True when every feature in `required` is available.
inline bool CpuSupports(unsigned required) { return (CpuFeatures() & required) == required; }

// The first kernel of `table` whose required features the CPU has. Kernel types need a
// `required` member (CpuFeature bits); the last row of every table must need nothing.
template <typename Kernel, std::size_t N>
const Kernel& SelectKernel(const Kernel (&table)[N]) {
    static_assert(N > 0, "a kernel table needs at least its portable row");
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (CpuSupports(table[i].required)) return table[i];
    }
    return table[N - 1];
}

// Calls `visit(kernel)` for every kernel of `table` that this CPU can run, most demanding
// first. Tests and benchmarks use it to run each kernel in turn.
template <typename Kernel, std::size_t N, typename Visit>
void ForEachSupportedKernel(const Kernel (&table)[N], Visit&& visit) {
    for (std::size_t i = 0; i < N; ++i) {
        if (CpuSupports(table[i].required)) visit(table[i]);
    }
}

}  // namespace textkit::internal

#endif  // TEXTKIT_CORE_INTERNAL_CPUFEATURES_H
