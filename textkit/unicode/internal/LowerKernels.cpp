/*
 * Selects a kernel from the table and caches it.
 */
#include "textkit/unicode/internal/LowerKernels.h"

namespace textkit::internal {

const LowerKernel& ActiveLowerKernel() {
    // Concurrent first callers wait for this one initialization.
    static const LowerKernel& kernel = SelectKernel(kLowerKernels);
    return kernel;
}

}  // namespace textkit::internal
