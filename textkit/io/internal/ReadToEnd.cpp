#include "textkit/io/internal/ReadToEnd.h"

#include <sys/mman.h>

#include <algorithm>
#include <filesystem>
#include <ios>
#include <system_error>

namespace textkit::internal {
namespace {

using Traits = std::char_traits<char>;

// Fresh memory costs a page fault per 4 KiB page on first touch, which bounds a large read
// more than the copy itself does. Buffers at least this large ask the kernel for transparent
// huge pages (where it hands them out on request), so a fault maps 2 MiB at once.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeAdviceMin = std::size_t{8} << 20;

// Advises the whole 2 MiB pages inside [p, p + n). The buffer still belongs to the string's
// allocator; the advice only changes how its pages get mapped, and a refusal changes nothing.
void AdviseHugePages(char* p, std::size_t n) {
#ifdef MADV_HUGEPAGE
    if (n < kHugeAdviceMin) return;
    const auto first = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + n) & ~(kHugePage - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

// Sets the size of `s` to `n` without writing the new bytes; the caller fills them.
void GrowUninitialized(std::string& s, std::size_t n) {
    s.resize_and_overwrite(n, [](char*, std::size_t size) { return size; });
}

// Up to `n` bytes from `in`. A stream buffer stops short of `n` only at its end (a file buffer
// repeats the system's read over short reads, as pipes give them).
std::size_t Pull(std::streambuf& in, char* p, std::size_t n) {
    return static_cast<std::size_t>(in.sgetn(p, static_cast<std::streamsize>(n)));
}

}  // namespace

PathInfo InspectPath(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) return {false, size};
    return {ec == std::errc::is_a_directory, 0};
}

bool ReadToEnd(std::streambuf& in, std::uint64_t expected_size, std::string& out) {
    std::string data;
    try {
        std::size_t want;  // the size `data` has after the next read, if that read fills it
        if (expected_size > 0) {
            // One byte more than expected: a short read is the end, so a file that grew shows
            // at once and needs no second look.
            want = static_cast<std::size_t>(expected_size) + 1;
        } else {
            // Unknown size: peek first, so that empty input costs no block.
            if (Traits::eq_int_type(in.sgetc(), Traits::eof())) {
                out = std::string();
                return true;
            }
            want = kFirstBlock;
        }
        for (;;) {
            const std::size_t have = data.size();
            GrowUninitialized(data, want);
            AdviseHugePages(data.data() + have, want - have);
            const std::size_t got = Pull(in, data.data() + have, want - have);
            if (got < want - have) {
                data.resize(have + got);
                break;
            }
            want += std::max(want, kFirstBlock);
        }
    } catch (const std::ios_base::failure&) {
        return false;
    }
    // A file that shrank, or the last doubling, can leave much of the buffer unused.
    if (data.capacity() - data.size() > data.size() / 4 + 4096) data.shrink_to_fit();
    out = std::move(data);
    return true;
}

}  // namespace textkit::internal
