// The SSE4.1 substring search: 16 start positions per block. Built with -mssse3 -msse4.1.
#include "textkit/strings/internal/SearchSimd.h"

namespace textkit::internal {

std::size_t FindSse41(const char* hay, std::size_t n, const SearchNeedle& needle) {
    return FindWith<Sse41Ops>(hay, n, needle);
}

std::size_t FindAllSse41(const char* hay, std::size_t n, const SearchNeedle& needle,
                         std::size_t* hits, std::size_t cap) {
    return FindAllWith<Sse41Ops>(hay, n, needle, hits, cap);
}

}  // namespace textkit::internal
