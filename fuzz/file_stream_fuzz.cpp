// Fuzz target for the whole-file reader: whatever a file holds and whatever its size (the
// input, repeated up to 255 times, so that sizes reach past the reader's first block), open
// then getContent gives exactly its bytes; a further read() finds nothing left; after close
// the content stays; and a second open of the same object without close throws BadFileException.
// The reading loop alone, given a size that may be wrong (from the input) and reading with pread
// or read, also gives exactly the bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "textkit/core/Exceptions.h"
#include "textkit/io/FileStream.h"
#include "textkit/io/internal/ReadToEnd.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("textkit_fuzz_file_stream_" + std::to_string(::getpid())))
                                        .string();
    return path;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    const unsigned repeat = in.byte();
    const unsigned hint = in.byte();  // the size the reading loop is told, in steps of 256 bytes
    const std::string unit = in.rest();
    std::string bytes;
    for (unsigned i = 0; i < (repeat == 0 ? 1u : repeat); ++i) bytes += unit;
    FUZZ_CHECK(WriteFile(ScratchPath(), bytes));

    FileStream file;
    file.open(ScratchPath());
    FUZZ_CHECK(file.getContent() == bytes);
    FUZZ_CHECK(file.getContent() == bytes);
    bool threw = false;
    try {
        file.open(ScratchPath());
    } catch (const BadFileException& e) {
        threw = std::string(e.what()) == "Bad File ";
    }
    FUZZ_CHECK(threw);
    FUZZ_CHECK(file.getContent() == bytes);
    file.close();
    FUZZ_CHECK(file.getContent() == bytes);
    file.open(ScratchPath());
    file.read();
    FUZZ_CHECK(file.getContent().empty());
    file.close();

    for (const off_t start : {off_t{0}, off_t{-1}}) {
        const int fd = ::open(ScratchPath().c_str(), O_RDONLY | O_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        std::string out = "sentinel";
        const bool ok = textkit::internal::ReadToEnd(fd, std::uint64_t{hint} * 256, start, out);
        ::close(fd);
        FUZZ_CHECK(ok && out == bytes);
    }
    std::remove(ScratchPath().c_str());
    return 0;
}
