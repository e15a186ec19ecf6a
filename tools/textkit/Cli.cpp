#include "Cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <textkit/core/Exceptions.h>
#include <textkit/io/FileStream.h>

namespace textkit::tool {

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

const OptionSpec* FindShort(const std::vector<OptionSpec>& options_known, char c) {
    if (c == kHelp.shortName) return &kHelp;
    for (const OptionSpec& s : options_known) {
        if (s.shortName == c) return &s;
    }
    return nullptr;
}

const OptionSpec* FindLong(const std::vector<OptionSpec>& options_known, const std::string& name) {
    if (name == kHelp.longName) return &kHelp;
    for (const OptionSpec& s : options_known) {
        if (name == s.longName) return &s;
    }
    return nullptr;
}

}  // namespace

Args ParseArgs(const std::vector<std::string>& argv, const std::vector<OptionSpec>& options_known) {
    Args args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            args.operands.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a[1] == '-') {
            const std::size_t eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            const OptionSpec* option = FindLong(options_known, name);
            if (option == nullptr) throw UsageError{"unrecognized option '--" + name + "'"};
            if (!option->takesValue) {
                if (eq != std::string::npos) {
                    throw UsageError{"option '--" + name + "' doesn't allow an argument"};
                }
                args.options[option->longName] = "";
            } else if (eq != std::string::npos) {
                args.options[option->longName] = a.substr(eq + 1);
            } else if (i + 1 < argv.size()) {
                args.options[option->longName] = argv[++i];
            } else {
                throw UsageError{"option '--" + name + "' requires an argument"};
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
                    args.options[option->longName] = "";
                    continue;
                }
                if (j + 1 < a.size()) {
                    args.options[option->longName] = a.substr(j + 1);
                } else if (i + 1 < argv.size()) {
                    args.options[option->longName] = argv[++i];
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

InputFile::InputFile(const std::string& path) : fd_(0), owned_(false), name_(path) {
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

namespace {

// Standard input is read from descriptor 0 itself rather than by opening /dev/stdin: reopening
// would start a redirected file over from its beginning instead of where the shell left it,
// and fails outright when standard input is a socket.
std::string ReadStandardInput() {
    std::string content;
    InputFile in("-");
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (;;) {
        const std::size_t old = content.size();
        content.resize(old + kBlock);
        const std::size_t n = in.Read(content.data() + old, kBlock);
        content.resize(old + n);
        if (n < kBlock) return content;
    }
}

// FileStream says only "Bad File "; ask the system what is wrong with `path` to say why.
[[noreturn]] void ThrowUnreadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno(path, errno);
    struct stat st {};
    const bool isDirectory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (isDirectory) ThrowErrno(path, EISDIR);
    ThrowErrno(path, EIO);
}

}  // namespace

std::string ReadWholeInput(const std::string& path) {
    if (path == "-") return ReadStandardInput();
    FileStream file;
    try {
        file.open(path);
    } catch (const BadFileException&) {
        ThrowUnreadable(path);
    }
    std::string content = file.getContent();
    file.close();
    return content;
}

BlockBuffer::BlockBuffer() : data_(static_cast<char*>(std::aligned_alloc(4096, kBlockSize))) {
    if (data_ == nullptr) throw std::bad_alloc();
}

BlockBuffer::~BlockBuffer() { std::free(data_); }

// ---- Output ---------------------------------------------------------------------------------

void Output::Write(const char* data, std::size_t size) {
    if (size == 0) return;
    if (std::fwrite(data, 1, size, stdout) != size) ThrowErrno("standard output", errno);
}

void Output::Flush() {
    if (std::fflush(stdout) != 0) ThrowErrno("standard output", errno);
}

}  // namespace textkit::tool
