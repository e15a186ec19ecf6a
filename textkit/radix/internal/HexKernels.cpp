// The hexadecimal kernel table, most demanding row first.
#include "textkit/radix/internal/HexKernels.h"

#include "textkit/core/internal/CpuFeatures.h"

namespace textkit::internal {

// The avx2 row needs POPCNT as well because its scan counts digits with popcount instructions.
const HexKernel kHexKernels[kHexKernelCount] = {
    {"avx2", kAvx2 | kPopcnt, HexEncodeAvx2, HexScanAvx2, HexDecodeAvx2},
    {"ssse3", kSsse3 | kSse41 | kPopcnt, HexEncodeSsse3, HexScanSsse3, HexDecodeSsse3},
    {"scalar", 0, HexEncodeScalar, HexScanScalar, HexDecodeScalar},
};

const HexKernel& ActiveHexKernel() {
    // Selection runs on the first call only; concurrent first callers wait for it to finish.
    static const HexKernel& kernel = SelectKernel(kHexKernels);
    return kernel;
}

}  // namespace textkit::internal
