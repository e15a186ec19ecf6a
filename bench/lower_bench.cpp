// Lower-casing throughput: textkit against ICU's routes and GLib, on text in several scripts.
#include <unicode/ucasemap.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "Utf8Floor.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerRoute.h"

#ifdef TEXTKIT_HAVE_GLIB
#include <glib.h>
#endif

namespace textkit::bench {
namespace {

// Compares lower-casing throughput of textkit, ICU and, where built in, GLib over six kinds of
// text and three sizes. Register crosses scripts, sizes and routines into named rows, and main has
// to call it before the library runs the selected rows. A row gets its input from Text, which has
// MakeText build it from the Words lists on first use and then keeps it, so the competing routines
// read identical bytes. After its timed loop a row calls Finish, which turns iterations into bytes
// per second.
enum class Script { kAscii, kAccents, kLatin, kCyrillic, kGreek, kCjk };

// The lists are function-local statics, built together on the first call, so the returned
// reference stays valid for the whole run. MakeText takes a random number modulo the list's size,
// so a list must not be empty.
const std::vector<std::string>& Words(Script script) {
    static const std::vector<std::string> ascii = {
        "The",   "quick",   "brown", "fox",          "jumps",  "over",     "the",    "lazy",
        "dog",   "and",     "HTTP",  "Content-Type", "server", "returned", "an",     "Error",
        "while", "reading", "User",  "ID",           "of",     "request",  "London", "is",
        "a",     "city",    "with",  "many",         "people", "JSON",     "value"};
    static const std::vector<std::string> accents = {"café",   "naïve",    "résumé",   "Zürich",
                                                     "façade", "jalapeño", "Ångström", "déjà"};
    static const std::vector<std::string> latin = {
        "Über",     "die",        "Straße", "gehen",   "Mädchen",  "und",  "Jungen", "Größe",
        "Ärger",    "schön",      "ÉCOLE",  "été",     "déjà",     "à",    "la",     "française",
        "Où",       "est",        "garçon", "CHÂTEAU", "très",     "Noël", "cœur",   "voilà",
        "français", "Österreich", "für",    "Bäume",   "übermäßig"};
    static const std::vector<std::string> cyrillic = {
        "Москва",  "это",    "столица",         "России", "и",     "крупнейший", "город", "ЖУРНАЛ",
        "в",       "Европе", "Привет",          "мир",    "книга", "человек",    "Ёлка",  "школа",
        "большой", "слово",  "Санкт-Петербург", "река",   "Волга", "УЛИЦА",      "дом"};
    static const std::vector<std::string> greek = {
        "Η",        "Αθήνα",    "είναι", "η",       "πρωτεύουσα", "της",
        "Ελλάδας",  "ΣΗΜΕΡΑ",   "ο",     "καιρός",  "Σήμερα",     "λόγος",
        "ΟΔΟΣ",     "θάλασσα",  "και",   "ουρανός", "Σωκράτης",   "φιλοσοφία",
        "άνθρωπος", "ΚΑΛΗΜΕΡΑ", "νέος",  "κόσμος",  "Ψυχή"};
    static const std::vector<std::string> cjk = {
        "東京", "は",       "日本",   "の",   "首都", "です", "。",   "中华人民共和国",
        "北京", "大学",     "学生",   "、",   "今日", "天气", "很好", "漢字",
        "かな", "カタカナ", "图书馆", "电脑", "，",   "世界", "经济", "发展"};
    switch (script) {
        case Script::kAscii:
            return ascii;
        case Script::kAccents:
            return accents;
        case Script::kLatin:
            return latin;
        case Script::kCyrillic:
            return cyrillic;
        case Script::kGreek:
            return greek;
        case Script::kCjk:
            return cjk;
    }
    // Reached only by a value outside the enumerators; it gives the function a result on every
    // path.
    return ascii;
}

// `n` bytes of text in `script`, the same on every run: words from the lists above, separated
// by spaces (none in CJK text), with a sentence end now and then; English with accents puts an
// accented word about every hundred bytes. Cut at a code point boundary and padded with spaces.
std::string MakeText(Script script, std::size_t n) {
    // The fixed seed and the standard's exact definition of this generator make the picks
    // repeatable.
    std::mt19937 rng(1234);
    const auto& ascii = Words(Script::kAscii);
    // Accented English draws its ordinary words from the ASCII list; the accented words are mixed
    // in separately below.
    const auto& words = Words(script == Script::kAccents ? Script::kAscii : script);
    std::string s;
    std::size_t since_accent = 0;
    // The surplus of 16 bytes guarantees that s[n] exists when the cut below inspects it.
    while (s.size() < n + 16) {
        const std::size_t before = s.size();
        // The counter starts at zero, so the first accented word appears only after at least 100
        // bytes of plain text.
        if (script == Script::kAccents && since_accent >= 100) {
            const auto& acc = Words(Script::kAccents);
            s += acc[rng() % acc.size()];
            since_accent = 0;
        } else {
            s += words[rng() % words.size()];
        }
        // About one word in twelve ends a sentence. CJK text skips this draw entirely, since the
        // script test comes first.
        if (script != Script::kCjk) s += rng() % 12 == 0 ? ". " : " ";
        // About one CJK word in forty is followed by an ASCII word, which mixes one-byte
        // characters into the three-byte ones.
        if (script == Script::kCjk && rng() % 40 == 0) s += ascii[rng() % ascii.size()];
        // Counts the word with its separator. After "café" and a space, 5 + 1 bytes, the counter
        // stands at 6 because it was reset just before.
        since_accent += s.size() - before;
    }
    // Steps back while s[cut] is a UTF-8 continuation byte (binary 10xxxxxx), so that no character
    // is split. If "é" (C3 A9) straddles the limit, s[n] is A9, cut becomes n - 1 and stops at C3;
    // the character is dropped and one space restores the length to n.
    std::size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    s.resize(n, ' ');
    return s;
}

// Returns a reference into a static cache, so the text is generated outside the timed loops and
// once per slot. A slot is chosen by size class, not by exact size: a second size in the same
// class would get the text of the first.
const std::string& Text(Script script, std::int64_t n) {
    // The first dimension must cover the enumerators of Script, whose values index it; the second
    // covers the three size classes.
    static std::string cache[6][3];
    const int k = n <= 64 ? 0 : n <= 4096 ? 1 : 2;
    std::string& s = cache[static_cast<int>(script)][k];
    // An empty string marks a slot not yet filled, which works because the sizes in use are above
    // zero.
    if (s.empty()) s = MakeText(script, static_cast<std::size_t>(n));
    return s;
}

// Counts input bytes, not output bytes, as lower-casing can change the length. Text yields exactly
// range(0) bytes for the registered sizes.
void Finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_textkit(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        // The result is created and destroyed in each iteration, so its allocation is part of the
        // measured time.
        std::string out = StringUtils::u_tolower(text);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// The explicit-locale call under a locale with its own rules (Turkish: ICU's case mapping for
// the whole text unless it is pure ASCII without "I").
void BM_textkit_tr(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        std::string out = StringUtils::u_tolower(text, "tr");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// One kernel row forced, through the whole fast path.
void BM_textkit_kernel(benchmark::State& state, const internal::LowerKernel* kernel,
                       Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        std::string out = internal::LowerWith(*kernel, text, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// The plain three-step round trip: measure and convert to UTF-16, lower-case, measure and
// convert back, on a NUL-terminated text with the default locale.
void BM_utf16_round_trip(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        // ICU functions return at once when the status already holds a failure, hence the reset
        // before each call.
        UErrorCode err = U_ZERO_ERROR;
        int32_t n = 0;
        // With no buffer and capacity 0 this only measures: n receives the length in UTF-16 units
        // and the status reports an overflow, which must be cleared before the real conversion.
        u_strFromUTF8Lenient(nullptr, 0, &n, text.c_str(), -1, &err);
        // The extra unit leaves room for the terminator, which the later calls need because they
        // pass -1 as the length. "Über" is 5 bytes but 4 units, so each buffer gets 5.
        std::vector<UChar> src(static_cast<std::size_t>(n) + 1),
            low(static_cast<std::size_t>(n) + 1);
        err = U_ZERO_ERROR;
        u_strFromUTF8Lenient(src.data(), n + 1, nullptr, text.c_str(), -1, &err);
        err = U_ZERO_ERROR;
        u_strToLower(low.data(), n + 1, src.data(), -1, nullptr, &err);
        int32_t m = 0;
        err = U_ZERO_ERROR;
        u_strToUTF8(nullptr, 0, &m, low.data(), -1, &err);
        // One more byte than measured lets ICU write its terminator; the resize below drops it
        // again.
        std::string out(static_cast<std::size_t>(m) + 1, '\0');
        err = U_ZERO_ERROR;
        u_strToUTF8(out.data(), m + 1, nullptr, low.data(), -1, &err);
        out.resize(static_cast<std::size_t>(m));
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// ICU's UTF-8 case mapping with a case map opened once, into a buffer that stays allocated.
void BM_ucasemap(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(uloc_getDefault(), 0, &err);
    // Allows for growth by half plus a margin: 64 bytes of text get 112 bytes of output.
    std::string out(text.size() * 3 / 2 + 16, '\0');
    for (auto _ : state) {
        err = U_ZERO_ERROR;
        const int32_t m =
            ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), &err);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(out.data());
    }
    ucasemap_close(map);
    // The status is that of the last conversion. A too small buffer counts as a failure here, so
    // the row is reported as an error instead of a speed.
    if (U_FAILURE(err)) state.SkipWithError("ucasemap_utf8ToLower failed");
    Finish(state);
}

#ifdef TEXTKIT_HAVE_GLIB
void BM_glib(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        // GLib returns a newly allocated string that the caller must release with g_free, so
        // allocation and release are timed here too.
        gchar* out = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    Finish(state);
}
#endif

void Register() {
    const struct {
        const char* name;
        Script script;
    } scripts[] = {{"ascii", Script::kAscii}, {"accents", Script::kAccents},
                   {"latin", Script::kLatin}, {"cyrillic", Script::kCyrillic},
                   {"greek", Script::kGreek}, {"cjk", Script::kCjk}};
    // Each size falls into a different size class of Text; a new size needs a class of its own
    // there.
    const std::int64_t sizes[] = {64, 4 * kKiB, kMiB};
    for (std::int64_t n : sizes) {
        benchmark::RegisterBenchmark("BM_memcpy", BM_memcpy)->Arg(n);
    }
    for (const auto& s : scripts) {
        const std::string tag = std::string("/") + s.name;
        for (std::int64_t n : sizes) {
            benchmark::RegisterBenchmark(("BM_textkit" + tag).c_str(), BM_textkit, s.script)
                ->Arg(n);
            benchmark::RegisterBenchmark(("BM_utf16_round_trip" + tag).c_str(), BM_utf16_round_trip,
                                         s.script)
                ->Arg(n);
            benchmark::RegisterBenchmark(("BM_ucasemap" + tag).c_str(), BM_ucasemap, s.script)
                ->Arg(n);
#ifdef TEXTKIT_HAVE_GLIB
            benchmark::RegisterBenchmark(("BM_glib" + tag).c_str(), BM_glib, s.script)->Arg(n);
#endif
            benchmark::RegisterBenchmark(("BM_textkit_tr" + tag).c_str(), BM_textkit_tr, s.script)
                ->Arg(n);
#ifdef TEXTKIT_HAVE_SIMDUTF
            // Taking the address builds the text during registration. The pointer remains valid
            // because the cache is static.
            benchmark::RegisterBenchmark(("BM_simdutf_ValidateCopy" + tag).c_str(),
                                         BM_simdutf_ValidateCopy, &Text(s.script, n))
                ->Arg(n);
#endif
        }
    }
    // Rows whose CPU features are absent are skipped, since running them could hit an illegal
    // instruction. The row's address is kept until the benchmarks run, so the loop must bind by
    // reference.
    for (const auto& k : internal::kLowerKernels) {
        if (!internal::CpuSupports(k.required)) continue;
        for (const auto& s : scripts) {
            // Leaves four scripts, so a supported kernel adds 4 * 3 = 12 rows.
            if (s.script == Script::kAccents || s.script == Script::kLatin) continue;
            for (std::int64_t n : sizes) {
                benchmark::RegisterBenchmark(
                    (std::string("BM_textkit_kernel/") + s.name + "/" + k.name).c_str(),
                    BM_textkit_kernel, &k, s.script)
                    ->Arg(n);
            }
        }
    }
}

}  // namespace
}  // namespace textkit::bench

int main(int argc, char** argv) {
    textkit::bench::Register();
    // Initialize removes the flags it knows from argv, so the check for leftover arguments has to
    // follow it.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
