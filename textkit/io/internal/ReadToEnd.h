// textkit/io/internal/ReadToEnd.h: the reading loop behind FileStream, on a file descriptor.
#ifndef TEXTKIT_IO_INTERNAL_READTOEND_H
#define TEXTKIT_IO_INTERNAL_READTOEND_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textkit::internal {

// Input of unknown size is first read into a buffer of this size.
inline constexpr std::size_t kFirstRead = 16 * 1024;
// Input longer than its size said, or than kFirstRead, grows in blocks that start at this size
// and double.
inline constexpr std::size_t kFirstBlock = 64 * 1024;

// Reads up to n bytes into buf: with pread(2) at `offset` when it is 0 or more, leaving the file
// offset alone, with read(2) at the file offset otherwise; or a stand-in for them (tests).
using ReadCall = ssize_t (*)(int fd, void* buf, std::size_t n, off_t offset);

// Reads every byte of `fd` from `start` on (with pread), or from the file offset on when `start`
// is negative (with read), up to its end, and on success moves them into `out`.
//
// `size` is how many bytes there are to read, as the file system reports it, or 0 when not known
// (pipes, character devices, /proc files); it is only a hint and may be wrong either way. When it
// is right, the buffer is allocated once at exactly that size (plus the byte that shows the
// end) and one read fills it: the read comes back short at the size, which is the end, so no
// read is needed to confirm it. When it is wrong (a file that grows or shrinks meanwhile), the
// result is still exactly the bytes up to the end of `fd`, and a buffer much larger than them is
// given back. Reads interrupted by a signal are repeated.
//
// Returns false when a read fails; `out` is then untouched. std::bad_alloc (std::length_error
// for a size past a string's largest) propagates, also leaving `out` untouched.
[[nodiscard]] bool ReadToEnd(int fd, std::uint64_t size, off_t start, std::string& out,
                             ReadCall read_call = nullptr);

// A new string holding `bytes`; its pages are mapped and filled a step at a time, as ReadToEnd's.
std::string FreshCopy(std::string_view bytes);

}  // namespace textkit::internal

#endif  // TEXTKIT_IO_INTERNAL_READTOEND_H
