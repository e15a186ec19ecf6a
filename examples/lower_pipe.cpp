// lower_pipe: full Unicode lower-casing of standard input to standard output, as it arrives.
//
// textkit::LowerCaseStream gives exactly StringUtils::u_tolower of the whole text, however the
// pipe cuts it into reads: a code point split between two reads, final sigma and the Turkic
// dotted and dotless i all come out right. It holds back only the few bytes a case rule may
// still need, so a never-ending pipe is lower-cased in constant memory.
//
//   producer | lower_pipe [LOCALE] | consumer      (LOCALE: an ICU locale id such as "tr";
//                                                    default: the root locale)
//
// Text that is not well-formed UTF-8 is reported with the offset of its first bad byte (the
// bytes from there on are copied unchanged), and the exit status is 1.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <textkit/unicode/LowerCaseStream.h>

namespace {

bool WriteAll(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    textkit::LowerCaseStream lower(argc > 1 ? argv[1] : "root");
    std::string out;
    char block[64 * 1024];
    for (;;) {
        // read(2) returns what the pipe holds now, so output follows input without waiting
        // for a full block.
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::perror("lower_pipe: read");
            return 1;
        }
        out.clear();
        if (got == 0) {
            lower.Finish(&out);
        } else {
            lower.Update(block, static_cast<std::size_t>(got), &out);
        }
        if (!WriteAll(out)) {
            std::perror("lower_pipe: write");
            return 1;
        }
        if (got == 0) break;
    }
    if (!lower.ok()) {
        std::fprintf(stderr, "lower_pipe: not UTF-8 from byte %llu on (copied unchanged)\n",
                     static_cast<unsigned long long>(lower.faultOffset()));
        return 1;
    }
    return 0;
}
