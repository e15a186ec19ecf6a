// textkit/io/internal/ReadToEnd.h: the reading loop behind FileStream, on any stream buffer.
#ifndef TEXTKIT_IO_INTERNAL_READTOEND_H
#define TEXTKIT_IO_INTERNAL_READTOEND_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace textkit::internal {

// Input that fits in this many bytes is read with no size query, straight into a buffer of
// this size that becomes the result: one read that comes back short, one that confirms the end.
inline constexpr std::size_t kFirstRead = 16 * 1024;
// Input of unknown size grows in blocks that start at this size and double.
inline constexpr std::size_t kFirstBlock = 64 * 1024;

// How many bytes the input holds in all, counted from where reading starts; 0 when not known.
// Only a hint: it may be wrong either way.
using SizeQuery = std::function<std::uint64_t()>;

// Reads every byte that remains in `in`, up to its end, and on success moves them into `out`.
//
// `total_size` is asked only when the input is longer than kFirstRead. When its answer is
// right, the buffer grows once to exactly that size (plus the byte that shows the end) and the
// rest goes straight into it: no doubling, and no copy beyond the first kFirstRead bytes. When it
// is wrong either way (a file that grows or shrinks meanwhile), the result is still exactly the
// bytes up to the end of `in`.
//
// Returns false when `in` reports a read error (a file buffer throws std::ios_base::failure
// when the system's read fails); `out` is then untouched. Other exceptions (std::bad_alloc)
// propagate, also leaving `out` untouched.
[[nodiscard]] bool ReadToEnd(std::streambuf& in, const SizeQuery& total_size, std::string& out);

// The size of the regular file at `path`; 0 when not known (not a regular file, a /proc file,
// an error).
std::uint64_t RegularFileSize(const std::string& path);

// Whether `path` names a directory.
bool IsDirectory(const std::string& path);

// A new string holding `bytes`; its pages are mapped and filled a step at a time, as ReadToEnd's.
std::string FreshCopy(std::string_view bytes);

}  // namespace textkit::internal

#endif  // TEXTKIT_IO_INTERNAL_READTOEND_H
