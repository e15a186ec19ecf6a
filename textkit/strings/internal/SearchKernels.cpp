// The choice of the search kernel and of a needle's filter bytes.
#include "textkit/strings/internal/SearchKernels.h"

#include "textkit/strings/internal/SearchRarity.h"

namespace textkit::internal {

const SearchKernel& ActiveSearchKernel() {
    static const SearchKernel& kernel = SelectKernel(kSearchKernels);
    return kernel;
}

SearchNeedle MakeSearchNeedle(const char* bytes, std::size_t size) {
    // Needles above kLongNeedle go to memmem and do not use the filter bytes: look at no more.
    const std::size_t look = size < kLongNeedle ? size : kLongNeedle;
    std::size_t rare = 0, second = kNotFound;
    unsigned rare_c = ByteCommonness(bytes[0]), second_c = 256;
    for (std::size_t i = 1; i < look; ++i) {
        const unsigned c = ByteCommonness(bytes[i]);
        if (c < rare_c) {
            // A rarer byte, so a different one: the old rarest becomes the second.
            second = rare;
            second_c = rare_c;
            rare = i;
            rare_c = c;
        } else if (c < second_c && bytes[i] != bytes[rare]) {
            second = i;
            second_c = c;
        }
    }
    // One repeated byte: the first and the last.
    if (second == kNotFound) second = size == 1 ? 0 : size - 1;
    return SearchNeedle{bytes, size, rare, second, rare_c <= kScanAloneCommonness};
}

}  // namespace textkit::internal
