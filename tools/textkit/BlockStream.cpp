#include "BlockStream.h"

#include <algorithm>

namespace textkit::tool {
namespace {

// Characters per group and the bytes a whole, unpadded group stands for.
std::size_t GroupChars(Encoding e) {
    switch (e) {
        case Encoding::Base16:
            return 2;
        case Encoding::Base32:
        case Encoding::Base32Hex:
            return 8;
        case Encoding::Base64:
        case Encoding::Base64Url:
            return 4;
    }
    return 4;
}

std::size_t GroupBytes(Encoding e) {
    switch (e) {
        case Encoding::Base16:
            return 1;
        case Encoding::Base32:
        case Encoding::Base32Hex:
            return 5;
        case Encoding::Base64:
        case Encoding::Base64Url:
            return 3;
    }
    return 3;
}

}  // namespace

// ---- Encoder --------------------------------------------------------------------------------

BlockStreamEncoder::BlockStreamEncoder(Encoding encoding, bool wrap)
    : encoding_(encoding), wrap_(wrap), groupBytes_(GroupBytes(encoding)) {}

void BlockStreamEncoder::Emit(const char* text, std::size_t size, std::string* out) {
    if (size == 0) return;
    wroteAny_ = true;
    if (!wrap_) {
        out->append(text, size);
        return;
    }
    // A line feed goes between two lines, never after the last: it is written only when the
    // next character arrives.
    while (size > 0) {
        if (column_ == kLineLength) {
            out->push_back('\n');
            column_ = 0;
        }
        const std::size_t take = std::min(size, kLineLength - column_);
        out->append(text, take);
        column_ += take;
        text += take;
        size -= take;
    }
}

void BlockStreamEncoder::EncodeGroups(const char* data, std::size_t size, std::string* out) {
    encoded_.resize(EncodedLength(encoding_, size, true));
    const std::size_t n = Encode(encoding_, data, size, encoded_.data(), true);
    Emit(encoded_.data(), n, out);
}

void BlockStreamEncoder::Update(const char* data, std::size_t size, std::string* out) {
    if (!carry_.empty()) {
        const std::size_t take = std::min(size, groupBytes_ - carry_.size());
        carry_.append(data, take);
        data += take;
        size -= take;
        if (carry_.size() < groupBytes_) return;
        EncodeGroups(carry_.data(), carry_.size(), out);
        carry_.clear();
    }
    const std::size_t whole = size - size % groupBytes_;
    EncodeGroups(data, whole, out);
    carry_.assign(data + whole, size - whole);
}

void BlockStreamEncoder::Finish(std::string* out) {
    EncodeGroups(carry_.data(), carry_.size(), out);
    carry_.clear();
    if (wroteAny_) out->push_back('\n');
}

// ---- Decoder --------------------------------------------------------------------------------

BlockStreamDecoder::BlockStreamDecoder(Encoding encoding, bool wrap)
    : encoding_(encoding),
      wrap_(wrap),
      groupChars_(GroupChars(encoding)),
      groupBytes_(GroupBytes(encoding)) {}

void BlockStreamDecoder::Unwrap(const char* data, std::size_t size) {
    if (!wrap_) {
        held_.append(data, size);
        return;
    }
    // Only the line feed right after each 76-character line is removed, as the encoder puts
    // it; once a line is longer, no later line feed is.
    while (size > 0) {
        if (column_ == kLineLength && *data == '\n') {
            column_ = 0;
            ++removed_;
            ++data;
            --size;
        } else if (column_ < kLineLength) {
            const std::size_t take = std::min<std::size_t>(size, kLineLength - column_);
            held_.append(data, take);
            column_ += take;
            data += take;
            size -= take;
        } else {
            held_.append(data, size);
            column_ += size;
            size = 0;
        }
    }
}

std::uint64_t BlockStreamDecoder::InputOffset(std::uint64_t textOffset) const {
    if (!wrap_) return textOffset;
    // The removed line feeds stood after the 76th, 152nd, ... character of the text.
    return textOffset + std::min<std::uint64_t>(removed_, textOffset / kLineLength);
}

bool BlockStreamDecoder::Reject(const DecodeResult& r, std::uint64_t textOffset) {
    error_ = r;
    error_.offset = static_cast<std::size_t>(InputOffset(textOffset + r.offset));
    return false;
}

bool BlockStreamDecoder::DecodeHeld(bool final, std::string* out) {
    // Before the end, the last group stays held back: only the whole text can tell whether
    // it may be padded.
    std::size_t size = held_.size();
    if (!final) {
        if (size <= groupChars_) return true;
        size = (size - 1) / groupChars_ * groupChars_;
    }
    if (size == 0) return true;
    decoded_.resize(DecodedLength(encoding_, held_.data(), size));
    const DecodeResult r = Decode(encoding_, held_.data(), size, decoded_.data());
    if (!r) {
        out->append(decoded_.data(), r.written);
        return Reject(r, heldOffset_);
    }
    if (!final && held_[size - 1] == '=') {
        // A padded group with more text after it. Decode that group with what follows to
        // learn the fault as the whole text shows it.
        const std::size_t groupStart = size - groupChars_;
        out->append(decoded_.data(), groupStart / groupChars_ * groupBytes_);
        const char* window = held_.data() + groupStart;
        const std::size_t windowSize = held_.size() - groupStart;
        decoded_.resize(DecodedLength(encoding_, window, windowSize));
        DecodeResult w = Decode(encoding_, window, windowSize, decoded_.data());
        if (w) {
            w.status = DecodeStatus::BadPadding;
            w.offset = groupChars_;
            w.written = 0;
        }
        out->append(decoded_.data(), w.written);
        return Reject(w, heldOffset_ + groupStart);
    }
    out->append(decoded_.data(), r.written);
    held_.erase(0, size);
    heldOffset_ += size;
    return true;
}

bool BlockStreamDecoder::Update(const char* data, std::size_t size, std::string* out) {
    if (size == 0) return true;
    if (pendingLineFeed_) {
        Unwrap("\n", 1);
        pendingLineFeed_ = false;
    }
    // A line feed that ends the input so far may be the one that ends the text.
    if (data[size - 1] == '\n') {
        pendingLineFeed_ = true;
        --size;
    }
    Unwrap(data, size);
    return DecodeHeld(false, out);
}

bool BlockStreamDecoder::Finish(std::string* out) {
    if (pendingLineFeed_ && wrap_ && column_ == kLineLength) ++removed_;
    pendingLineFeed_ = false;
    return DecodeHeld(true, out);
}

}  // namespace textkit::tool
