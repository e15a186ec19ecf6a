// The AVX2 substring search: 32 start positions per block. Built with -mavx2 -mbmi.
#include "textkit/strings/internal/SearchSimd.h"

namespace textkit::internal {

std::size_t FindAvx2(const char* hay, std::size_t n, const SearchNeedle& needle) {
    return FindWith<Avx2Ops>(hay, n, needle);
}

std::size_t FindAllAvx2(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap) {
    return FindAllWith<Avx2Ops>(hay, n, needle, hits, cap);
}

}  // namespace textkit::internal
