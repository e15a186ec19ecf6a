#include "textkit/io/FileStream.h"

#include <cstdint>
#include <utility>

#include "textkit/io/internal/ReadToEnd.h"

namespace {

[[noreturn]] void ThrowBadFile() { throw BadFileException("Bad File "); }

// Replaces the content by what remains in `file`; on failure the content is left as it was.
void ReadInto(std::ifstream& file, std::stringstream& content, std::uint64_t expected_size) {
    std::string data;
    if (!textkit::internal::ReadToEnd(*file.rdbuf(), expected_size, data)) ThrowBadFile();
    content.clear();
    content.str(std::move(data));
}

}  // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() { close(); }

void FileStream::open(const std::string& path) {
    // The file stream refuses a second open; the open file stays as it is.
    if (file_.is_open()) ThrowBadFile();
    // A file stream opens a directory without complaint and then reads nothing.
    const textkit::internal::PathInfo info = textkit::internal::InspectPath(path);
    if (info.is_directory) ThrowBadFile();

    file_.open(path, std::ios_base::in);
    if (!file_.good()) {
        if (file_.is_open()) file_.close();
        ThrowBadFile();
    }
    try {
        ReadInto(file_, content_, info.size);
    } catch (...) {
        file_.close();
        throw;
    }
}

void FileStream::read() { ReadInto(file_, content_, 0); }

std::string FileStream::getContent() const { return content_.str(); }

void FileStream::close() {
    if (file_.is_open()) file_.close();
}
