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
//
// The environment variable TEXTKIT_FORCE_KERNEL names one tier for the whole process ("avx512",
// "avx2", "sse41" or "scalar" on x86-64; "neon" or "scalar" on AArch64): every family then
// picks its row of that name, or, where it has none, its most demanding row below it. It is
// read once, at the first selection of any family. A tier this CPU cannot run, or a name that
// is no tier here, is refused with one line on standard error, and the rows are then chosen by
// the CPU's features as without it.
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

// The kernel tiers of this architecture, for TEXTKIT_FORCE_KERNEL: a tier can run when the CPU
// has every feature in `needs`, and forcing it leaves the selection only the CPU's features in
// `allows` (every feature that a row of that name in any family needs, and those of the rows
// below it). The last tier, "scalar", needs and allows nothing.
struct KernelTier {
    const char* name;
    unsigned needs;
    unsigned allows;
};
inline constexpr KernelTier kKernelTiers[] = {
#if defined(__x86_64__)
    {"avx512", kAvx512F | kAvx512BW | kAvx512VL | kAvx512Vbmi, ~0u},
    {"avx2", kAvx2, kSse2 | kSsse3 | kSse41 | kPopcnt | kAvx2 | kBmi1 | kBmi2},
    {"sse41", kSsse3 | kSse41, kSse2 | kSsse3 | kSse41 | kPopcnt},
#elif defined(__aarch64__)
    {"neon", kNeon, kNeon | kDotProd | kSve},
#endif
    {"scalar", 0, 0},
};

// The features the selection may use when TEXTKIT_FORCE_KERNEL is `value` (nullptr or empty:
// not set) on a CPU with `cpu`. When the value is refused, *refusal points to the reason (a
// phrase such as "is not a kernel row of this build") and the result is `cpu`; otherwise
// *refusal is nullptr.
unsigned ForcedSelectionFeatures(const char* value, unsigned cpu, const char** refusal);

// The features the selection uses in this process: CpuFeatures(), less what
// TEXTKIT_FORCE_KERNEL leaves out. Read on the first call, which prints the refusal if any.
unsigned SelectionFeatures();

// The first kernel of `table` whose required features are all in `features`. Kernel types
// need a `required` member (CpuFeature bits); the last row of every table must need nothing.
template <typename Kernel, std::size_t N>
const Kernel& SelectKernelFor(const Kernel (&table)[N], unsigned features) {
    static_assert(N > 0, "a kernel table needs at least its portable row");
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if ((features & table[i].required) == table[i].required) return table[i];
    }
    return table[N - 1];
}

// The row of `table` that this process runs (the CPU's features, or the forced tier's).
template <typename Kernel, std::size_t N>
const Kernel& SelectKernel(const Kernel (&table)[N]) {
    return SelectKernelFor(table, SelectionFeatures());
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
