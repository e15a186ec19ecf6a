/*
 * Turns blocks of input into decoded bytes, trimmed or untrimmed lines, key-value pairs or
 * lower-case text, carrying over between calls just what a later byte could still change. A caller
 * passes the blocks in order to Update and then calls Finish, which settles what was still
 * waiting: an unpaired digit, a last piece without a delimiter, an unfinished sequence. The first
 * fault sets failed_ and fills fault_, and later Update calls return false without touching the
 * output. Fault offsets count from the start of the input, so three of the classes keep a running
 * seen_ that moves on only once a stretch is accepted.
 */
#include "TextStream.h"

#include <algorithm>
#include <cstring>

#include <textkit/strings/StringUtils.h>

namespace textkit::tool {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// REQUIRES: IsHexDigit(c). The digits sort below the letters, and setting bit 0x20 folds upper
// case into lower: 'B' (0x42) becomes 'b' (0x62) and gives 11.
unsigned char HexValue(char c) {
    if (c <= '9') return static_cast<unsigned char>(c - '0');
    return static_cast<unsigned char>((c | 0x20) - 'a' + 10);
}

// Pieces written into a string before it is handed on, where one call could write more.
constexpr std::size_t kDrainSize = std::size_t{1} << 18;

}  // namespace

std::string TextFault::Describe() const {
    std::string s = what + " at offset " + std::to_string(offset);
    if (!reason.empty()) s += ": " + reason;
    return s;
}

// ---- Hexadecimal text -----------------------------------------------------------------------

bool HexTextDecoder::Fail(std::uint64_t offset, const std::string& reason, std::string* out) {
    // While the text is held, its decoded pairs are still in held_ and must go out before the
    // fault is reported; once holding has ended, held_ is empty and this adds nothing.
    out->append(held_);
    held_.clear();
    failed_ = true;
    fault_ = {"invalid hexadecimal text", offset, reason};
    return false;
}

bool HexTextDecoder::Update(const char* data, std::size_t size, std::string* out) {
    if (failed_) return false;
    // The prefix may be cut between two blocks, so it is matched a byte at a time, and prefix_
    // remembers how far it got.
    while (!prefixOk_ && size > 0) {
        const char c = *data;
        if (prefix_.empty() ? c != '0' : (c != 'x' && c != 'X')) {
            return Fail(seen_, "it does not start with \"0x\"", out);
        }
        prefix_.push_back(c);
        prefixOk_ = prefix_.size() == 2;
        ++data;
        --size;
        ++seen_;
    }
    if (size == 0) return true;

    // Every byte after the prefix is a digit or white space on its own, so the block, with
    // the digit that waits for its pair in front, is a text of its own for the library.
    scratch_.assign("0x", 2);
    if (lone_ != 0) scratch_.push_back(lone_);
    const std::size_t head = scratch_.size();
    scratch_.append(data, size);
    int counted = 0;
    const bool ok = StringUtils::isHexString(scratch_, &counted);
    std::size_t end = scratch_.size();
    if (!ok) {
        // The scan needs no bound: the string's terminating NUL is neither a digit nor white
        // space.
        end = head;
        while (IsHexDigit(scratch_[end]) || IsWhitespace(scratch_[end])) ++end;
    }
    const std::uint64_t bad = seen_ + (end - head);      // the byte at fault, when !ok
    const auto n = static_cast<std::uint64_t>(counted);  // digits of scratch_[0, end)
    // The carried digit was counted with its own block. With '3' carried and "4 5" arriving, n is
    // 3 but digits_ grows by 2; "34" is decoded and '5' waits next.
    digits_ += n - (lone_ != 0 ? 1 : 0);
    lone_ = 0;
    if (n % 2 == 1) {
        std::size_t last = end - 1;
        while (!IsHexDigit(scratch_[last])) --last;
        lone_ = scratch_[last];
        // When the block held white space alone, the digit found is the carried one, in front of
        // head, and its earlier offset stays right.
        if (last >= head) loneOffset_ = seen_ + (last - head);
        end = last;
    }
    if (end > 2) {
        scratch_.resize(end);
        const std::string bytes = StringUtils::fromHexString(scratch_);
        (holding_ ? held_ : *out).append(bytes);
    }
    // Past the limit the bytes go straight to *out, so an odd count can no longer be repaired by
    // shifting. The swap gives back the buffer's memory, which clear() would keep.
    if (holding_ && digits_ > heldDigits_) {
        out->append(held_);
        std::string().swap(held_);
        holding_ = false;
    }
    if (!ok) {
        return Fail(bad, "neither a hexadecimal digit nor white space", out);
    }
    // Moved last, because bad and loneOffset_ are computed from the block's start.
    seen_ += size;
    return true;
}

