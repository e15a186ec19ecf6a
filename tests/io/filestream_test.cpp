#include "textkit/io/FileStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestData.h"
#include "textkit/core/Exceptions.h"
#include "textkit/io/internal/ReadToEnd.h"

namespace {

namespace fs = std::filesystem;

using textkit::test::RandomBytes;

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Expects `call` to throw BadFileException with the exact message and type string.
template <typename Call>
void ExpectBadFile(Call call) {
    try {
        call();
        ADD_FAILURE() << "no BadFileException";
    } catch (const BadFileException& e) {
        EXPECT_STREQ(e.what(), "Bad File ");
        EXPECT_EQ(e.getType(), "BaseException");
    }
}

// Each test gets its own directory, removed afterwards.
class FileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "textkit-io-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    fs::path dir_;
};

TEST_F(FileStreamTest, ContentIsEveryByteUnchanged) {
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        // Just past the string's inline buffer, where its first heap growth rounds up.
        {"17 bytes", RandomBytes(17, 6)},
        {"29 bytes", RandomBytes(29, 8)},
        {"NUL, CR and high bytes", std::string("a\0b\r\nc\r\xff\x80\xc3\xa9\0", 12)},
        {"every byte value", all_bytes},
        {"no final newline", "line1\nline2"},
        // Around the file stream's own 8 KiB buffer, the 16 KiB first read and the 64 KiB block
        // that input of unknown size starts with.
        {"8191 bytes", RandomBytes(8191, 1)},
        {"8192 bytes", RandomBytes(8192, 2)},
        {"8193 bytes", RandomBytes(8193, 3)},
        {"16383 bytes", RandomBytes(16383, 4)},
        {"16384 bytes", RandomBytes(16384, 5)},
        {"16385 bytes", RandomBytes(16385, 9)},
        {"65536 bytes", RandomBytes(65536, 10)},
        {"65537 bytes", RandomBytes(65537, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileStream file;
        file.open(Write("f", c.bytes));
        EXPECT_EQ(file.getContent(), c.bytes);
        EXPECT_EQ(file.getContent(), c.bytes);  // a copy each time, the content stays
    }
}

TEST_F(FileStreamTest, LargeFileByteForByte) {
    // Read and copied in many steps, not a multiple of any block, step or page size.
    const std::string bytes = RandomBytes((40 << 20) + 12345, 7);
    FileStream file;
    file.open(Write("large", bytes));
    const std::string content = file.getContent();
    ASSERT_EQ(content.size(), bytes.size());
    EXPECT_TRUE(content == bytes);
}

TEST_F(FileStreamTest, BadPathsThrowAndKeepTheContent) {
    const std::string regular = Write("regular", "some text");
    fs::create_directory(Path("dir"));

    // A socket in the file system cannot be opened as a file, whoever asks.
    const std::string socket_path = Path("sock");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", Path("missing")},
        {"empty path", ""},
        {"directory", Path("dir")},
        {"directory with a slash", Path("dir") + "/"},
        {"under a regular file", regular + "/child"},
        {"socket", socket_path},
        // Opens, then the first read fails (address 0 is not mapped): a read error.
        {"read error", "/proc/self/mem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileStream file;
        file.open(Write("before", "content before"));
        file.close();
        ExpectBadFile([&] { file.open(c.path); });
        EXPECT_EQ(file.getContent(), "content before");
        // Nothing was left open: the object opens the next file at once.
        file.open(regular);
        EXPECT_EQ(file.getContent(), "some text");
    }
    ::close(sock);
}

// 0: the unreadable file threw "Bad File " and the readable one beside it opened; 1: not so.
int CheckUnreadable(const std::string& unreadable, const std::string& readable) {
    FileStream file;
    try {
        file.open(unreadable);
        return 1;
    } catch (const BadFileException& e) {
        if (std::string(e.what()) != "Bad File " || !file.getContent().empty()) return 1;
    }
    try {
        file.open(readable);  // the directory can be searched: permission was the reason
    } catch (const BadFileException&) {
        return 1;
    }
    return file.getContent() == "public" ? 0 : 1;
}

TEST_F(FileStreamTest, UnreadableFileThrows) {
    const std::string secret = Write("secret", "secret");
    const std::string open_file = Write("public", "public");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(CheckUnreadable(secret, open_file), 0);
        return;
    }
    // Root reads every file whatever its mode: check as an unprivileged user, in a child.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            _exit(2);
        }
        _exit(CheckUnreadable(secret, open_file));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileStreamTest, StateTable) {
    const std::string a = Write("a", "first\r\nfile");
    const std::string b = Write("b", std::string("second\0file", 11));
    const std::string empty = Write("empty", "");
    const std::size_t base = OpenDescriptors();

    FileStream file;
    EXPECT_EQ(file.getContent(), "");
    file.close();  // closing a never-opened object changes nothing
    file.read();   // nor does reading it
    EXPECT_EQ(file.getContent(), "");

    file.open(a);
    EXPECT_EQ(file.getContent(), "first\r\nfile");
    EXPECT_EQ(OpenDescriptors(), base + 1);

    // A second open without close fails; the first file stays open, the content stays.
    ExpectBadFile([&] { file.open(b); });
    EXPECT_EQ(file.getContent(), "first\r\nfile");
    EXPECT_EQ(OpenDescriptors(), base + 1);

    // The stream stands at the end of the file: nothing remains, so read() empties the content.
    file.read();
    EXPECT_EQ(file.getContent(), "");

    file.close();
    EXPECT_EQ(OpenDescriptors(), base);
    file.open(b);
    EXPECT_EQ(file.getContent(), std::string("second\0file", 11));
    file.close();
    EXPECT_EQ(file.getContent(), std::string("second\0file", 11));  // kept after close

    // An empty file, then a non-empty one.
    file.open(empty);
    EXPECT_EQ(file.getContent(), "");
    file.close();
    file.open(a);
    EXPECT_EQ(file.getContent(), "first\r\nfile");

    // read() picks up what was appended after the open.
    std::ofstream(a, std::ios::app) << "+more";
    file.read();
    EXPECT_EQ(file.getContent(), "+more");
    file.close();
    file.close();
    EXPECT_EQ(OpenDescriptors(), base);
}

