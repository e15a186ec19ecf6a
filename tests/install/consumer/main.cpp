// A program that uses textkit the way a consumer does: through the installed headers only. It
// touches every family, so a symbol the library forgot to export fails the link.
#include <textkit/codec/Base64.h>
#include <textkit/codec/Base64Stream.h>
#include <textkit/codec/BlockCodec.h>
#include <textkit/core/Exceptions.h>
#include <textkit/core/Types.h>
#include <textkit/core/Version.h>
#include <textkit/io/FileStream.h>
#include <textkit/strings/StringUtils.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The installed version header matches the installed package (the build passes the version
// that find_package or pkg-config found).
#ifndef TEXTKIT_EXPECTED_VERSION
#error "build this consumer with -DTEXTKIT_EXPECTED_VERSION=\"<the package's version>\""
#endif
static_assert(std::string_view(TEXTKIT_VERSION_STRING) == TEXTKIT_EXPECTED_VERSION);

int main() {
    std::vector<std::string> parts;
    StringUtils::split(&parts, " a , b ", DEFAULT_DELIMITER[0], true);
    if (parts.size() != 2 || parts[0] != "a" || parts[1] != "b") return 1;
    // ICU renames u_tolower to its versioned name in this program and in the library alike.
    if (StringUtils::u_tolower("ÀBÇ", "root") != "àbç") return 1;
    if (StringUtils::fromHexString("0x4142") != "AB") return 1;

    Base64 b64;
    std::string text;
    if (b64.Encode("Man", text, false) != 0 || text != "TWFu") return 1;
    std::string streamed;
    textkit::Base64StreamEncoder encoder(false);
    encoder.Update("Man", 3, &streamed);
    encoder.Finish(&streamed);
    if (streamed != text) return 1;
    if (textkit::EncodeToString(textkit::Encoding::Base32, "foo") != "MZXW6===") return 1;

    try {
        FileStream file;
        file.open("/nonexistent/textkit-consumer");
        return 1;
    } catch (const BadFileException& e) {  // the library's type, caught across the boundary
        if (e.getType() != "BaseException" || std::string(e.what()) != "Bad File ") return 1;
    } catch (...) {
        return 1;
    }
    std::printf("consumer ok (Base64 kernel: %s)\n", Base64::KernelName());
    return 0;
}
