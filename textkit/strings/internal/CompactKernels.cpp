// The choice of the whitespace-removal kernel.
#include "textkit/strings/internal/CompactKernels.h"

namespace textkit::internal {

const CompactKernel& ActiveCompactKernel() {
    static const CompactKernel& kernel = SelectKernel(kCompactKernels);
    return kernel;
}

}  // namespace textkit::internal
