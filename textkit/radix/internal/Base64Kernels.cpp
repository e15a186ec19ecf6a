/*
 * Caches the selected kernel row in a function-local static, whose initialisation is thread-safe.
 */
#include "textkit/radix/internal/Base64Kernels.h"

namespace textkit::internal {

const Base64Kernel& ActiveBase64Kernel() {
    static const Base64Kernel& kernel = SelectKernel(kBase64Kernels);
    return kernel;
}

}  // namespace textkit::internal
