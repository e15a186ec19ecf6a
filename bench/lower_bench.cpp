// Lower-casing throughput: textkit against ICU's routes and GLib, on text in several scripts,
// on the real documents of bench/corpus/ (one row per language) and on adversarial shapes.
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef TEXTKIT_HAVE_ZLIB
#include <zlib.h>
#endif

#include "BenchCommon.h"
#include "Utf8Floor.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"
#include "textkit/unicode/internal/LowerIcu.h"
#if defined(TEXTKIT_HAVE_ABSL)
#include <absl/strings/ascii.h>
#endif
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

// The same text through LowerCaseStream in 64 KiB pieces (the tool's block size), its output
// taken out after each piece as a writer would: against one u_tolower call.
void BM_textkit_stream(benchmark::State& state, Script script, const char* locale) {
    const std::string& text = Text(script, state.range(0));
    constexpr std::size_t kPiece = 64 * 1024;
    LowerCaseStream stream(locale);
    std::string out;
    for (auto _ : state) {
        std::size_t written = 0;
        for (std::size_t at = 0; at < text.size(); at += kPiece) {
            stream.Update(std::string_view(text).substr(at, kPiece), &out);
            written += out.size();
            benchmark::DoNotOptimize(out.data());
            out.clear();
        }
        stream.Finish(&out);
        written += out.size();
        out.clear();
        benchmark::DoNotOptimize(written);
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

// ICU's UTF-8 case mapping of `text` under `locale` with a case map opened once, into a buffer
// sized once that stays allocated: the fastest way to call ICU on UTF-8.
void UcasemapLoop(benchmark::State& state, const std::string& text, const char* locale) {
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(locale, 0, &err);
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
    if (U_FAILURE(err)) state.SkipWithError("ucasemap_utf8ToLower failed");
    Finish(state);
}

void BM_ucasemap(benchmark::State& state, Script script) {
    UcasemapLoop(state, Text(script, state.range(0)), uloc_getDefault());
}

#ifdef TEXTKIT_HAVE_GLIB
void BM_glib(benchmark::State& state, Script script) {
    const std::string& text = Text(script, state.range(0));
    for (auto _ : state) {
        gchar* out = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    Finish(state);
}
#endif

// ---- Texts held in memory: the corpus and the shapes ---------------------------------------

// ICU's lower-case form of `text` under `locale`, for the rows to check their result against.
std::string IcuLower(const std::string& text, const char* locale) {
    UErrorCode err = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(locale, 0, &err);
    std::string out(text.size() * 3 + 16, '\0');
    const int32_t m = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()),
                                           text.data(), static_cast<int32_t>(text.size()), &err);
    ucasemap_close(map);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(m) : 0);
    return out;
}

