#include "BlockStream.h"

#include <algorithm>
#include <cstring>

#include "Bytes16.h"

namespace textkit::tool {

std::size_t GroupChars(Encoding e) { return DescribeEncoding(e)->groupChars; }

std::size_t GroupBytes(Encoding e) { return DescribeEncoding(e)->groupBytes; }

bool InAlphabet(Encoding e, unsigned char c) {
    const EncodingInfo& info = *DescribeEncoding(e);
    if (c == 0) return false;
    if (std::strchr(info.alphabet, c) != nullptr) return true;
    if (!info.caseless) return false;
    const unsigned char other = c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c;
    return other != c && std::strchr(info.alphabet, other) != nullptr;
}

namespace {

// Grows *s by n bytes that the caller fills at once, without first setting them to zero;
// returns where they start.
char* Grow(std::string* s, std::size_t n) {
    const std::size_t old = s->size();
    // The size is given back as wanted, not as offered: libstdc++ 12 offers the capacity.
    s->resize_and_overwrite(old + n, [want = old + n](char*, std::size_t) { return want; });
    return s->data() + old;
}

// Decodes text[0, size) and appends the bytes to *out (on failure, the bytes of the whole
// groups before the fault).
DecodeResult DecodeAppend(Encoding encoding, const char* text, std::size_t size, Padding padding,
                          std::string* out) {
    const std::size_t old = out->size();
    char* const to = Grow(out, DecodedLength(encoding, text, size));
    const DecodeResult r = Decode(encoding, text, size, to, padding);
    out->resize(old + r.written);
    return r;
}

}  // namespace

// ---- Encoder --------------------------------------------------------------------------------

BlockStreamEncoder::BlockStreamEncoder(Encoding encoding, std::size_t width)
    : encoding_(encoding),
      width_(width),
      // Where only whole groups may be encoded, the input goes in units of kWholeGroupUnit
      // bytes, so that a length that is not a multiple leaves all of its last unit unwritten.
      groupBytes_(DescribeEncoding(encoding)->wholeGroups ? kWholeGroupUnit
                                                          : GroupBytes(encoding)) {}

void BlockStreamEncoder::Emit(const char* text, std::size_t size, std::string* out) {
    if (size == 0) return;
    wroteAny_ = true;
    if (width_ == 0) {
        out->append(text, size);
        return;
    }
    // Every full line ends with a line feed; the last one gets its line feed from Finish if
    // it is not full.
    char* dst = Grow(out, size + (column_ + size) / width_);
    // The rest of a line begun before.
    if (column_ > 0) {
        const std::size_t take = std::min(size, width_ - column_);
        std::memcpy(dst, text, take);
        dst += take;
        text += take;
        size -= take;
        column_ += take;
        if (column_ < width_) return;
        *dst++ = '\n';
        column_ = 0;
    }
    // Whole lines of 16 characters or more are copied inline, 16 bytes at a time (the last
    // 16 overlapping), which spares a call per line.
    if (width_ >= 16) {
        while (size >= width_) {
            for (std::size_t c = 0; c + 16 <= width_; c += 16) Copy16(dst + c, text + c);
            Copy16(dst + width_ - 16, text + width_ - 16);
            dst[width_] = '\n';
            dst += width_ + 1;
            text += width_;
            size -= width_;
        }
    }
    while (size > 0) {
        const std::size_t take = std::min(size, width_ - column_);
        std::memcpy(dst, text, take);
        dst += take;
        text += take;
        size -= take;
        column_ += take;
        if (column_ == width_) {
            *dst++ = '\n';
            column_ = 0;
        }
    }
}

void BlockStreamEncoder::EncodeGroups(const char* data, std::size_t size, std::string* out) {
    if (size == 0) return;
    if (width_ == 0) {
        Encode(encoding_, data, size, Grow(out, EncodedLength(encoding_, size, true)), true);
        wroteAny_ = true;
        return;
    }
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

bool BlockStreamEncoder::Finish(std::string* out) {
    if (DescribeEncoding(encoding_)->wholeGroups && carry_.size() % GroupBytes(encoding_) != 0) {
        return false;
    }
    EncodeGroups(carry_.data(), carry_.size(), out);
    carry_.clear();
    if (wroteAny_ && width_ > 0 && column_ > 0) out->push_back('\n');
    column_ = 0;
    wroteAny_ = false;
    return true;
}

// ---- Decoder of the exact layout ------------------------------------------------------------

BlockStreamDecoder::BlockStreamDecoder(Encoding encoding, std::size_t width)
    : encoding_(encoding),
      width_(width),
      groupChars_(GroupChars(encoding)),
      groupBytes_(GroupBytes(encoding)),
      padded_(DescribeEncoding(encoding)->padded) {}

void BlockStreamDecoder::Unwrap(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size && !layoutFault_) {
        if (endedLine_ || (data[i] == '\n' && column_ == 0) ||
            (data[i] != '\n' && width_ > 0 && column_ == width_)) {
            // After the last line's line feed nothing may follow; a line feed may not start
            // a line (nor the text); a full line must be followed by its line feed.
            layoutFault_ = true;
            layoutFaultOffset_ = inputOffset_ + i;
            const std::string w = std::to_string(width_);
            layoutFaultReason_ = data[i] == '\n' ? "empty line"
                                 : !endedLine_   ? "line longer than " + w + " characters"
                                 : width_ > 0
                                     ? "line shorter than " + w + " characters before the last"
                                     : "text after the final line feed";
            break;
        }
        if (data[i] == '\n') {
            if (width_ > 0 && column_ == width_) {
                column_ = 0;
                ++removed_;
            } else {
                endedLine_ = true;  // only the end of the input may follow
            }
            ++i;
            continue;
        }
        std::size_t limit = size - i;
        if (width_ > 0) limit = std::min<std::uint64_t>(limit, width_ - column_);
        const void* lf = std::memchr(data + i, '\n', limit);
        const std::size_t take = lf != nullptr ? static_cast<const char*>(lf) - (data + i) : limit;
        held_.append(data + i, take);
        column_ += take;
        i += take;
    }
    inputOffset_ += size;
}

std::uint64_t BlockStreamDecoder::InputOffset(std::uint64_t textOffset) const {
    if (width_ == 0) return textOffset;
    // The removed line feeds stood after the width-th, 2*width-th, ... character of the text.
    return textOffset + std::min<std::uint64_t>(removed_, textOffset / width_);
}

bool BlockStreamDecoder::Reject(DecodeStatus status, std::uint64_t textOffset) {
    error_.status = status;
    error_.reason = DescribeStatus(status);
    error_.offset = InputOffset(textOffset);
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
    const std::size_t old = out->size();
    if (final && DescribeEncoding(encoding_)->wholeGroups && size % groupChars_ != 0) {
        // Only whole groups: the last characters are a fault once those before them decode.
        const std::size_t whole = size / groupChars_ * groupChars_;
        const DecodeResult w = DecodeAppend(encoding_, held_.data(), whole, Padding::Required, out);
        return Reject(w ? DecodeStatus::BadLength : w.status, heldOffset_ + (w ? size : w.offset));
    }
    const DecodeResult r = DecodeAppend(encoding_, held_.data(), size, Padding::Required, out);
    if (!r) return Reject(r.status, heldOffset_ + r.offset);
    if (!final && padded_ && held_[size - 1] == '=') {
        // A padded group with more text after it. Decode that group with what follows to
        // learn the fault as the whole text shows it.
        const std::size_t groupStart = size - groupChars_;
        out->resize(old + groupStart / groupChars_ * groupBytes_);
        DecodeResult w = DecodeAppend(encoding_, held_.data() + groupStart,
                                      held_.size() - groupStart, Padding::Required, out);
        if (w) {
            w.status = DecodeStatus::BadPadding;
            w.offset = groupChars_;
        }
        return Reject(w.status, heldOffset_ + groupStart + w.offset);
    }
    held_.erase(0, size);
    heldOffset_ += size;
    return true;
}

// The text before the layout fault is all there is. A fault inside it comes first; otherwise
// the text read so far could still have been continued, and the fault is the layout's.
bool BlockStreamDecoder::RejectAtLayoutFault(std::string* out) {
    const std::size_t whole = held_.size() / groupChars_ * groupChars_;
    const DecodeResult r = DecodeAppend(encoding_, held_.data(), whole, Padding::Required, out);
    if (!r) return Reject(r.status, heldOffset_ + r.offset);
    const std::size_t tail = held_.size() - whole;
    if (tail > 0) {
        if (whole > 0 && padded_ && held_[whole - 1] == '=') {
            return Reject(DecodeStatus::BadPadding, heldOffset_ + whole);
        }
        // Complete the last group as a valid text would (with "=" once padding has begun)
        // to see whether what it holds so far can start one.
        std::string group = held_.substr(whole);
        const bool padded = padded_ && group.find('=') != std::string::npos;
        group.resize(groupChars_, padded ? '=' : DescribeEncoding(encoding_)->alphabet[0]);
        const DecodeResult g = Validate(encoding_, group.data(), group.size(), Padding::Required);
        if (!g && g.offset < tail) return Reject(g.status, heldOffset_ + whole + g.offset);
    }
    error_.status = DecodeStatus::BadCharacter;
    error_.offset = layoutFaultOffset_;
    error_.reason = layoutFaultReason_;
    return false;
}

bool BlockStreamDecoder::Update(const char* data, std::size_t size, std::string* out) {
    Unwrap(data, size);
    if (!DecodeHeld(false, out)) return false;
    return layoutFault_ ? RejectAtLayoutFault(out) : true;
}

bool BlockStreamDecoder::Finish(std::string* out) { return DecodeHeld(true, out); }

// ---- Decoder of free-form text --------------------------------------------------------------

FreeformStreamDecoder::FreeformStreamDecoder(Encoding encoding, bool ignoreGarbage)
    : encoding_(encoding), ignoreGarbage_(ignoreGarbage), groupChars_(GroupChars(encoding)) {
    if (!ignoreGarbage) {
        keep_.fill(true);
        keep_['\n'] = false;
        return;
    }
    for (int c = 0; c < 256; ++c) keep_[c] = InAlphabet(encoding, static_cast<unsigned char>(c));
    if (DescribeEncoding(encoding)->padded) keep_['='] = true;
}

// Appends the bytes of data[0, size) that are text to text_; returns their number.
std::size_t FreeformStreamDecoder::Filter(const char* data, std::size_t size) {
    if (text_.size() < textSize_ + size) text_.resize(textSize_ + size);
    char* const start = text_.data() + textSize_;
    char* dst = start;
    std::size_t i = 0;
    if (!ignoreGarbage_) {
        // Line feeds are rare. Copy 16 bytes at a time, and at a line feed start the next 16
        // right after it (the bytes stored past the line feed are overwritten then). Once
        // lines of one length show, copy a whole line at a time while the next one is as long,
        // with one test for a line feed inside it.
        std::size_t lineStart = 0;
        std::size_t line = 0;  // the length of the last line; 0: not known
        while (i + 16 <= size) {
            if (line >= 16 && i + line < size && data[i + line] == '\n') {
                Bytes16 seen = None16();
                for (std::size_t c = 0; c + 16 <= line; c += 16) {
                    seen = Either16(seen, LineFeeds16(Copy16(dst + c, data + i + c)));
                }
                seen = Either16(seen, LineFeeds16(Copy16(dst + line - 16, data + i + line - 16)));
                if (!Any16(seen)) {
                    i += line + 1;
                    dst += line;
                    lineStart = i;
                    continue;
                }
            }
            const unsigned k = First16(LineFeeds16(Copy16(dst, data + i)));
            if (k == 16) {
                i += 16;
                dst += 16;
                continue;
            }
            line = i + k - lineStart;
            i += k + 1;
            dst += k;
            lineStart = i;
        }
    }
    for (; i < size; ++i) {
        *dst = data[i];
        dst += keep_[static_cast<unsigned char>(data[i])];
    }
    const std::size_t kept = static_cast<std::size_t>(dst - start);
    textSize_ += kept;
    return kept;
}

std::uint64_t FreeformStreamDecoder::InputOffset(std::size_t textOffset) const {
    if (textOffset < heldCount_) return heldOffsets_[textOffset];
    // The (n+1)-th kept byte of the block, looked for from the nearer end.
    const std::size_t n = textOffset - heldCount_;
    const std::size_t kept = textSize_ - heldCount_;
    if (n >= kept) return blockOffset_ + blockSize_;  // the end of the input so far
    if (n < kept / 2) {
        std::size_t seen = 0;
        for (std::size_t i = 0;; ++i) {
            if (Keep(static_cast<unsigned char>(block_[i])) && seen++ == n) return blockOffset_ + i;
        }
    }
    std::size_t fromEnd = kept - 1 - n;
    for (std::size_t i = blockSize_; i-- > 0;) {
        if (Keep(static_cast<unsigned char>(block_[i])) && fromEnd-- == 0) return blockOffset_ + i;
    }
    return blockOffset_ + blockSize_;
}

bool FreeformStreamDecoder::DecodeGroups(std::size_t size, bool final, std::string* out) {
    std::size_t pos = 0;
    while (pos < size) {
        const char* text = text_.data() + pos;
        const std::size_t n = size - pos;
        DecodeResult r =
            DecodeAppend(encoding_, text, n, final ? Padding::Optional : Padding::Required, out);
        if (r) return true;
        // Read a character with stray bits as the encoder would have written it, with them
        // cleared.
        if (r.status == DecodeStatus::NonZeroPadBits &&
            ClearPadBits(text_.data() + pos + r.offset, r.offset % groupChars_ + 1)) {
            out->resize(out->size() - r.written);
            continue;
        }
        // A padded group followed by more text starts a new text.
        if (r.status == DecodeStatus::BadPadding && r.offset > 0 && r.offset < n &&
            r.offset % groupChars_ == 0 && text[r.offset - 1] == '=') {
            out->resize(out->size() - r.written);
            r = DecodeAppend(encoding_, text, r.offset, Padding::Required, out);
            if (r) {
                pos += r.offset;
                continue;
            }
        }
        error_.status = r.status;
        error_.reason = DescribeStatus(r.status);
        error_.offset = InputOffset(pos + r.offset);
        return false;
    }
    return true;
}

bool FreeformStreamDecoder::Update(const char* data, std::size_t size, std::string* out) {
    block_ = data;
    blockSize_ = size;
    Filter(data, size);
    const std::size_t whole = textSize_ / groupChars_ * groupChars_;
    if (!DecodeGroups(whole, false, out)) return false;
    // Carry the last incomplete group, with the input offsets of its characters.
    const std::size_t tail = textSize_ - whole;
    std::array<std::uint64_t, 8> offsets{};
    for (std::size_t j = 0; j < tail; ++j) offsets[j] = InputOffset(whole + j);
    std::memmove(text_.data(), text_.data() + whole, tail);
    textSize_ = tail;
    heldCount_ = tail;
    heldOffsets_ = offsets;
    blockOffset_ += size;
    block_ = nullptr;
    blockSize_ = 0;
    return true;
}

bool FreeformStreamDecoder::ClearPadBits(char* c, std::size_t dataChars) const {
    const char* alphabet = DescribeEncoding(encoding_)->alphabet;
    const std::size_t radix = std::strlen(alphabet);
    if ((radix & (radix - 1)) != 0) return false;  // no bits to clear
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < radix) ++bits;
    const unsigned spare = static_cast<unsigned>(dataChars * bits % 8);
    const char* at = std::strchr(alphabet, *c);
    if (at == nullptr || spare == 0) return false;
    *c = alphabet[static_cast<std::size_t>(at - alphabet) & ~((std::size_t{1} << spare) - 1)];
    return true;
}

bool FreeformStreamDecoder::Finish(std::string* out) {
    const std::size_t whole = textSize_ / groupChars_ * groupChars_;
    if (DescribeEncoding(encoding_)->wholeGroups && whole < textSize_) {
        // Only whole groups: the last characters are a fault once those before them decode.
        if (!DecodeGroups(whole, true, out)) return false;
        error_.status = DecodeStatus::BadLength;
        error_.reason = DescribeStatus(DecodeStatus::BadLength);
        error_.offset = InputOffset(textSize_);
        return false;
    }
    return DecodeGroups(textSize_, true, out);
}

}  // namespace textkit::tool
