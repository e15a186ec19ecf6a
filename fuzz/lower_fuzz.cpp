// Fuzz target for Unicode lower-casing: never crashes; text that is not well-formed UTF-8 comes
// back unchanged; well-formed text gives exactly what ICU's own UTF-16 case mapping gives for
// the same locale (the whole text, NUL bytes included); through the public calls, with every
// kernel row this CPU supports (and its raw block kernel), through the whole-text ICU route
// cutting the text into pieces of a few bytes, and through LowerCaseStream in pieces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "support/LowerReference.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/strings/StringUtils.h"
#include "textkit/unicode/LowerCaseStream.h"
#include "textkit/unicode/internal/LowerIcu.h"
#include "textkit/unicode/internal/LowerRoute.h"
#include "textkit/unicode/internal/LowerTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textkit::fuzz::FuzzInput in(data, size);
    static const char* const kLocales[] = {"", "tr", "lt", "el", "nl", "en_US", "az"};
    const char* locale = kLocales[in.byte() % (sizeof kLocales / sizeof kLocales[0])];
    // Pieces of a few bytes for the whole-text ICU route, which cuts long texts into pieces.
    const std::size_t max_piece = 1 + in.byte() % 16;
    const std::size_t chunk = 1 + in.byte() % 32;  // for the stream
    const std::string text = in.rest();

    const std::string byDefault = StringUtils::u_tolower(text);
    const std::string byLocale = StringUtils::u_tolower(text, locale);

    std::string expectedByLocale = text, expectedByDefault = text;
    if (textkit::test::ReferenceWellFormedUtf8(text)) {
        const auto byLocaleRef = textkit::test::ReferenceLower(text, locale);
        const auto byDefaultRef = textkit::test::ReferenceLower(text, nullptr);
        FUZZ_CHECK(byLocaleRef.has_value() && byDefaultRef.has_value());
        expectedByLocale = *byLocaleRef;
        expectedByDefault = *byDefaultRef;
    }
    FUZZ_CHECK(byLocale == expectedByLocale);
    FUZZ_CHECK(byDefault == expectedByDefault);

    // The stream, in pieces of `chunk` bytes: the whole call's result, or for ill-formed text
    // a report and the same output as with the text in one piece.
    const auto stream = [&](std::size_t piece, std::string* out) {
        textkit::LowerCaseStream lower(locale);
        bool ok = true;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            ok &= lower.Update(std::string_view(text).substr(at, piece), out);
        }
        ok &= lower.Finish(out);
        FUZZ_CHECK(ok == lower.ok());
        return ok;
    };
    std::string streamed, whole;
    const bool streamed_ok = stream(chunk, &streamed);
    FUZZ_CHECK(streamed_ok == textkit::test::ReferenceWellFormedUtf8(text));
    if (streamed_ok) {
        FUZZ_CHECK(streamed == expectedByLocale);
    } else {
        stream(text.size() + 1, &whole);
        FUZZ_CHECK(streamed == whole);
    }

    using namespace textkit::internal;
    FUZZ_CHECK(LowerWithIcu(text, locale, max_piece) == expectedByLocale);
    // The raw block kernel under the locale's tables, on an exact-size copy: what it claims of
    // a well-formed text keeps its length, so it is the start of the whole text's form; of an
    // ill-formed text it claims no more than the well-formed text before the fault.
    const LocaleRules rules = LocaleLowerRules(locale);
    const std::unique_ptr<char[]> copy(new char[text.size()]), claimed(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    ForEachSupportedKernel(kLowerKernels, [&](const LowerKernel& kernel) {
        FUZZ_CHECK(LowerWith(kernel, text, locale) == expectedByLocale);
        FUZZ_CHECK(LowerWith(kernel, text, nullptr) == expectedByDefault);
        if (rules == LocaleRules::kOwn) return;
        const std::size_t done = kernel.lower_mixed(copy.get(), text.size(), claimed.get(),
                                                    RootLowerTable().kernel(rules));
        FUZZ_CHECK(done <= text.size());
        FUZZ_CHECK(textkit::test::ReferenceWellFormedUtf8(std::string_view(text).substr(0, done)));
        if (textkit::test::ReferenceWellFormedUtf8(text)) {
            FUZZ_CHECK(std::string_view(claimed.get(), done) ==
                       std::string_view(expectedByLocale).substr(0, done));
        }
        // The raw kept-block kernel: what it claims is well-formed and kept as it is.
        const std::size_t kept = kernel.lower_kept(copy.get(), text.size(), claimed.get(),
                                                   RootLowerTable().kernel(rules));
        FUZZ_CHECK(kept <= text.size());
        FUZZ_CHECK(textkit::test::ReferenceWellFormedUtf8(std::string_view(text).substr(0, kept)));
        FUZZ_CHECK(std::string_view(claimed.get(), kept) == std::string_view(text).substr(0, kept));
        if (textkit::test::ReferenceWellFormedUtf8(text)) {
            FUZZ_CHECK(std::string_view(text).substr(0, kept) ==
                       std::string_view(expectedByLocale).substr(0, kept));
        }
    });
    return 0;
}