TEST_F(FileStreamTest, FilesWithoutASizeAreReadToTheirEnd) {
    {
        FileStream file;
        file.open("/proc/self/status");  // reports size 0
        const std::string status = file.getContent();
        EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
        EXPECT_NE(status.find("\nPid:"), std::string::npos);
        EXPECT_EQ(status.back(), '\n');
    }
    {
        FileStream file;
        file.open("/dev/null");  // a character device
        EXPECT_EQ(file.getContent(), "");
    }
    // A FIFO with a writer that sends more than a pipe holds, in uneven pieces.
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = RandomBytes((1 << 20) + 3, 11);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        for (std::size_t at = 0; at < bytes.size(); at += 10007) {
            out.write(bytes.data() + at, static_cast<std::streamsize>(
                                             std::min<std::size_t>(10007, bytes.size() - at)));
            out.flush();
        }
    });
    FileStream file;
    file.open(fifo);
    writer.join();
    EXPECT_EQ(file.getContent().size(), bytes.size());
    EXPECT_TRUE(file.getContent() == bytes);
}

// The descriptors of this process open on `path` (by /proc/self/fd), but `except`.
std::vector<int> DescriptorsOn(const std::string& path, int except = -1) {
    std::vector<int> fds;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        const int fd = std::atoi(entry.path().filename().c_str());
        if (!ec && target == fs::path(path) && fd != except) fds.push_back(fd);
    }
    return fds;
}

bool CloseOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// What a program started now would find open: a shell that lists its descriptors' targets.
std::string TargetsInAChild() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execl("/bin/sh", "sh", "-c", "for f in /proc/self/fd/*; do readlink \"$f\"; done",
                static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(out[1]);
    std::string listing;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) listing.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return listing;
}

// Descriptors the reader opens are closed on exec: while a file is open in the object, and
// while a read is still in progress (a FIFO whose writer checks before it sends the end).
TEST_F(FileStreamTest, DescriptorsAreClosedOnExec) {
    const std::string regular = Write("regular", "held open");
    FileStream file;
    file.open(regular);
    const std::vector<int> held = DescriptorsOn(regular);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(CloseOnExec(held[0]));
    if (::access("/bin/sh", X_OK) == 0) {
        const std::string listing = TargetsInAChild();
        EXPECT_NE(listing.find("pipe:"), std::string::npos) << listing;  // its own output
        EXPECT_EQ(listing.find(regular), std::string::npos) << listing;
    }
    file.close();

    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<int> reading;
    bool all_close_on_exec = true;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        (void)!::write(fd, "part", 4);
        // The reader's open returns when this one does: give its descriptor time to show.
        for (int i = 0; i < 2000 && reading.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            reading = DescriptorsOn(fifo, fd);
        }
        for (const int r : reading) all_close_on_exec = all_close_on_exec && CloseOnExec(r);
        (void)!::write(fd, " and the rest", 13);
        ::close(fd);
    });
    FileStream piped;
    piped.open(fifo);
    writer.join();
    EXPECT_EQ(piped.getContent(), "part and the rest");
    EXPECT_EQ(reading.size(), 1u);
    EXPECT_TRUE(all_close_on_exec);
}

