#include "textkit/io/FileStream.h"

#include <cstdint>
#include <utility>

#include "textkit/io/internal/ReadToEnd.h"

namespace {

namespace internal = textkit::internal;

[[noreturn]] void ThrowBadFile() { throw BadFileException("Bad File "); }

// What remains in `file`, read to its end; throws BadFileException on a read error.
std::string ReadRest(std::ifstream& file, const internal::SizeQuery& total_size) {
    std::string data;
    if (!internal::ReadToEnd(*file.rdbuf(), total_size, data)) ThrowBadFile();
    return data;
}

}  // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() { close(); }

void FileStream::open(const std::string& path) {
    // The file stream refuses a second open; the open file stays as it is.
    if (file_.is_open()) ThrowBadFile();
    file_.open(path, std::ios_base::in);
    if (!file_.good()) {
        if (file_.is_open()) file_.close();
        ThrowBadFile();
    }
    std::string data;
    try {
        // Asked only for files longer than the first read.
        data = ReadRest(file_, [&] { return internal::RegularFileSize(path); });
        // A file stream opens a directory without complaint. Reading it then fails; a stream
        // that hid the error would give nothing, so an empty result gets one more look.
        if (data.empty() && internal::IsDirectory(path)) ThrowBadFile();
    } catch (...) {
        file_.close();
        throw;
    }
    content_.clear();
    content_.str(std::move(data));
}

void FileStream::read() {
    std::string data = ReadRest(file_, [] { return std::uint64_t{0}; });
    content_.clear();
    content_.str(std::move(data));
}

std::string FileStream::getContent() const {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // libc++ before 17 has no std::stringstream::view(): str() makes the copy.
    return content_.str();
#else
    return internal::FreshCopy(content_.view());
#endif
}

void FileStream::close() {
    if (file_.is_open()) file_.close();
}