bool HexTextDecoder::Finish(std::string* out) {
    if (failed_) return false;
    if (!prefixOk_) return Fail(seen_, "it does not start with \"0x\"", out);
    if (lone_ != 0) {
        if (!holding_) {
            return Fail(loneOffset_,
                        "an odd number of digits, in a text of more than " +
                            std::to_string(heldDigits_) + " digits",
                        out);
        }
        // As if a "0" came first: every digit moves one place on.
        std::string bytes(held_.size() + 1, '\0');
        // For "0xABC", held_ is AB and lone_ is 'C': the loop writes 0A and keeps B, and the last
        // byte becomes BC. For "0x7" the loop does not run and the result is 07.
        unsigned char previous = 0;
        for (std::size_t i = 0; i < held_.size(); ++i) {
            const auto b = static_cast<unsigned char>(held_[i]);
            bytes[i] = static_cast<char>((previous << 4) | (b >> 4));
            previous = b & 0x0F;
        }
        bytes.back() = static_cast<char>((previous << 4) | HexValue(lone_));
        out->append(bytes);
        held_.clear();
        lone_ = 0;
        return true;
    }
    out->append(held_);
    held_.clear();
    return true;
}

// ---- Pieces ---------------------------------------------------------------------------------

bool PieceWriter::Update(const char* data, std::size_t size, std::string* out) {
    if (failed_) return false;
    if (size == 0) return true;
    // More input has come, so the line feed held back from the previous block did not end the
    // input and is ordinary data, one byte before this block.
    if (heldLineFeed_ && !Take("\n", 1, seen_ - 1, out)) return false;
    heldLineFeed_ = data[size - 1] == '\n';
    if (!Take(data, size - (heldLineFeed_ ? 1 : 0), seen_, out)) return false;
    seen_ += size;
    return true;
}

// Ends the last piece even when it is empty, so "a," split at ',' gives two lines. A line feed
// still held is dropped here.
void PieceWriter::Finish(std::string* out) {
    if (failed_) return;
    EndPiece(out);
    heldLineFeed_ = false;
}

bool PieceWriter::Take(const char* data, std::size_t size, std::uint64_t offset, std::string* out) {
    while (size > 0) {
        const void* at = std::memchr(data, delimiter_, size);
        const std::size_t len = at != nullptr ? static_cast<const char*>(at) - data : size;
        if (!Append(data, len, offset, out)) return false;
        if (at == nullptr) return true;
        EndPiece(out);
        data += len + 1;
        size -= len + 1;
        offset += len + 1;
    }
    return true;
}

bool PieceWriter::Append(const char* data, std::size_t size, std::uint64_t offset,
                         std::string* out) {
    if (!trim_) {
        out->append(data, size);
        return true;
    }
    // Leading white space is dropped; white space after a byte that is not waits until a
    // later byte of the piece shows that it is not trailing.
    for (std::size_t i = 0; i < size;) {
        if (IsWhitespace(data[i])) {
            // Before the piece's first other byte started_ is false, so leading white space is
            // passed over without being held.
            if (started_ && !Hold(data[i], offset + i)) return false;
            ++i;
            continue;
        }
        if (!heldSpace_.empty()) WriteHeld(out);
        started_ = true;
        std::size_t end = i + 1;
        while (end < size && !IsWhitespace(data[end])) ++end;
        out->append(data + i, end - i);
        i = end;
    }
    return true;
}

