#include "textkit/core/internal/CpuFeatures.h"

#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace textkit::internal {
namespace {

#if defined(__x86_64__)

// Needs OSXSAVE reported by CPUID first: without it, xgetbv raises an invalid-opcode fault.
std::uint64_t ReadXcr0() {
    std::uint32_t eax = 0, edx = 0;
    // XGETBV with ECX = 0 reads XCR0, the register states the OS saves on a context switch.
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<std::uint64_t>(edx) << 32) | eax;
}

unsigned Detect() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return 0;
    const unsigned maxLeaf = eax;

    __cpuid(1, eax, ebx, ecx, edx);
    unsigned features = 0;
    if (edx & bit_SSE2) features |= kSse2;
    if (ecx & bit_SSSE3) features |= kSsse3;
    if (ecx & bit_SSE4_1) features |= kSse41;
    if (ecx & bit_POPCNT) features |= kPopcnt;

    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const std::uint64_t xcr0 = osxsave ? ReadXcr0() : 0;
    // XCR0 bits 1-2: SSE and AVX state; bits 5-7: opmask, upper ZMM0-15, ZMM16-31.
    const bool osSavesYmm = (xcr0 & 0x6) == 0x6;
    const bool osSavesZmm = osSavesYmm && (xcr0 & 0xe0) == 0xe0;
    const bool avx = osSavesYmm && (ecx & bit_AVX) != 0;

    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        if (ebx & bit_BMI) features |= kBmi1;
        if (ebx & bit_BMI2) features |= kBmi2;
        if (avx && (ebx & bit_AVX2)) features |= kAvx2;
        if (osSavesZmm) {
            if (ebx & bit_AVX512F) features |= kAvx512F;
            if (ebx & bit_AVX512BW) features |= kAvx512BW;
            if (ebx & bit_AVX512VL) features |= kAvx512VL;
            if (ecx & bit_AVX512VBMI) features |= kAvx512Vbmi;
            if (ecx & bit_AVX512VBMI2) features |= kAvx512Vbmi2;
        }
    }
    return features;
}

#elif defined(__aarch64__)

unsigned Detect() {
    // Advanced SIMD is mandatory in AArch64: every Linux kernel sets HWCAP_ASIMD, and code
    // built for AArch64 may use it anywhere.
    unsigned features = kNeon;
#if defined(__linux__)
    // The bit numbers of the kernel's AT_HWCAP for AArch64 (asm/hwcap.h), which the C library's
    // headers do not always name.
    constexpr unsigned long kHwcapAsimdDp = 1ul << 20;
    constexpr unsigned long kHwcapSve = 1ul << 22;
    const unsigned long hwcap = getauxval(AT_HWCAP);
    if (hwcap & kHwcapAsimdDp) features |= kDotProd;
    if (hwcap & kHwcapSve) features |= kSve;
#endif
    return features;
}

#else

// Any other target runs the scalar rows, which need nothing.
unsigned Detect() { return 0; }

#endif

}  // namespace

unsigned CpuFeatures() {
    static const unsigned features = Detect();
    return features;
}

unsigned ForcedSelectionFeatures(const char* value, unsigned cpu, const char** refusal) {
    *refusal = nullptr;
    if (value == nullptr || *value == '\0') return cpu;
    for (const KernelTier& tier : kKernelTiers) {
        if (std::strcmp(value, tier.name) != 0) continue;
        if ((cpu & tier.needs) != tier.needs) {
            *refusal = "names a kernel row this CPU cannot run";
            return cpu;
        }
        return cpu & tier.allows;
    }
    *refusal = "is not a kernel row of this build";
    return cpu;
}

unsigned SelectionFeatures() {
    static const unsigned features = [] {
        const char* value = std::getenv("TEXTKIT_FORCE_KERNEL");
        const char* refusal = nullptr;
        const unsigned f = ForcedSelectionFeatures(value, CpuFeatures(), &refusal);
        if (refusal != nullptr) {
            std::fprintf(stderr,
                         "textkit: TEXTKIT_FORCE_KERNEL=%s %s; kernels are chosen by the CPU\n",
                         value, refusal);
        }
        return f;
    }();
    return features;
}

}  // namespace textkit::internal
