// Calls into every family, so each pulls its objects out of libtextkit.a into the plugin.
#include <textkit/codec/Base64.h>
#include <textkit/codec/Base64Stream.h>
#include <textkit/codec/BlockCodec.h>
#include <textkit/core/Exceptions.h>
#include <textkit/core/Types.h>
#include <textkit/io/FileStream.h>
#include <textkit/strings/StringUtils.h>

#include <string>
#include <vector>

// C linkage keeps the name unmangled and default visibility exports it, so a host can look up
// plug_run by name.
extern "C" __attribute__((visibility("default"))) int plug_run() {
    std::vector<std::string> parts;
    StringUtils::split(&parts, "a,b", DEFAULT_DELIMITER[0], false);
    std::string text;
    // The hex text 0x41 becomes "A", then "a", which encodes to "YQ=="; the streamed "a" below
    // must give the same.
    Base64().Encode(StringUtils::u_tolower(StringUtils::fromHexString("0x41"), "root"), text,
                    false);
    std::string streamed;
    textkit::Base64StreamEncoder encoder(false);
    encoder.Update("a", 1, &streamed);
    encoder.Finish(&streamed);
    std::string bytes;
    if (!textkit::DecodeToString(textkit::Encoding::Base32, "MZXW6===", &bytes)) return 1;
    try {
        FileStream file;
        file.open("/nonexistent/textkit-plugin");
    } catch (const BaseException& e) {
        // Success is returned only from here: the open has to throw before the earlier results are
        // judged.
        return parts.size() == 2 && text == "YQ==" && streamed == text && bytes == "foo" &&
                       e.getType() == "BaseException"
                   ? 0
                   : 1;
    }
    // Reached only when the open succeeds, which counts as failure.
    return 1;
}
