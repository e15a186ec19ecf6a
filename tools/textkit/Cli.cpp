/*
 * Turns a command line into options and operands, and moves bytes from a file or standard input to
 * standard output. Wrong arguments throw UsageError, and failed opens, reads and writes throw
 * Failure, so callers check no return codes. InputFile supplies the block size and full blocks,
 * which ForEachBlock passes through a caller's function to Output. WidenStandardPipes takes effect
 * on reading only if it runs before BlockSize, which follows the capacity the pipe has at that
 * moment.
 */
#include "Cli.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace textkit::tool {

// The error number comes in as an argument because building the message may allocate and change
// errno before strerror runs.
void ThrowErrno(const std::string& what, int err) {
    throw Failure{what + ": " + std::strerror(err)};
}

std::optional<std::string> Args::Value(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

namespace {

const OptionSpec kHelp{'h', "help", false};
const OptionSpec kVersion{'\0', "version", false};

const OptionSpec* FindShort(const std::vector<OptionSpec>& options_known, char c) {
    if (c == kHelp.shortName) return &kHelp;
    for (const OptionSpec& s : options_known) {
        if (s.shortName == c) return &s;
    }
    return nullptr;
}

// The option `name` names: its own, or the only one it is a prefix of.
const OptionSpec& FindLong(const std::vector<OptionSpec>& options_known, const std::string& name,
                           const std::string& given) {
    std::vector<const OptionSpec*> all = {&kHelp, &kVersion};
    for (const OptionSpec& s : options_known) all.push_back(&s);
    // An exact name wins at once, even if it is also a prefix of another option; otherwise every
    // option that starts with the name is gathered. For hex, "--de" finds only "decode", while
    // "--=x" leaves an empty name, which every option starts with, and is ambiguous.
    std::vector<const OptionSpec*> candidates;
    for (const OptionSpec* s : all) {
        if (name == s->longName) return *s;
        if (std::string(s->longName).compare(0, name.size(), name) == 0) candidates.push_back(s);
    }
    if (candidates.size() == 1) return *candidates[0];
    if (candidates.empty()) throw UsageError{"unrecognized option '" + given + "'"};
    std::string what = "option '" + given + "' is ambiguous; possibilities:";
    for (const OptionSpec* s : candidates) what += std::string(" '--") + s->longName + "'";
    throw UsageError{what};
}

// Repeating an option overwrites its value but adds another entry to order, which thus keeps
// duplicates.
void Set(Args& args, const OptionSpec& option, std::string value) {
    args.options[option.longName] = std::move(value);
    args.order.push_back(option.longName);
}

}  // namespace

Args ParseArgs(const std::vector<std::string>& argv, const std::vector<OptionSpec>& options_known) {
    Args args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A lone "-" and an empty argument are too short to be options, and after "--" everything
        // is an operand, dashes or not.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            args.operands.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a[1] == '-') {
            // Only the first "=" splits name from value, so "--key-delimiter==" gives the value
            // "=". Without one, substr(0, npos) keeps the whole argument.
            const std::size_t eq = a.find('=');
            const std::string given = a.substr(0, eq);
            const OptionSpec& option = FindLong(options_known, given.substr(2), given);
            const std::string full = std::string("--") + option.longName;
            if (!option.takesValue) {
                if (eq != std::string::npos) {
                    throw UsageError{"option '" + full + "' doesn't allow an argument"};
                }
                Set(args, option, "");
            } else if (eq != std::string::npos) {
                Set(args, option, a.substr(eq + 1));
            } else if (i + 1 < argv.size()) {
                // The next argument is taken whatever it looks like, even "--", and ++i keeps the
                // loop from reading it again.
                Set(args, option, argv[++i]);
            } else {
                throw UsageError{"option '" + full + "' requires an argument"};
            }
        } else {
            // A group of short options; one that takes a value takes the rest of the group,
            // or the next argument when it ends the group.
            for (std::size_t j = 1; j < a.size(); ++j) {
                const OptionSpec* option = FindShort(options_known, a[j]);
                if (option == nullptr) {
                    throw UsageError{std::string("invalid option -- '") + a[j] + "'"};
                }
                if (!option->takesValue) {
                    Set(args, *option, "");
                    continue;
                }
                // With split's options, "-td;" sets trim and then the delimiter ";", while "-dt"
                // makes "t" the delimiter.
                if (j + 1 < a.size()) {
                    Set(args, *option, a.substr(j + 1));
                } else if (i + 1 < argv.size()) {
                    Set(args, *option, argv[++i]);
                } else {
                    throw UsageError{std::string("option requires an argument -- '") + a[j] + "'"};
                }
                break;
            }
        }
    }
    return args;
}

