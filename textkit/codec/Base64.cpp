#include "textkit/codec/Base64.h"

#include <cstring>

#include "textkit/codec/internal/Base64Text.h"
#include "textkit/radix/internal/RadixAlphabets.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace {

// rstr[c]: the value of character c in the alphabet, 0 for every other code below 128.
constexpr unsigned char RstrAt(unsigned c) {
    for (unsigned v = 0; v < 64; ++v) {
        if (static_cast<unsigned char>(textkit::internal::kBase64Chars[v]) == c) {
            return static_cast<unsigned char>(v);
        }
    }
    return 0;
}

}  // namespace

const char Base64Base::linebreak = '\n';
const char* const Base64::bstr = textkit::internal::kBase64Chars;

#define TEXTKIT_RSTR4(c) RstrAt(c), RstrAt(c + 1), RstrAt(c + 2), RstrAt(c + 3)
#define TEXTKIT_RSTR16(c) \
    TEXTKIT_RSTR4(c), TEXTKIT_RSTR4(c + 4), TEXTKIT_RSTR4(c + 8), TEXTKIT_RSTR4(c + 12)
constinit const unsigned char Base64::rstr[128] = {
    TEXTKIT_RSTR16(0),  TEXTKIT_RSTR16(16), TEXTKIT_RSTR16(32), TEXTKIT_RSTR16(48),
    TEXTKIT_RSTR16(64), TEXTKIT_RSTR16(80), TEXTKIT_RSTR16(96), TEXTKIT_RSTR16(112),
};
#undef TEXTKIT_RSTR16
#undef TEXTKIT_RSTR4

Base64Base::~Base64Base() = default;

void Base64Base::Format(const std::string& in, std::string& out, unsigned long lineLength) {
    if (&in == &out) {
        std::string result;
        Format(in, result, lineLength);
        out.swap(result);
        return;
    }
    out.clear();
    const std::size_t n = in.size();
    if (n == 0) return;
    if (lineLength == 0) {  // the column starts at the line length: one line feed, then all
        out.reserve(n + 1);
        out += '\n';
        out += in;
        return;
    }
    const std::size_t breaks = (n - 1) / lineLength;
    // The size argument of the callback is not used: libstdc++ 12 may pass the grown capacity.
    out.resize_and_overwrite(n + breaks, [&](char* buf, std::size_t) {
        const char* src = in.data();
        for (std::size_t b = 0; b < breaks; ++b) {
            std::memcpy(buf, src, lineLength);
            buf[lineLength] = linebreak;
            buf += lineLength + 1;
            src += lineLength;
        }
        std::memcpy(buf, src, n - breaks * lineLength);
        return n + breaks;
    });
}

void Base64Base::Extract(const std::string& in, std::string& out, unsigned long lineLength) {
    if (&in == &out) {
        std::string result;
        Extract(in, result, lineLength);
        out.swap(result);
        return;
    }
    out.clear();
    const std::size_t n = in.size();
    out.resize_and_overwrite(n, [&](char* buf, std::size_t) {
        // Lines of exactly lineLength characters, each ended by a line feed that is dropped;
        // from the first line that does not end so, the rest is copied as it stands.
        std::size_t p = 0, w = 0;
        while (lineLength < n - p && in[p + lineLength] == linebreak) {
            std::memcpy(buf + w, in.data() + p, lineLength);
            w += lineLength;
            p += lineLength + 1;
        }
        std::memcpy(buf + w, in.data() + p, n - p);
        return w + (n - p);
    });
}

int Base64::Encode(const std::string& in, std::string& out, bool lineBreaks) {
    if (&in == &out) {
        std::string result;
        const int status = Encode(in, result, lineBreaks);
        out.swap(result);
        return status;
    }
    return textkit::internal::Base64EncodeWith(textkit::internal::ActiveRadixKernel(), in, out,
                                               lineBreaks);
}

int Base64::Decode(const std::string& in, std::string& out, bool lineBreaks) {
    if (&in == &out) {
        std::string result;
        const int status = Decode(in, result, lineBreaks);
        out.swap(result);
        return status;
    }
    return textkit::internal::Base64DecodeWith(textkit::internal::ActiveRadixKernel(), in, out,
                                               lineBreaks);
}

const char* Base64::KernelName() { return textkit::internal::ActiveRadixKernel().name; }
