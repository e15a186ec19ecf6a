#include "textkit/io/internal/ReadToEnd.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ios>
#include <system_error>

namespace textkit::internal {
namespace {

// Fresh memory costs a page fault per page on first touch, and on a virtual machine each of
// those can cost far more than the bytes it maps take to copy. Large reads and copies therefore
// go in steps: the pages of a step are mapped in one call first (MADV_POPULATE_WRITE, cheaper
// than taking the faults one at a time), then filled while they are still in the cache.
//
// Huge pages would map 2 MiB per fault, but a fresh huge page is the kind of memory a host
// takes back first from a guest that reports its free memory; touching one again then costs
// the host's faults as well, and is several times slower than ordinary pages. So the buffers
// get whatever pages the system hands out by default.
constexpr std::size_t kStep = std::size_t{1} << 20;
// Below this a step is not worth a system call: the memory is likely already mapped.
constexpr std::size_t kPopulateMin = std::size_t{64} << 10;

// Maps the whole pages inside [p, p + n) for writing, when they are fresh. Asking for pages that
// are mapped already (a heap buffer used before) costs a walk over them, about a tenth of what a
// fault costs, so the first page of the range is checked first. The buffer belongs to the
// string's allocator; this changes no byte of it, and a refusal (an older kernel) changes
// nothing.
void MapForWriting(char* p, std::size_t n) {
#ifdef MADV_POPULATE_WRITE
    if (n < kPopulateMin) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + n) & ~(page - 1);
    if (end <= begin) return;
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void*>(begin), page, &resident) != 0 || (resident & 1) != 0) {
        return;
    }
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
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

// Fills p[have, want) from `in` a step at a time, advancing `have`; false when `in` ended first.
bool PullSteps(std::streambuf& in, char* p, std::size_t& have, std::size_t want) {
    while (have < want) {
        const std::size_t n = std::min(kStep, want - have);
        MapForWriting(p + have, n);
        const std::size_t got = Pull(in, p + have, n);
        have += got;
        if (got < n) return false;
    }
    return true;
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
                if (!PullSteps(in, data.data(), have, want)) break;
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
    for (std::size_t at = 0; at < bytes.size(); at += kStep) {
        const std::size_t n = std::min(kStep, bytes.size() - at);
        MapForWriting(copy.data() + at, n);
        CopyBytes(copy.data() + at, bytes.data() + at, n);
    }
    return copy;
}

}  // namespace textkit::internal