TEST_F(FileStreamTest, NoDescriptorLeaks) {
    const std::string regular = Write("regular", RandomBytes(5000, 3));
    fs::create_directory(Path("dir"));
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 2000; ++i) {
        FileStream file;
        file.open(regular);
        EXPECT_THROW(file.open(regular), BadFileException);  // still open
        file.close();
        EXPECT_THROW(file.open(Path("missing")), BadFileException);
        EXPECT_THROW(file.open(Path("dir")), BadFileException);
        EXPECT_THROW(file.open("/proc/self/mem"), BadFileException);
        file.open(regular);  // left to the destructor
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Peak memory of a read, taken by /usr/bin/time around a reader in its own process (a child of
// this test would start with the test's own memory): open() holds about one file size, and a
// copy from getContent() about one more. The peak for a small file is the baseline.
TEST_F(FileStreamTest, PeakMemoryIsAboutOneFileSizePerCopy) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory is counted in the peak";
    if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "/usr/bin/time not installed";
    const std::string peak = Path("peak");
    auto PeakKiB = [&](const char* mode, const std::string& path) -> long {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/usr/bin/time", "/usr/bin/time", "-f", "%M", "-o", peak.c_str(),
                    TEXTKIT_FILESTREAM_PEAK_PATH, mode, path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << mode << " " << path << ": status " << status;
            return -1;
        }
        long kib = -1;
        std::ifstream(peak) >> kib;
        return kib;
    };
    constexpr long kSizeKiB = 64 * 1024;
    const std::string small = Write("small", RandomBytes(4096, 20));
    const std::string large = Write("large", RandomBytes(std::size_t{kSizeKiB} << 10, 21));
    for (const char* mode : {"open", "content"}) {
        SCOPED_TRACE(mode);
        const long copies = std::strcmp(mode, "open") == 0 ? 1 : 2;
        const long base = PeakKiB(mode, small);
        const long held = PeakKiB(mode, large) - base;
        ASSERT_GT(base, 0);
        EXPECT_GE(held, copies * kSizeKiB * 9 / 10);  // the bytes were all read
        EXPECT_LE(held, copies * kSizeKiB * 12 / 10) << "peak " << held << " KiB";
    }
}

// The reading loop with a size that is wrong, as when a file grows or shrinks between the size
// query and the read: the result is always the bytes up to the end.
TEST_F(FileStreamTest, WrongSizesStillGiveTheBytesToTheEnd) {
    using textkit::internal::kFirstBlock;
    using textkit::internal::kFirstRead;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, kFirstRead - 1, kFirstRead, kFirstRead + 1,
          kFirstRead + kFirstBlock + 1, std::size_t{300000}, (std::size_t{3} << 20) + 5}) {
        const std::string bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
        const std::string path = Write("f", bytes);
        for (const std::uint64_t total :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{kFirstRead},
              std::uint64_t{size / 2}, std::uint64_t{size}, std::uint64_t{size + 1},
              std::uint64_t{size * 3 + 7}, std::uint64_t{16} << 20}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", total " + std::to_string(total));
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            std::string out = "sentinel";
            const bool ok = textkit::internal::ReadToEnd(fd, total, -1, out);
            ::close(fd);
            ASSERT_TRUE(ok);
            EXPECT_TRUE(out == bytes);
            // A size far too large leaves no large unused buffer behind.
            EXPECT_LE(out.capacity(), out.size() + out.size() / 4 + kFirstRead / 4);
        }
    }
}

// Reads as a pipe does, in pieces of at most 1000 bytes, and fails after g_good bytes (with
// EIO) or, before every piece, once with EINTR.
std::size_t g_good = 0;
bool g_interrupted = false;
ssize_t FlakyRead(int, void* buf, std::size_t n, off_t) {
    if (!g_interrupted) {
        g_interrupted = true;
        errno = EINTR;
        return -1;
    }
    g_interrupted = false;
    if (g_good == 0) {
        errno = EIO;
        return -1;
    }
    const std::size_t piece = std::min({n, g_good, std::size_t{1000}});
    std::memset(buf, 'x', piece);
    g_good -= piece;
    return static_cast<ssize_t>(piece);
}

TEST_F(FileStreamTest, ReadErrorPartWayGivesNoContent) {
    for (const std::size_t good :
         {std::size_t{0}, std::size_t{10}, textkit::internal::kFirstRead, std::size_t{200000}}) {
        // A size of `good` would end the reading at the short read that reaches it, before the
        // error: sizes that are not known or too large read on and meet it.
        for (const std::uint64_t total : {std::uint64_t{0}, std::uint64_t{good * 2 + 5}}) {
            SCOPED_TRACE("good " + std::to_string(good) + ", total " + std::to_string(total));
            g_good = good;
            std::string out = "sentinel";
            EXPECT_FALSE(textkit::internal::ReadToEnd(-1, total, -1, out, FlakyRead));
            EXPECT_TRUE(out == "sentinel") << out.size();
            EXPECT_EQ(g_good, 0u);  // every good byte was taken, the interruptions repeated
        }
    }
}

}  // namespace
