// The pieces every subcommand of the textkit tool shares: option parsing, the two kinds of
// failure and their exit statuses, input files and standard output.
#ifndef TEXTKIT_TOOLS_TEXTKIT_CLI_H
#define TEXTKIT_TOOLS_TEXTKIT_CLI_H

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace textkit::tool {

// Exit statuses: success, a failure while doing the work (unreadable input, rejected text,
// write error), and a command line that does not make sense.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The command line is wrong: main prints "textkit: <what>" and a line pointing to the help,
// and exits with the command's usage status (kExitUsage; kExitFailure for the codecs).
struct UsageError {
    std::string what;
};

// The work failed: main prints "textkit: <what>", exits with 1.
struct Failure {
    std::string what;
};

// One option of a subcommand: "-x" and/or "--name", with or without a value.
struct OptionSpec {
    char shortName;        // '\0' when there is none
    const char* longName;  // without the dashes; the key under which it is stored
    bool takesValue;
};

// A parsed command line: the options given (the last value wins) and the operands.
struct Args {
    std::map<std::string, std::string> options;
    std::vector<std::string> order;  // the long names of the options given, as given
    std::vector<std::string> operands;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
};

// Parses `argv` (everything after the subcommand's name) as GNU tools do. Options and
// operands may come in any order; "--" ends the options and "-" is an operand (standard
// input). Short flags may be grouped ("-di"), a value follows its option as "-w0" / "-w 0" /
// "--wrap=0" / "--wrap 0", and a long option may be shortened to any prefix that names only
// one option ("--dec"). "--help" (also "-h") and "--version" are always known.
// Throws UsageError for an unknown or ambiguous option, a missing value or a value given to
// an option that takes none.
Args ParseArgs(const std::vector<std::string>& argv, const std::vector<OptionSpec>& options_known);

// The single input operand, "-" when there is none. Throws UsageError for more than one.
std::string InputOperand(const Args& args);

// A delimiter given on the command line: one byte, or one of the escapes \n \t \r \0 \\.
// Throws UsageError naming `option` otherwise.
char ParseCharOption(const std::string& option, const std::string& value);

// An input read in blocks, for the streaming subcommands; it is named in messages by the path
// as given, "standard input" for "-". Reads with read(2), so the memory
// used is the caller's buffer whatever the size of the input.
class InputFile {
  public:
    // Opens `path`, or takes standard input for "-". Throws Failure "PATH: <reason>".
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Fills buf[0, capacity) as far as the input goes and returns the count; less than
    // `capacity` only at the end of the input. Throws Failure "PATH: <reason>".
    std::size_t Read(char* buf, std::size_t capacity);

    // The size of the blocks to read: kBlockSize, or for a pipe its capacity when that is
    // larger (up to kMaxBlockSize), so that one read takes in what the writer could put in
    // the pipe while this side was busy.
    std::size_t BlockSize() const;

    const std::string& name() const { return name_; }

  private:
    int fd_;
    bool owned_;
    std::string name_;
};

// Standard output. Small pieces are gathered by stdio; a large one goes straight to write(2),
// after what stdio holds, rather than through stdio's buffer of a page or so, which would cut
// it into a large write and a small one. Throws Failure "standard output: <reason>" when a
// write fails; Flush() reports failures that only show when the buffered rest is written.
class Output {
  public:
    static void Write(const char* data, std::size_t size);
    static void Write(const std::string& s) { Write(s.data(), s.size()); }
    static void Flush();
};

// The size of the blocks in which the streaming subcommands read files: the block and what is
// made of it stay in the core's cache, which larger blocks would not.
constexpr std::size_t kBlockSize = std::size_t{1} << 17;

// The largest pipe capacity the tool asks for, and so the largest block it reads from a pipe.
constexpr std::size_t kMaxBlockSize = std::size_t{1} << 20;

// Pipes pass data in pieces of their capacity, 64 KiB by default; with a larger one the two
// sides of a pipe take turns less often. Widens standard input and standard output, where
// they are pipes, to kMaxBlockSize or the system's limit for pipes if that is less; a pipe
// already as wide, or one the system refuses to widen, stays as it is.
void WidenStandardPipes();

// The streaming commands allocate and free blocks of about kMaxBlockSize for every block they
// read (the library's results among them). Keeps such memory with the process once freed, so
// that the next block does not fault in fresh pages: blocks up to 32 MiB come from the heap,
// and the heap is given back to the system only above 64 MiB free. The peak stays what the
// largest block needs.
void KeepFreedBlocks();

// A buffer of `size` bytes on a page boundary: the kernel copies file data into an aligned
// buffer several times faster than into one that is not.
class BlockBuffer {
  public:
    explicit BlockBuffer(std::size_t size);
    ~BlockBuffer();
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;
    char* data() const { return data_; }

  private:
    char* data_;
};

// Reads `in` block by block and hands each block to `update(data, size, &out)`; what the call
// leaves in `out` is written to standard output and cleared. Stops early when `update`
// returns false.
template <typename Update>
void ForEachBlock(InputFile& in, std::string& out, Update update) {
    const std::size_t blockSize = in.BlockSize();
    const BlockBuffer buffer(blockSize);
    for (;;) {
        const std::size_t n = in.Read(buffer.data(), blockSize);
        if (n > 0) {
            const bool more = update(buffer.data(), n, &out);
            Output::Write(out);
            out.clear();
            if (!more) return;
        }
        if (n < blockSize) return;
    }
}

// Throws Failure "<what>: <strerror(err)>".
[[noreturn]] void ThrowErrno(const std::string& what, int err);

}  // namespace textkit::tool

#endif  // TEXTKIT_TOOLS_TEXTKIT_CLI_H
