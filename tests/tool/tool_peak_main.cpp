// textkit_tool_peak: the two ends of a pipeline whose middle the tool's memory tests measure.
//
//   textkit_tool_peak repeat BYTES FIRST BLOCK
//       writes the file FIRST once, then the first MiB of the file BLOCK (/dev/zero works)
//       over and over, BYTES bytes in all, to standard output.
//   textkit_tool_peak run PEAK PROGRAM [ARG]...
//       runs PROGRAM with standard input and output as they are, writes its peak resident set
//       in KiB (wait4's ru_maxrss) to the file PEAK, and exits with its exit status.
//
// The program is started by fork() from this small process, so the peak is the program's own:
// a child started by posix_spawn from a large test process would carry the test's peak.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadUpTo(const char* path, std::size_t limit) {
    std::FILE* f = std::fopen(path, "rbe");
    if (f == nullptr) return {};
    std::string s(limit, '\0');
    s.resize(std::fread(s.data(), 1, limit, f));
    std::fclose(f);
    return s;
}

int Repeat(unsigned long long bytes, const char* firstPath, const char* blockPath) {
    const std::string first = ReadUpTo(firstPath, std::size_t{1} << 20);
    const std::string block = ReadUpTo(blockPath, std::size_t{1} << 20);
    if (first.size() > bytes || (block.empty() && first.size() < bytes)) {
        std::fprintf(stderr, "textkit_tool_peak: cannot make %llu bytes\n", bytes);
        return 2;
    }
    if (!WriteAll(first.data(), first.size())) return 1;
    for (unsigned long long left = bytes - first.size(); left > 0;) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        if (!WriteAll(block.data(), n)) return 1;
        left -= n;
    }
    return 0;
}

int Run(const char* peakPath, char** argv) {
    const pid_t pid = ::fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "textkit_tool_peak: cannot run %s: %s\n", argv[0],
                     std::strerror(errno));
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 127;
    }
    std::FILE* peak = std::fopen(peakPath, "we");
    if (peak == nullptr) return 127;
    std::fprintf(peak, "%ld\n", usage.ru_maxrss);
    std::fclose(peak);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "repeat") == 0) {
        return Repeat(std::strtoull(argv[2], nullptr, 10), argv[3], argv[4]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "run") == 0) return Run(argv[2], argv + 3);
    std::fprintf(stderr,
                 "usage: textkit_tool_peak repeat BYTES FIRST BLOCK\n"
                 "       textkit_tool_peak run PEAK PROGRAM [ARG]...\n");
    return 2;
}
