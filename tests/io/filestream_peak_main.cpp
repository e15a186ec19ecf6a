// textkit_filestream_peak <open|content> <path>: reads the file with FileStream, with open() alone
// or with open() and one getContent() kept alive. Run under /usr/bin/time by the FileStream tests
// to measure the peak memory of a read; exits 1 when the file cannot be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "textkit/io/FileStream.h"

int main(int argc, char** argv) {
    const bool content = argc == 3 && std::strcmp(argv[1], "content") == 0;
    if (argc != 3 || (!content && std::strcmp(argv[1], "open") != 0)) {
        std::fprintf(stderr, "usage: textkit_filestream_peak <open|content> <path>\n");
        return 2;
    }
    FileStream file;
    try {
        file.open(argv[2]);
    } catch (const BadFileException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (content) {
        const std::string copy = file.getContent();
        if (copy.empty()) return 1;
    }
    return 0;
}
