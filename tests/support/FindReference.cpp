/*
 * Tries each start in ascending order, so the first match wins.
 */
#include "support/FindReference.h"

#include "textkit/strings/internal/SearchKernels.h"

namespace textkit::test {

std::size_t FindReference(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    // Adding m avoids unsigned wraparound when the needle is longer; an empty needle matches at 0.
    for (std::size_t i = 0; i + m <= n; ++i) {
        std::size_t j = 0;
        while (j < m && hay[i + j] == needle[j]) ++j;
        if (j == m) return i;
    }
    return internal::kNotFound;
}

}  // namespace textkit::test
