/*
 * Each family's kernel is selected on the first call and kept in a function-local static, whose
 * initialization is thread-safe.
 */
#include "textkit/radix/internal/BlockKernels.h"

namespace textkit::internal {

const Base16Kernel& ActiveBase16Kernel() {
    static const Base16Kernel& kernel = SelectKernel(kBase16Kernels);
    return kernel;
}

const Base32Kernel& ActiveBase32Kernel() {
    static const Base32Kernel& kernel = SelectKernel(kBase32Kernels);
    return kernel;
}

}  // namespace textkit::internal
