// Plain line wrapping, written from the rules alone, shared by the Base64 fuzz targets as
// their oracle for Format and Extract.
#ifndef TEXTKIT_FUZZ_LINEWRAPREFERENCE_H
#define TEXTKIT_FUZZ_LINEWRAPREFERENCE_H

#include <string>

namespace textkit::fuzz {

// `in` with a line feed after every `lineLength` characters and none at the end.
inline std::string RefFormat(const std::string& in, unsigned long lineLength) {
    std::string out;
    unsigned long column = 0;
    for (char c : in) {
        if (column == lineLength) {
            out += '\n';
            column = 0;
        }
        out += c;
        ++column;
    }
    return out;
}

// Drops exactly the line feeds that RefFormat with the same line length puts in.
inline std::string RefExtract(const std::string& in, unsigned long lineLength) {
    std::string out;
    unsigned long column = 0;
    for (char c : in) {
        if (column == lineLength && c == '\n') {
            column = 0;
        } else {
            out += c;
            ++column;
        }
    }
    return out;
}

}  // namespace textkit::fuzz

#endif  // TEXTKIT_FUZZ_LINEWRAPREFERENCE_H
