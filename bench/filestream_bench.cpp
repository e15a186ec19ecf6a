// Whole-file reading: FileStream against the usual ways of loading a file into a std::string.
//
// The files are made once in a temporary directory, read once so that they sit in the page
// cache, and removed at exit. Every row includes freeing what it read, as a caller would.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#if TEXTKIT_HAVE_GLIB
#include <glib.h>
#endif

#include "BenchCommon.h"
#include "textkit/io/FileStream.h"

namespace {

using textkit::bench::kKiB;
using textkit::bench::kMiB;

constexpr std::int64_t kSizes[] = {4 * kKiB, 1 * kMiB, 64 * kMiB, 512 * kMiB};

std::filesystem::path g_dir;
std::map<std::int64_t, std::string> g_files;  // size -> path

const std::string& FileOf(const benchmark::State& state) { return g_files.at(state.range(0)); }

void Count(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_FileStream_Open(benchmark::State& state) {
    const std::string& path = FileOf(state);
    for (auto _ : state) {
        FileStream file;
        file.open(path);
        benchmark::DoNotOptimize(file);
    }
    Count(state);
}

void BM_FileStream_OpenGetContent(benchmark::State& state) {
    const std::string& path = FileOf(state);
    for (auto _ : state) {
        FileStream file;
        file.open(path);
        std::string content = file.getContent();
        benchmark::DoNotOptimize(content.data());
    }
    Count(state);
}

// The usual fast way: open, fstat, a string of that size, read until the end.
void BM_Posix_PreSizedRead(benchmark::State& state) {
    const std::string& path = FileOf(state);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("open/fstat failed");
            break;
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
    }
    Count(state);
}

// The way most code does it.
void BM_Ifstream_StringstreamRdbuf(benchmark::State& state) {
    const std::string& path = FileOf(state);
    for (auto _ : state) {
        std::ifstream file(path);
        std::stringstream buffer;
        buffer << file.rdbuf();
        std::string content = buffer.str();
        benchmark::DoNotOptimize(content.data());
    }
    Count(state);
}

#if TEXTKIT_HAVE_GLIB
void BM_GLib_FileGetContents(benchmark::State& state) {
    const std::string& path = FileOf(state);
    for (auto _ : state) {
        gchar* content = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(path.c_str(), &content, &length, nullptr)) {
            state.SkipWithError("g_file_get_contents failed");
            break;
        }
        benchmark::DoNotOptimize(content);
        g_free(content);
    }
    Count(state);
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    for (const std::int64_t size : kSizes) b->Arg(size);
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(textkit::bench::BM_memcpy)->Apply(Sizes);
BENCHMARK(BM_FileStream_Open)->Apply(Sizes);
BENCHMARK(BM_FileStream_OpenGetContent)->Apply(Sizes);
BENCHMARK(BM_Posix_PreSizedRead)->Apply(Sizes);
BENCHMARK(BM_Ifstream_StringstreamRdbuf)->Apply(Sizes);
#if TEXTKIT_HAVE_GLIB
BENCHMARK(BM_GLib_FileGetContents)->Apply(Sizes);
#endif

void RemoveFiles() {
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    g_dir.clear();
}

bool MakeFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "textkit-bench-io-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return false;
    }
    g_dir = pattern;
    std::atexit(RemoveFiles);
    for (const std::int64_t size : kSizes) {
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
            return false;
        }
        g_files[size] = path;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!MakeFiles()) {
        RemoveFiles();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveFiles();
    return 0;
}