// u_tolower of a held text; `locale` null is the default-locale overload. A result that is not
// ICU's makes the row an error.
void BM_textkit_text(benchmark::State& state, const std::string* text, const char* locale) {
    const std::string first =
        locale ? StringUtils::u_tolower(*text, locale) : StringUtils::u_tolower(*text);
    if (first != IcuLower(*text, locale ? locale : uloc_getDefault())) {
        state.SkipWithError("the result differs from ICU's");
        return;
    }
    for (auto _ : state) {
        std::string out =
            locale ? StringUtils::u_tolower(*text, locale) : StringUtils::u_tolower(*text);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// The same under ICU; root locale unless `locale` names one.
void BM_ucasemap_text(benchmark::State& state, const std::string* text, const char* locale) {
    UcasemapLoop(state, *text, locale ? locale : "");
}

constexpr std::size_t kCorpusSize = 256 * 1024;

// `text` repeated (a line end between copies) and cut at a code point boundary to `n` bytes,
// the rest filled with line ends.
std::string RepeatTo(const std::string& text, std::size_t n) {
    std::string s;
    s.reserve(n + text.size() + 1);
    while (s.size() < n) {
        s += text;
        if (s.back() != '\n') s += '\n';
    }
    std::size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    s.resize(n, '\n');
    return s;
}

// One language of the corpus: its tag ("pt-BR") and its text at kCorpusSize bytes.
struct CorpusText {
    std::string tag;
    std::string text;
};

// Where the corpus is: $TEXTKIT_BENCH_CORPUS, else the source tree's bench/corpus/.
std::string CorpusDir() {
    if (const char* dir = std::getenv("TEXTKIT_BENCH_CORPUS")) return dir;
#ifdef TEXTKIT_BENCH_CORPUS_DIR
    return TEXTKIT_BENCH_CORPUS_DIR;
#else
    return "";
#endif
}

// Every <tag>.txt.gz of the corpus, decompressed once at start-up, sorted by tag. Empty (and a
// note on stderr) without zlib or without the folder.
const std::vector<CorpusText>& Corpus() {
    static const std::vector<CorpusText> corpus = [] {
        std::vector<CorpusText> out;
        const std::string dir = CorpusDir();
        std::error_code ec;
        if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
            std::fprintf(stderr,
                         "lower_bench: no corpus folder (TEXTKIT_BENCH_CORPUS); its rows "
                         "are skipped\n");
            return out;
        }
#ifdef TEXTKIT_HAVE_ZLIB
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".txt.gz") == 0)
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            gzFile f = gzopen(path.c_str(), "rb");
            if (f == nullptr) continue;
            std::string text;
            char buf[1 << 16];
            int got;
            while ((got = gzread(f, buf, sizeof buf)) > 0) text.append(buf, got);
            const bool ok = got == 0;
            gzclose(f);
            if (!ok || text.empty()) {
                std::fprintf(stderr, "lower_bench: cannot read %s\n", path.c_str());
                continue;
            }
            std::string tag = path.filename().string();
            tag.resize(tag.size() - 7);
            out.push_back({std::move(tag), RepeatTo(text, kCorpusSize)});
        }
#else
        std::fprintf(stderr, "lower_bench: built without zlib; the corpus rows are skipped\n");
#endif
        return out;
    }();
    return corpus;
}

// A benchmark name's component for a tag: "pt-BR" -> "pt_BR".
std::string RowTag(std::string tag) {
    std::replace(tag.begin(), tag.end(), '-', '_');
    return tag;
}

void AppendUtf8(std::string& s, UChar32 c) {
    char buf[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);
    s.append(buf, static_cast<std::size_t>(n));
}

