// config_reader: what a host program typically does with textkit.
//
// It reads a settings file of "key: value" lines (sample.conf beside this file), decodes the
// fields stored as Base64 and as "0x" hexadecimal text, lower-cases a field for comparisons,
// and then looks for an optional local overrides file, reporting that it is missing.
//
//   config_reader [FILE]     (FILE defaults to sample.conf)

#include <iostream>
#include <map>
#include <string>

#include <textkit/codec/Base64.h>
#include <textkit/core/Exceptions.h>
#include <textkit/io/FileStream.h>
#include <textkit/strings/StringUtils.h>

using Settings = std::map<std::string, std::string>;

// Reads `path` whole and adds its "key: value" lines to `settings` (a later key wins).
// A file that cannot be read surfaces as BadFileException from FileStream::open.
void ReadSettings(const std::string& path, Settings& settings) {
    FileStream file;
    file.open(path);  // reads the whole file, or throws BadFileException
    // One pair a line, key and value separated by ':'; both are trimmed, and lines without
    // exactly one ':' (comments, blank lines) are skipped. A ':' rather than '=' keeps the
    // '=' padding of Base64 values intact.
    Settings fromFile;
    StringUtils::splitToKeyValueMap(file.getContent(), '\n', ':', fromFile);
    file.close();
    for (auto& [key, value] : fromFile) settings[key] = value;
}

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "sample.conf";

    Settings settings;
    try {
        ReadSettings(path, settings);
    } catch (const BadFileException& e) {
        // what() is "Bad File "; the path is ours to add.
        std::cerr << "config_reader: cannot read " << path << " (" << e.what() << ")\n";
        return 1;
    }

    std::cout << "Settings read from " << path << ":\n";
    for (const auto& [key, value] : settings) std::cout << "  " << key << " = " << value << "\n";

    // A Base64 field becomes bytes. The decoder is tolerant: malformed text never throws, it
    // decodes what it can (Decode returns 1 only for an empty input).
    Base64 codec;
    std::string greeting;
    codec.Decode(settings["greeting"], greeting, false);
    std::cout << "greeting (Base64-decoded): " << greeting << "\n";

    // A "0x" field becomes bytes; text that is not hexadecimal comes back unchanged, so check
    // first when the difference matters.
    const std::string& hexKey = settings["api_key"];
    if (StringUtils::isHexString(hexKey, nullptr)) {
        std::cout << "api_key (hex-decoded): " << StringUtils::fromHexString(hexKey) << "\n";
    } else {
        std::cout << "api_key is not hexadecimal text\n";
    }

    // Lower-case a field before comparing it, by the root locale's rules so that the result
    // does not depend on the process's default locale.
    const std::string region = StringUtils::u_tolower(settings["region"], "root");
    std::cout << "region (lower-cased): " << region
              << (StringUtils::beginsWith(region, "eu-") ? "  [in Europe]" : "") << "\n";

    // Optional overrides next to the main file. A missing file is reported, not fatal.
    const std::string overrides = path + ".local";
    try {
        ReadSettings(overrides, settings);
        std::cout << "overrides applied from " << overrides << "\n";
    } catch (const BadFileException& e) {
        std::cout << "no overrides: " << overrides << " could not be read (BadFileException: \""
                  << e.what() << "\")\n";
    }
    return 0;
}