bool PieceWriter::Hold(char c, std::uint64_t offset) {
    // Extending a run comes before the limit check, so a long stretch of one character costs a
    // single entry. With maxRuns_ at 2, "a \t b" fails at offset 3, where a third run would begin.
    if (!heldSpace_.empty() && heldSpace_.back().first == c) {
        ++heldSpace_.back().second;
        return true;
    }
    if (heldSpace_.size() == maxRuns_) {
        failed_ = true;
        fault_ = {"white space held too long", offset,
                  "more than " + std::to_string(maxRuns_) +
                      " changes of white space character inside a piece"};
        return false;
    }
    heldSpace_.emplace_back(c, 1);
    return true;
}

void PieceWriter::WriteHeld(std::string* out) {
    for (const auto& [c, count] : heldSpace_) {
        for (std::uint64_t left = count; left > 0;) {
            // A run of a few bytes in memory can stand for a huge stretch, so it is expanded in
            // parts: 600000 spaces go out as 262144, 262144 and 75712, with a chance to drain
            // after each.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kDrainSize));
            out->append(n, c);
            left -= n;
            if (drain_ && out->size() >= kDrainSize) drain_(out);
        }
    }
    heldSpace_.clear();
}

void PieceWriter::EndPiece(std::string* out) {
    out->push_back('\n');
    // What is still held when the piece ends was trailing white space, so it is discarded.
    heldSpace_.clear();
    started_ = false;
}

// ---- Key-value pairs ------------------------------------------------------------------------

bool PairCollector::Update(const char* data, std::size_t size) {
    if (failed_) return false;
    while (size > 0) {
        const void* at = std::memchr(data, pairDelimiter_, size);
        const std::size_t len = at != nullptr ? static_cast<const char*>(at) - data : size;
        // Checked before appending, so piece_ never grows beyond maxPiece_, even when one block
        // brings a far longer piece.
        if (piece_.size() + len > maxPiece_) {
            failed_ = true;
            fault_ = {
                "piece too long", pieceStart_,
                "more than " + std::to_string(maxPiece_) + " bytes before the pair delimiter"};
            return false;
        }
        piece_.append(data, len);
        if (at == nullptr) {
            seen_ += len;
            return true;
        }
        AddPiece();
        seen_ += len + 1;
        pieceStart_ = seen_;
        data += len + 1;
        size -= len + 1;
    }
    return true;
}

void PairCollector::AddPiece() {
    // A piece without the key delimiter is skipped, as the library skips it.
    if (std::memchr(piece_.data(), keyDelimiter_, piece_.size()) != nullptr) {
        StringUtils::splitToKeyValueMap(piece_, pairDelimiter_, keyDelimiter_, one_);
        // A key already in pairs_ has its value replaced.
        for (auto& [key, value] : one_) pairs_.insert_or_assign(key, std::move(value));
    }
    piece_.clear();
}

const std::map<std::string, std::string>& PairCollector::Finish() {
    // The last piece has no delimiter after it to complete it. AddPiece leaves piece_ empty, so
    // calling this again adds nothing.
    AddPiece();
    return pairs_;
}

// ---- Lower-casing ---------------------------------------------------------------------------

bool Utf8Lowerer::Fail() {
    failed_ = true;
    fault_ = {"invalid UTF-8", stream_.faultOffset(), ""};
    return false;
}

bool Utf8Lowerer::Update(const char* data, std::size_t size, std::string* out) {
    if (failed_) return false;
    // Fail runs only when the stream returns false, and its own false becomes the result.
    return stream_.Update(data, size, out) || Fail();
}

bool Utf8Lowerer::Finish(std::string* out) {
    if (failed_) return false;
    return stream_.Finish(out) || Fail();
}

}  // namespace textkit::tool