// The script texts above, 4 KiB of each in turn, to `n` bytes: the text the case shapes recase.
std::u16string MixedText16(std::size_t n) {
    const Script order[] = {Script::kAscii, Script::kLatin, Script::kCyrillic,
                            Script::kGreek, Script::kCjk,   Script::kAccents};
    std::string mix;
    for (std::size_t i = 0; mix.size() < n; ++i)
        mix += MakeText(order[i % 6], 4 * 1024 + 64 * (i % 7));
    std::u16string s(mix.size(), u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8(s.data(), static_cast<int32_t>(s.size()), &len, mix.data(),
                  static_cast<int32_t>(mix.size()), &err);
    s.resize(static_cast<std::size_t>(len));
    return s;
}

std::string ToUtf8Cut(const std::u16string& s, std::size_t n) {
    std::string out(s.size() * 3, '\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &len, s.data(),
                static_cast<int32_t>(s.size()), &err);
    out.resize(static_cast<std::size_t>(len));
    return RepeatTo(out, n);
}

// Input shapes that no fast path was written for, each of kCorpusSize bytes except "assigned".
std::vector<std::pair<std::string, std::string>> MakeShapes() {
    std::vector<std::pair<std::string, std::string>> shapes;
    const std::u16string mixed = MixedText16(kCorpusSize + kCorpusSize / 4);
    // All capitals, and every word capitalised (ICU's title casing with its word breaks).
    {
        std::u16string up(mixed.size() * 3 + 16, u'\0');
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = u_strToUpper(up.data(), static_cast<int32_t>(up.size()), mixed.data(),
                                       static_cast<int32_t>(mixed.size()), "", &err);
        up.resize(static_cast<std::size_t>(n));
        shapes.emplace_back("caps", ToUtf8Cut(up, kCorpusSize));
        std::u16string title(mixed.size() * 3 + 16, u'\0');
        err = U_ZERO_ERROR;
        const int32_t m =
            u_strToTitle(title.data(), static_cast<int32_t>(title.size()), mixed.data(),
                         static_cast<int32_t>(mixed.size()), nullptr, "", &err);
        title.resize(static_cast<std::size_t>(m));
        shapes.emplace_back("title", ToUtf8Cut(title, kCorpusSize));
    }
    // One code point of each width in turn (1, 2, 3, 4 bytes), cased and caseless, at random
    // from ranges of each width.
    {
        const std::pair<UChar32, UChar32> ranges[4][3] = {
            {{'A', 'Z'}, {'a', 'z'}, {'!', '@'}},
            {{0x00C0, 0x024F}, {0x0391, 0x03C9}, {0x0400, 0x04FF}},
            {{0x1E00, 0x1EFF}, {0x4E00, 0x9FFF}, {0xFF01, 0xFF5E}},
            {{0x10400, 0x1044F}, {0x1F300, 0x1F64F}, {0x20000, 0x2A6DF}}};
        std::mt19937 rng(77);
        std::string s;
        while (s.size() < kCorpusSize) {
            for (const auto& width : ranges) {
                const auto& r = width[rng() % 3];
                AppendUtf8(s, r.first + static_cast<UChar32>(rng() % (r.second - r.first + 1)));
            }
        }
        shapes.emplace_back("widths", RepeatTo(s, kCorpusSize));
    }
    // Every assigned character in order (general category other than unassigned, surrogate
    // and private use): about 600 KB, timed whole.
    {
        std::string s;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            const int8_t t = u_charType(c);
            if (t == U_UNASSIGNED || t == U_SURROGATE || t == U_PRIVATE_USE_CHAR) continue;
            AppendUtf8(s, c);
        }
        shapes.emplace_back("assigned", std::move(s));
    }
    // Random well-formed UTF-8: a width at random, then a scalar value of that width at random.
    {
        std::mt19937 rng(78);
        const UChar32 lo[4] = {0, 0x80, 0x800, 0x10000}, hi[4] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
        std::string s;
        while (s.size() < kCorpusSize) {
            const int w = static_cast<int>(rng() % 4);
            UChar32 c = lo[w] + static_cast<UChar32>(rng() % (hi[w] - lo[w] + 1));
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            AppendUtf8(s, c);
        }
        shapes.emplace_back("random", RepeatTo(s, kCorpusSize));
    }
    return shapes;
}

const std::vector<std::pair<std::string, std::string>>& Shapes() {
    static const auto shapes = MakeShapes();
    return shapes;
}

// Rows for one held text: textkit (the default-locale call), ICU under the root locale and
// simdutf's validate+copy, named <prefix>/<tag> (BM_textkit<prefix>, BM_ucasemap<prefix>, ...).
void RegisterHeld(const std::string& prefix, const std::string& tag, const std::string* text) {
    const auto size = static_cast<std::int64_t>(text->size());
    const std::string suffix = prefix + "/" + tag;
    benchmark::RegisterBenchmark(("BM_textkit" + suffix).c_str(), BM_textkit_text, text,
                                 static_cast<const char*>(nullptr))
        ->Arg(size);
    benchmark::RegisterBenchmark(("BM_ucasemap" + suffix).c_str(), BM_ucasemap_text, text,
                                 static_cast<const char*>(nullptr))
        ->Arg(size);
#ifdef TEXTKIT_HAVE_SIMDUTF
    benchmark::RegisterBenchmark(("BM_simdutf_ValidateCopy" + suffix).c_str(),
                                 BM_simdutf_ValidateCopy, text)
        ->Arg(size);
#endif
}

// The corpus: a row per language, and the languages whose locale has rules of its own also
// under that locale, against ICU under the same locale.
void RegisterCorpus() {
    static const char* const kOwnRules[] = {"tr", "az", "lt"};
    for (const auto& lang : Corpus()) {
        RegisterHeld("_corpus", RowTag(lang.tag), &lang.text);
        for (const char* locale : kOwnRules) {
            if (lang.tag != locale) continue;
            const auto size = static_cast<std::int64_t>(lang.text.size());
            benchmark::RegisterBenchmark(("BM_textkit_corpus_locale/" + lang.tag).c_str(),
                                         BM_textkit_text, &lang.text, locale)
                ->Arg(size);
            benchmark::RegisterBenchmark(("BM_ucasemap_corpus_locale/" + lang.tag).c_str(),
                                         BM_ucasemap_text, &lang.text, locale)
                ->Arg(size);
        }
    }
}

