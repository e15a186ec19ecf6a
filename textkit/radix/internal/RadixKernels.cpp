/*
 * Keeps the selected row in a local static, initialized once even under concurrent calls.
 */
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::internal {

const RadixKernel& ActiveRadixKernel() {
    static const RadixKernel& kernel = SelectKernel(kRadixKernels);
    return kernel;
}

}  // namespace textkit::internal
