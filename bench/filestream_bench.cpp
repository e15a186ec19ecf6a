// Whole-file reading: FileStream against the usual ways of loading a file into a std::string,
// each in two states.
//
// - Hot rows (".../hot") read back to back, as a loop over many files does.
// - Cold rows (".../cold") pause kColdPause before each read, outside the timing, as a program
//   that reads a large file once does: the memory the read fills has then gone cold (on a
//   virtual machine that reports free memory to its host, it may even have been handed back).
//   They run a few iterations each; for rounds across the ways, run with
//   --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
//
// Each file is made in a temporary directory when the first row of its size runs (so that a
// filtered run makes only the files it reads), read once so that it sits in the page cache, and
// removed at exit. Every row includes freeing what it read, as a caller would.
// "FileStream_OpenGetContent" is the caller's whole path: open() and one getContent().
// "FileStream_Object" (at the smallest size only) is the object with no file: its stream
// members' share of every FileStream row.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#if TEXTKIT_HAVE_GLIB
#include <glib.h>
#endif

#include "BenchCommon.h"
#include "textkit/io/FileStream.h"

namespace {

using textkit::bench::kKiB;
using textkit::bench::kMiB;

constexpr std::int64_t kSizes[] = {4 * kKiB, 64 * kKiB, 1 * kMiB, 64 * kMiB, 512 * kMiB};
constexpr auto kColdPause = std::chrono::seconds(3);
constexpr int kColdIterations = 2;

std::filesystem::path g_dir;
std::map<std::int64_t, std::string> g_files;  // size -> path

const std::string& FileOfSize(std::int64_t size);

// --- the ways: each reads the whole file at `path`, touches the result and frees it --------
// Each returns the number of bytes it read (0 on failure), or kUnchecked.

constexpr std::size_t kUnchecked = ~std::size_t{0};

std::size_t FileStreamOpen(const std::string& path) {
    FileStream file;
    file.open(path);  // throws when it fails
    benchmark::DoNotOptimize(file);
    return kUnchecked;
}

std::size_t FileStreamOpenGetContent(const std::string& path) {
    FileStream file;
    file.open(path);
    const std::string content = file.getContent();
    benchmark::DoNotOptimize(content.data());
    return content.size();
}

// The object alone, constructed and destroyed with no file: its two stream members, which every
// way through FileStream pays for.
std::size_t FileStreamObject(const std::string&) {
    FileStream file;
    benchmark::DoNotOptimize(file);
    return kUnchecked;
}

// The usual fast way: open, fstat, a string of that size, read until the end.
std::size_t PosixPreSizedRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(got);
    benchmark::DoNotOptimize(content.data());
    return content.size();
}

// The way most code does it.
std::size_t IfstreamStringstreamRdbuf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string content = buffer.str();
    benchmark::DoNotOptimize(content.data());
    return content.size();
}

#if TEXTKIT_HAVE_GLIB
std::size_t GLibFileGetContents(const std::string& path) {
    gchar* content = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &content, &length, nullptr)) return 0;
    benchmark::DoNotOptimize(content);
    g_free(content);
    return length;
}
#endif

// --- the two states ------------------------------------------------------------------------

using Way = std::size_t (*)(const std::string&);

void Hot(benchmark::State& state, Way way) {
    const std::string& path = FileOfSize(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        const std::size_t got = way(path);
        if (got != size && got != kUnchecked) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Cold(benchmark::State& state, Way way) {
    const std::string& path = FileOfSize(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::this_thread::sleep_for(kColdPause);
        const auto start = std::chrono::steady_clock::now();
        const std::size_t got = way(path);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (got != size && got != kUnchecked) {
            state.SkipWithError("short read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t size : kSizes) b->Arg(size);
    b->Unit(benchmark::kMicrosecond);
}

void Register() {
    benchmark::RegisterBenchmark("BM_memcpy", textkit::bench::BM_memcpy)
        ->Apply(Sizes)
        ->UseRealTime();
    const struct {
        const char* name;
        Way way;
    } ways[] = {
        {"BM_FileStream_Open", FileStreamOpen},
        {"BM_FileStream_OpenGetContent", FileStreamOpenGetContent},
        {"BM_Posix_PreSizedRead", PosixPreSizedRead},
        {"BM_Ifstream_StringstreamRdbuf", IfstreamStringstreamRdbuf},
#if TEXTKIT_HAVE_GLIB
        {"BM_GLib_FileGetContents", GLibFileGetContents},
#endif
    };
    for (const auto& w : ways) {
        benchmark::RegisterBenchmark((std::string(w.name) + "/hot").c_str(), Hot, w.way)
            ->Apply(Sizes)
            ->UseRealTime();
    }
    for (const auto& w : ways) {
        benchmark::RegisterBenchmark((std::string(w.name) + "/cold").c_str(), Cold, w.way)
            ->Apply(Sizes)
            ->UseManualTime()
            ->Iterations(kColdIterations);
    }
    benchmark::RegisterBenchmark("BM_FileStream_Object/hot", Hot, FileStreamObject)
        ->Arg(kSizes[0])
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_FileStream_Object/cold", Cold, FileStreamObject)
        ->Arg(kSizes[0])
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(kColdIterations);
}

void RemoveFiles() {
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    g_dir.clear();
}

bool MakeDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "textkit-bench-io-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return false;
    }
    g_dir = pattern;
    std::atexit(RemoveFiles);
    return true;
}

// The file of `size` random bytes, made on first use; exits when it cannot be made.
const std::string& FileOfSize(std::int64_t size) {
    const auto found = g_files.find(size);
    if (found != g_files.end()) return found->second;
    const std::string path = (g_dir / ("file-" + std::to_string(size))).string();
    const std::string bytes = textkit::bench::RandomBytes(static_cast<std::size_t>(size));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Read it back once: the file is then in the page cache and the bytes are checked.
    FileStream check;
    check.open(path);
    if (!out || check.getContent() != bytes) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        std::exit(1);  // RemoveFiles runs at exit
    }
    return g_files[size] = path;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!MakeDirectory()) return 1;
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveFiles();
    return 0;
}
