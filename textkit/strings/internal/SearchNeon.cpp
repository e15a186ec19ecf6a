// The AArch64 NEON substring search: 16 start positions per block, the bodies of SearchSimd.h
// through NeonOps. Built on AArch64 only, without flags.
#include "textkit/strings/internal/SearchSimd.h"

namespace textkit::internal {

std::size_t FindNeon(const char* hay, std::size_t n, const SearchNeedle& needle) {
    return FindWith<NeonOps>(hay, n, needle);
}

std::size_t FindAllNeon(const char* hay, std::size_t n, const SearchNeedle& needle,
                        std::size_t* hits, std::size_t cap) {
    return FindAllWith<NeonOps>(hay, n, needle, hits, cap);
}

}  // namespace textkit::internal
