/*
 * Carries Base64 encoding and decoding across calls, so that a text cut anywhere gives the same
 * result as one pass over the whole. Each Update appends to the output what the complete groups
 * give and keeps the remainder, with the position on the current line, in the object for the next
 * call. Finish ends the stream and resets that state; for the encoder it also writes the padded
 * last group, so skipping it loses up to two bytes.
 */
#include "textkit/codec/Base64Stream.h"

#include <cstring>
#include <functional>

#include "textkit/codec/internal/Base64Text.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit {
namespace {

// True when [data, data + size) lies in the buffer of *s, which growing *s may free.
bool PointsInto(const char* data, std::size_t size, const std::string& s) {
    // std::less orders pointers into unrelated buffers, for which the built-in < promises no
    // consistent result.
    const std::less<const char*> before;
    return size > 0 && !before(data, s.data()) && before(data, s.data() + s.capacity() + 1);
}

}  // namespace

Base64StreamEncoder::Base64StreamEncoder(bool lineBreaks) : lineBreaks_(lineBreaks) {}

void Base64StreamEncoder::Update(const char* data, std::size_t size, std::string* out) {
    if (size == 0) return;
    if (PointsInto(data, size, *out)) {
        // Growing *out could free the bytes still to be read, so the call starts over on a private
        // copy.
        const std::string copy(data, size);
        Update(copy.data(), copy.size(), out);
        return;
    }
    const internal::RadixKernel& kernel = internal::ActiveRadixKernel();
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    const std::size_t groups = (heldCount_ + size) / 3;
    // Characters plus one line feed per started line, and one more for the line in progress.
    const std::size_t bound =
        groups * 4 + (lineBreaks_ ? groups * 4 / internal::kBase64LineChars + 2 : 0);
    const std::size_t old = out->size();
    out->resize_and_overwrite(old + bound, [&](char* buf, std::size_t) {
        char* o = buf + old;
        std::size_t p = 0;
        if (heldCount_ > 0) {  // complete the held group
            // One held byte plus one new byte is still no group: both are kept and the length
            // stays at old.
            if (heldCount_ + size < 3) {
                std::memcpy(held_ + heldCount_, in, size);
                heldCount_ += static_cast<unsigned>(size);
                return old;
            }
            // With one byte held, held_[1] may be stale, but the copy below then takes p = 2 bytes
            // and overwrites it.
            unsigned char group[3] = {held_[0], held_[1], 0};
            p = 3 - heldCount_;
            std::memcpy(group + heldCount_, in, p);
            o += internal::Base64EncodeGroups(kernel, group, 3, o, lineBreaks_, column_);
            heldCount_ = 0;
        }
        // With 2 bytes held and size 8, p is 1, whole is 6 and one byte is left to hold. The
        // remainder is below 3, so it fits held_.
        const std::size_t whole = (size - p) / 3 * 3;
        o += internal::Base64EncodeGroups(kernel, in + p, whole, o, lineBreaks_, column_);
        p += whole;
        heldCount_ = static_cast<unsigned>(size - p);
        std::memcpy(held_, in + p, heldCount_);
        return static_cast<std::size_t>(o - buf);
    });
}

void Base64StreamEncoder::Finish(std::string* out) {
    if (heldCount_ > 0) {
        // Four characters, plus the line feed still due when the previous line is full.
        char text[5];
        const std::size_t n =
            internal::Base64EncodeLast(held_, heldCount_, text, lineBreaks_, column_);
        out->append(text, n);
    }
    heldCount_ = 0;
    // A column left over from this stream would misplace the line breaks of the next.
    column_ = 0;
}

Base64StreamDecoder::Base64StreamDecoder(bool lineBreaks) : lineBreaks_(lineBreaks) {}

void Base64StreamDecoder::Update(const char* data, std::size_t size, std::string* out) {
    if (size == 0) return;
    if (PointsInto(data, size, *out)) {
        const std::string copy(data, size);
        Update(copy.data(), copy.size(), out);
        return;
    }
    internal::Base64DecodeState state;
    state.lineBreaks = lineBreaks_;
    state.extracting = extracting_;
    state.column = column_;
    std::memcpy(state.group, group_, sizeof group_);
    state.pending = pending_;
    const std::size_t old = out->size();
    // The bound is computed from the state before the callback changes it, so characters already
    // pending count too.
    out->resize_and_overwrite(old + internal::Base64MaxDecoded(state, size), [&](char* buf,
                                                                                 std::size_t) {
        return old + internal::Base64DecodePiece(internal::ActiveRadixKernel(), state, data, size,
                                                 reinterpret_cast<unsigned char*>(buf + old));
    });
    // Saved for the next piece: "TW" leaves pending_ at 2, and a following "Fu" completes the
    // group and appends "Man".
    extracting_ = state.extracting;
    column_ = state.column;
    std::memcpy(group_, state.group, sizeof group_);
    pending_ = state.pending;
}

void Base64StreamDecoder::Finish(std::string* /*out*/) {
    // An overlong line may have ended line feed removal for this text; the next one starts with it
    // on again.
    extracting_ = true;
    column_ = 0;
    pending_ = 0;
}

}  // namespace textkit
