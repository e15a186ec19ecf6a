// The textkit tool's text commands against the library call they stream, on the same 256 MiB
// text: `textkit lower` and `textkit hex -d` reading a pipe that this process fills from memory
// (output to /dev/null, the tool started once per iteration), beside one u_tolower or
// fromHexString call over the whole text and a memcpy of it, and LowerCaseStream alone over the
// text in the tool's blocks.
//
//   taskset -c N build/bench/tool_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
//
// The tool's rows take wall time (the tool runs in another process); their bytes are the input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"

extern char** environ;

namespace {

constexpr std::size_t kSize = std::size_t{256} << 20;

enum class Text { kRussian, kEnglish, kHex };

std::string MakeText(Text kind) {
    static const std::vector<std::string> russian = {
        "Москва",  "это",    "столица", "России", "и",     "крупнейший", "город", "ЖУРНАЛ",
        "в",       "Европе", "Привет",  "мир",    "книга", "человек",    "Ёлка",  "школа",
        "большой", "слово",  "река",    "Волга",  "УЛИЦА", "дом",        "—",     "«мир»"};
    static const std::vector<std::string> english = {
        "The",  "quick", "brown", "fox",    "jumps",  "over", "the",   "lazy", "dog",
        "HTTP", "Error", "User",  "London", "server", "JSON", "value", "is",   "a"};
    std::mt19937 rng(77);
    std::string s;
    s.reserve(kSize + 64);
    if (kind == Text::kHex) {
        const char digits[] = "0123456789abcdef";
        s = "0x";
        while (s.size() + 3 <= kSize) {
            s += digits[rng() % 16];
            s += digits[rng() % 16];
            if (rng() % 30 == 0) s += '\n';
        }
        s.resize(kSize, '\n');  // an even number of digits
        return s;
    }
    const auto& words = kind == Text::kRussian ? russian : english;
    while (s.size() < kSize) {
        s += words[rng() % words.size()];
        s += rng() % 12 == 0 ? ".\n" : " ";
    }
    std::size_t cut = kSize;
    while ((static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    s.resize(kSize, ' ');
    return s;
}

const std::string& TheText(Text kind) {
    static std::string texts[3];
    std::string& s = texts[static_cast<int>(kind)];
    if (s.empty()) s = MakeText(kind);
    return s;
}

// Runs the tool with `args`, `text` written into its standard input through a pipe, its
// standard output to /dev/null. False when it cannot run or fails.
bool RunTool(const std::vector<std::string>& args, const std::string& text) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(TEXTKIT_TOOL_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[0]);
    bool ok = rc == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    int status = 0;
    if (rc == 0) ::waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kSize));
}

void BM_memcpy(benchmark::State& state) {
    const std::string& text = TheText(Text::kEnglish);
    std::string copy(kSize, '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), kSize);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    Bytes(state);
}

void BM_u_tolower(benchmark::State& state, Text kind) {
    const std::string& text = TheText(kind);
    for (auto _ : state) {
        std::string lower = StringUtils::u_tolower(text);
        benchmark::DoNotOptimize(lower.data());
    }
    Bytes(state);
}

// What the tool's lower spends in the library: the stream over the text in the tool's pipe
// blocks of 1 MiB, its output dropped after each.
void BM_LowerCaseStream(benchmark::State& state, Text kind) {
    const std::string& text = TheText(kind);
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::string out;
    for (auto _ : state) {
        textkit::LowerCaseStream lower;
        for (std::size_t at = 0; at < text.size(); at += kBlock) {
            lower.Update(text.data() + at, std::min(kBlock, text.size() - at), &out);
            benchmark::DoNotOptimize(out.data());
            out.clear();
        }
        lower.Finish(&out);
        out.clear();
    }
    Bytes(state);
}

void BM_fromHexString(benchmark::State& state) {
    const std::string& text = TheText(Text::kHex);
    for (auto _ : state) {
        std::string bytes = StringUtils::fromHexString(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    Bytes(state);
}

void BM_tool(benchmark::State& state, std::vector<std::string> args, Text kind) {
    const std::string& text = TheText(kind);
    for (auto _ : state) {
        if (!RunTool(args, text)) {
            state.SkipWithError("the tool failed");
            break;
        }
    }
    Bytes(state);
}

}  // namespace

BENCHMARK(BM_memcpy)->Name("BM_memcpy/256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_u_tolower, russian, Text::kRussian)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_u_tolower, english, Text::kEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LowerCaseStream, russian, Text::kRussian)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LowerCaseStream, english, Text::kEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fromHexString)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_tool, lower_pipe / russian, std::vector<std::string>{"lower"}, Text::kRussian)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_tool, lower_pipe / english, std::vector<std::string>{"lower"}, Text::kEnglish)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_tool, hex_decode_pipe, std::vector<std::string>({"hex", "-d"}), Text::kHex)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
