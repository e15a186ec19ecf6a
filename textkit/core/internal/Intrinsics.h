// textkit/core/internal/Intrinsics.h: the compiler's vector intrinsics, for the files built with
// instruction-set flags (and, on AArch64, the NEON kernel files). Include this rather than the
// intrinsics header itself.
#ifndef TEXTKIT_CORE_INTERNAL_INTRINSICS_H
#define TEXTKIT_CORE_INTERNAL_INTRINSICS_H

#if defined(__x86_64__)
// GCC 12 warns about the deliberately undefined vectors inside its AVX-512 intrinsics, also
// where they are inlined into a long loop of the including file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif

#if defined(__aarch64__)
#if defined(__ARM_BIG_ENDIAN)
#error "the NEON kernels number a vector's bytes and lanes as a little-endian AArch64 does"
#endif
#include <arm_neon.h>
#endif

#endif  // TEXTKIT_CORE_INTERNAL_INTRINSICS_H
