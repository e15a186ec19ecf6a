#include "textkit/io/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#include "textkit/io/internal/ReadToEnd.h"

namespace {

namespace internal = textkit::internal;

[[noreturn]] void ThrowBadFile() { throw BadFileException("Bad File "); }

// The file is read through a descriptor of its own, opened close-on-exec so that a program
// starting another one from another thread does not hand it the files it is reading; a file
// stream cannot open one so. The object's layout is part of the library's interface, so the
// descriptor is kept in the storage every stream has for its user's data, in the file stream
// member, as the descriptor plus one (0: no file open).
int DescriptorSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

int Descriptor(std::ifstream& file) { return static_cast<int>(file.iword(DescriptorSlot())) - 1; }

// Records `fd` as the open file. Taking the slot can fail for want of memory: the stream then
// reports it by its bad bit.
void SetDescriptor(std::ifstream& file, int fd) {
    long& word = file.iword(DescriptorSlot());
    if (file.bad()) {
        file.clear();
        throw std::bad_alloc();
    }
    word = static_cast<long>(fd) + 1;
}

// What `fd` holds from `start` on (as ReadToEnd takes them); throws BadFileException on a read
// error.
std::string ReadRest(int fd, std::uint64_t size, off_t start) {
    std::string data;
    if (!internal::ReadToEnd(fd, size, start, data)) ThrowBadFile();
    return data;
}

// Reads the file just opened as `fd` whole. The file's size comes from moving to its end, the
// cheapest question there is; the bytes then come with pread from the start, and the file
// offset stands at the end, as after reading them. Files that cannot seek (pipes, FIFOs,
// sockets) or that report no end (/proc files, character devices) are read to their end from
// where they are. A directory opens and seeks without complaint, but reading it fails.
std::string ReadOpened(int fd) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end <= 0) return ReadRest(fd, 0, -1);
    // Some file systems give a directory an end far past any memory: ask before allocating.
    constexpr off_t kAskAbove = off_t{1} << 20;
    if (end > kAskAbove) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) ThrowBadFile();
    }
    std::string data = ReadRest(fd, static_cast<std::uint64_t>(end), 0);
    // The file grew or shrank meanwhile: stand at the end of what was read.
    if (static_cast<std::uint64_t>(end) != data.size() &&
        ::lseek(fd, static_cast<off_t>(data.size()), SEEK_SET) < 0) {
        ThrowBadFile();
    }
    return data;
}

}  // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() { close(); }

void FileStream::open(const std::string& path) {
    // A second open is refused; the open file stays as it is.
    if (Descriptor(file_) >= 0) ThrowBadFile();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowBadFile();
    std::string data;
    try {
        data = ReadOpened(fd);
        SetDescriptor(file_, fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    content_.clear();
    content_.str(std::move(data));
}

void FileStream::read() {
    const int fd = Descriptor(file_);
    std::string data = fd >= 0 ? ReadRest(fd, 0, -1) : std::string();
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
    const int fd = Descriptor(file_);
    if (fd < 0) return;
    file_.iword(DescriptorSlot()) = 0;
    ::close(fd);  // the descriptor is released even when close reports an error
}
