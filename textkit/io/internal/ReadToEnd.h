// textkit/io/internal/ReadToEnd.h: the reading loop behind FileStream, on any stream buffer.
#ifndef TEXTKIT_IO_INTERNAL_READTOEND_H
#define TEXTKIT_IO_INTERNAL_READTOEND_H

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>

namespace textkit::internal {

// What the file system says about a path before it is opened. Only a hint: the path may change
// between this look and the open, so nothing read later relies on it being right.
struct PathInfo {
    bool is_directory = false;
    // The size of a regular file; 0 when not known (not a regular file, a /proc file, an error).
    std::uint64_t size = 0;
};

PathInfo InspectPath(const std::string& path);

// Blocks of unknown-size input start at this size and double.
inline constexpr std::size_t kFirstBlock = 64 * 1024;

// Reads every byte that remains in `in`, up to its end, and on success moves them into `out`.
//
// `expected_size` is how many bytes the caller expects (0 when unknown). When it is right, the
// bytes go into one buffer of exactly that size (plus the byte that shows the end), with no
// growth and no copy. When it is wrong either way, the result is still exactly the bytes up
// to the end of `in`.
//
// Returns false when `in` reports a read error (a file buffer throws std::ios_base::failure
// when the system's read fails); `out` is then untouched. Other exceptions (std::bad_alloc)
// propagate, also leaving `out` untouched.
[[nodiscard]] bool ReadToEnd(std::streambuf& in, std::uint64_t expected_size, std::string& out);

}  // namespace textkit::internal

#endif  // TEXTKIT_IO_INTERNAL_READTOEND_H