std::string InputOperand(const Args& args) {
    if (args.operands.size() > 1) throw UsageError{"extra operand '" + args.operands[1] + "'"};
    return args.operands.empty() ? "-" : args.operands[0];
}

char ParseCharOption(const std::string& option, const std::string& value) {
    // Lengths are in bytes, so a lone backslash stands for itself and a non-ASCII UTF-8 character,
    // being two bytes or more, is refused.
    if (value.size() == 1) return value[0];
    if (value.size() == 2 && value[0] == '\\') {
        switch (value[1]) {
            case 'n':
                return '\n';
            case 't':
                return '\t';
            case 'r':
                return '\r';
            case '0':
                return '\0';
            case '\\':
                return '\\';
            default:
                break;
        }
    }
    throw UsageError{"option '" + option +
                     "' wants one character (or \\n, \\t, \\r, \\0, \\\\), got '" + value + "'"};
}

// ---- Input ----------------------------------------------------------------------------------

InputFile::InputFile(const std::string& path)
    : fd_(0), owned_(false), name_(path == "-" ? "standard input" : path) {
    // fd_ stays 0 and owned_ false, so the destructor leaves standard input open.
    if (path == "-") return;
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) ThrowErrno(path, errno);
    owned_ = true;
}

InputFile::~InputFile() {
    if (owned_) ::close(fd_);
}

std::size_t InputFile::Read(char* buf, std::size_t capacity) {
    std::size_t got = 0;
    // One read(2) on a pipe may return less than asked, so the loop goes on until the buffer is
    // full or read gives 0; ForEachBlock takes a short count as the end of the input.
    while (got < capacity) {
        const ssize_t n = ::read(fd_, buf + got, capacity - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ThrowErrno(name_, errno);
        }
    }
    return got;
}

std::size_t InputFile::BlockSize() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISFIFO(st.st_mode)) return kBlockSize;
    const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
    if (capacity <= 0) return kBlockSize;
    // A 64 KiB pipe still gives 128 KiB blocks, a 512 KiB one gives 512 KiB, and nothing exceeds 1
    // MiB.
    return std::clamp(static_cast<std::size_t>(capacity), kBlockSize, kMaxBlockSize);
}

namespace {

// The largest capacity an unprivileged process may give a pipe; 0 when it cannot be read.
std::size_t PipeMaxSize() {
    std::FILE* f = std::fopen("/proc/sys/fs/pipe-max-size", "re");
    if (f == nullptr) return 0;
    unsigned long long size = 0;
    if (std::fscanf(f, "%llu", &size) != 1) size = 0;
    std::fclose(f);
    return static_cast<std::size_t>(size);
}

}  // namespace

void WidenStandardPipes() {
    // 0 means the limit has not been looked up yet; that happens at most once, and only if one of
    // the two is a pipe.
    std::size_t wanted = 0;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
        if (wanted == 0) {
            const std::size_t limit = PipeMaxSize();
            wanted = limit == 0 ? kMaxBlockSize : std::min(limit, kMaxBlockSize);
        }
        const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
        if (capacity >= 0 && static_cast<std::size_t>(capacity) < wanted) {
            ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(wanted));
        }
    }
}

void KeepFreedBlocks() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// aligned_alloc expects a size that is a multiple of the alignment, as kBlockSize and
// kMaxBlockSize are.
BlockBuffer::BlockBuffer(std::size_t size)
    : data_(static_cast<char*>(std::aligned_alloc(4096, size))) {
    if (data_ == nullptr) throw std::bad_alloc();
}

BlockBuffer::~BlockBuffer() { std::free(data_); }

// ---- Output ---------------------------------------------------------------------------------

namespace {

// Pieces at least this large are written straight to standard output.
constexpr std::size_t kDirectWriteSize = std::size_t{1} << 16;

}  // namespace

void Output::Write(const char* data, std::size_t size) {
    if (size == 0) return;
    if (size >= kDirectWriteSize) {
        // The write below bypasses stdio, so what stdio still holds must go out first or the
        // output would change order.
        Flush();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
            // write may take only part of the data; the loop resumes at done, and an interrupted
            // call is repeated.
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR) {
                ThrowErrno("standard output", errno);
            }
        }
        return;
    }
    if (std::fwrite(data, 1, size, stdout) != size) ThrowErrno("standard output", errno);
}

void Output::Flush() {
    if (std::fflush(stdout) != 0) ThrowErrno("standard output", errno);
}

}  // namespace textkit::tool
