#include "textkit/io/internal/ReadToEnd.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ios>
#include <system_error>

namespace textkit::internal {
namespace {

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
    s.resize_and_overwrite(n, [n](char*, std::size_t) { return n; });
}

// Up to `n` bytes from `in`. A stream buffer stops short of `n` only at its end (a file buffer
// repeats the system's read over short reads, as pipes give them).
std::size_t Pull(std::streambuf& in, char* p, std::size_t n) {
    return static_cast<std::size_t>(in.sgetn(p, static_cast<std::streamsize>(n)));
}

// Copies like memcpy, in pieces for mid-sized copies. From about 4 KiB up to the L2 cache size
// the C library's memcpy uses `rep movsb`, which on some processors (measured on AMD EPYC: 2 us
// instead of 50 ns for 4 KiB) runs many times slower when destination and source differ by 16
// modulo 32, as two heap buffers often do. Pieces below that range keep its vector loops.
void CopyBytes(char* dst, const char* src, std::size_t n) {
    constexpr std::size_t kPiece = 2048;
    constexpr std::size_t kPiecesBelow = std::size_t{1} << 20;
    if (n == 0) return;
    if (n < 2 * kPiece || n >= kPiecesBelow) {
        std::memcpy(dst, src, n);
        return;
    }
    for (std::size_t at = 0; at < n; at += kPiece) {
        std::memcpy(dst + at, src + at, std::min(kPiece, n - at));
    }
}

}  // namespace

std::uint64_t RegularFileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool ReadToEnd(std::streambuf& in, const SizeQuery& total_size, std::string& out) {
    std::string data;
    try {
        // The first read goes straight into the content's buffer. Small input ends within it
        // and costs no size query (and no copy: the buffer is kept as it is).
        GrowUninitialized(data, kFirstRead);
        std::size_t have = Pull(in, data.data(), kFirstRead);
        if (have == 0) {
            out = std::string();
            return true;
        }
        if (have == kFirstRead) {
            // Ask for one byte more than the size: a short read is then the end, so a file
            // that grew meanwhile shows at once. A size that cannot be right means blocks.
            const std::uint64_t total = total_size();
            std::size_t want =
                total > have ? static_cast<std::size_t>(total) + 1 : have + kFirstBlock;
            for (;;) {
                GrowUninitialized(data, want);  // keeps the bytes read so far
                AdviseHugePages(data.data() + have, want - have);
                have += Pull(in, data.data() + have, want - have);
                if (have < want) break;
                want += std::max(want, kFirstBlock);
            }
        }
        data.resize(have);
    } catch (const std::ios_base::failure&) {
        return false;
    }
    // A file that shrank, or the last doubling, can leave much of the buffer unused.
    if (data.capacity() - data.size() > data.size() / 4 + kFirstRead) data.shrink_to_fit();
    out = std::move(data);
    return true;
}

std::string FreshCopy(std::string_view bytes) {
    std::string copy;
    GrowUninitialized(copy, bytes.size());
    AdviseHugePages(copy.data(), copy.size());
    CopyBytes(copy.data(), bytes.data(), bytes.size());
    return copy;
}

}  // namespace textkit::internal