void RegisterShapes() {
    benchmark::RegisterBenchmark("BM_memcpy", BM_memcpy)->Arg(kCorpusSize);
    for (const auto& shape : Shapes()) {
        RegisterHeld("_shape", shape.first, &shape.second);
        if (shape.second.size() != kCorpusSize)
            benchmark::RegisterBenchmark("BM_memcpy", BM_memcpy)
                ->Arg(static_cast<std::int64_t>(shape.second.size()));
    }
}

// ---- Short texts ----------------------------------------------------------------------------

// Short ASCII texts, the commonest call (words, keys, identifiers): the fixed cost of a call.
// `n` bytes of mixed-case words; a fresh copy is not made per call, as a caller passes its own.
const std::string& ShortText(std::int64_t n) {
    static std::string cache[65];
    std::string& s = cache[n];
    if (s.empty()) {
        const std::string words = "Content-Type UserID of the Request HTTP JSON London Value ";
        while (s.size() < static_cast<std::size_t>(n)) s += words;
        s.resize(static_cast<std::size_t>(n));
    }
    return s;
}

void BM_textkit_short(benchmark::State& state) {
    const std::string& text = ShortText(state.range(0));
    for (auto _ : state) {
        std::string out = StringUtils::u_tolower(text);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

// The same with the root locale named, to show what following ICU's default locale costs.
void BM_textkit_short_root(benchmark::State& state) {
    const std::string& text = ShortText(state.range(0));
    for (auto _ : state) {
        std::string out = StringUtils::u_tolower(text, "root");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}

#if defined(TEXTKIT_HAVE_ABSL)
void BM_absl_AsciiStrToLower_short(benchmark::State& state) {
    const std::string& text = ShortText(state.range(0));
    for (auto _ : state) {
        std::string out = absl::AsciiStrToLower(text);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state);
}
#endif

// Every length from 1 to 64 bytes for textkit's call; the root-locale call and Abseil's at the
// lengths the issue names and at 64.
void RegisterShort() {
    for (std::int64_t n = 1; n <= 64; ++n) {
        benchmark::RegisterBenchmark("BM_textkit_short", BM_textkit_short)->Arg(n);
    }
    for (std::int64_t n : {4, 15, 24, 32, 64}) {
        benchmark::RegisterBenchmark("BM_textkit_short_root", BM_textkit_short_root)->Arg(n);
#if defined(TEXTKIT_HAVE_ABSL)
        benchmark::RegisterBenchmark("BM_absl_AsciiStrToLower_short", BM_absl_AsciiStrToLower_short)
            ->Arg(n);
#endif
    }
}

void Register() {
    const struct {
        const char* name;
        Script script;
    } scripts[] = {{"ascii", Script::kAscii}, {"accents", Script::kAccents},
                   {"latin", Script::kLatin}, {"cyrillic", Script::kCyrillic},
                   {"greek", Script::kGreek}, {"cjk", Script::kCjk}};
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
            if (n == kMiB) {
                benchmark::RegisterBenchmark(("BM_textkit_stream" + tag).c_str(), BM_textkit_stream,
                                             s.script, "")
                    ->Arg(n);
                benchmark::RegisterBenchmark(("BM_textkit_stream_tr" + tag).c_str(),
                                             BM_textkit_stream, s.script, "tr")
                    ->Arg(n);
            }
#ifdef TEXTKIT_HAVE_SIMDUTF
            benchmark::RegisterBenchmark(("BM_simdutf_ValidateCopy" + tag).c_str(),
                                         BM_simdutf_ValidateCopy, &Text(s.script, n))
                ->Arg(n);
#endif
        }
    }
    for (const auto& k : internal::kLowerKernels) {
        if (!internal::CpuSupports(k.required)) continue;
        for (const auto& s : scripts) {
            if (s.script == Script::kAccents || s.script == Script::kLatin) continue;
            for (std::int64_t n : sizes) {
                benchmark::RegisterBenchmark(
                    (std::string("BM_textkit_kernel/") + s.name + "/" + k.name).c_str(),
                    BM_textkit_kernel, &k, s.script)
                    ->Arg(n);
            }
        }
    }
    RegisterShort();
    RegisterShapes();
    RegisterCorpus();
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
