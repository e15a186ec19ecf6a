#include "textkit/codec/Base64.h"

#include <cstring>

#include "textkit/radix/internal/Base64Kernels.h"
#include "textkit/codec/internal/Base64Text.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

const char Base64Base::linebreak = '\n';
const char* const Base64::bstr = kAlphabet;

// The value of each alphabet character by its code; 0 elsewhere.
// clang-format off
const unsigned char Base64::rstr[128] = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0-15
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 16-31
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 62,  0,  0,  0, 63,  // 32-47
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61,  0,  0,  0,  0,  0,  0,  // 48-63
     0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14,  // 64-79
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  0,  0,  0,  0,  0,  // 80-95
     0, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  // 96-111
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,  0,  0,  0,  0,  0,  // 112-127
};
// clang-format on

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
    return textkit::internal::Base64EncodeWith(textkit::internal::ActiveBase64Kernel(), in, out,
                                               lineBreaks);
}

int Base64::Decode(const std::string& in, std::string& out, bool lineBreaks) {
    if (&in == &out) {
        std::string result;
        const int status = Decode(in, result, lineBreaks);
        out.swap(result);
        return status;
    }
    return textkit::internal::Base64DecodeWith(textkit::internal::ActiveBase64Kernel(), in, out,
                                               lineBreaks);
}

const char* Base64::KernelName() { return textkit::internal::ActiveBase64Kernel().name; }
