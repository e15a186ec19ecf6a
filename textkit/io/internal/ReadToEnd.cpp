#include "textkit/io/internal/ReadToEnd.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
// Below this a step is not worth a system call: the memory is likely already mapped (the C
// library serves smaller blocks from its heap, whose pages stay mapped when freed).
constexpr std::size_t kPopulateMin = std::size_t{128} << 10;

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

ssize_t SystemRead(int fd, void* buf, std::size_t n, off_t offset) {
    return offset < 0 ? ::read(fd, buf, n) : ::pread(fd, buf, n, offset);
}

// One read of up to n bytes into p: the count, 0 at the end, -1 on an error. A read that a
// signal interrupts before it read anything is repeated.
ssize_t ReadSome(ReadCall read_call, int fd, char* p, std::size_t n, off_t offset) {
    for (;;) {
        const ssize_t got = read_call(fd, p, n, offset);
        if (got >= 0 || errno != EINTR) return got;
    }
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

bool ReadToEnd(int fd, std::uint64_t size, off_t start, std::string& out, ReadCall read_call) {
    if (read_call == nullptr) read_call = SystemRead;
    std::string data;
    // Asking for one byte more than the size makes the read that reaches it come back short:
    // that is the end, and a file that grew meanwhile shows at once.
    std::size_t want = size > 0 ? static_cast<std::size_t>(size) + 1 : kFirstRead;
    std::size_t have = 0;
    for (;;) {
        GrowUninitialized(data, want);  // keeps the bytes read so far
        bool end = false;
        while (have < want && !end) {
            const std::size_t n = std::min(kStep, want - have);
            MapForWriting(data.data() + have, n);
            const off_t at = start < 0 ? start : start + static_cast<off_t>(have);
            const ssize_t got = ReadSome(read_call, fd, data.data() + have, n, at);
            if (got < 0) return false;
            have += static_cast<std::size_t>(got);
            // A short read elsewhere (a pipe's) only says that no more has come yet.
            end = got == 0 || (static_cast<std::size_t>(got) < n && have == size);
        }
        if (end) break;
        want += std::max(want, kFirstBlock);
    }
    data.resize(have);
    // A file that shrank, a size that was not known or the last doubling can leave much of the
    // buffer unused.
    if (data.capacity() - data.size() > data.size() / 4 + kFirstRead / 4) data.shrink_to_fit();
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
