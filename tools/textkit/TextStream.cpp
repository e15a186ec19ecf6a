/*
 * Processes text that arrives in blocks cut at arbitrary places, giving the result one call over
 * the whole input would give. Each class carries its unfinished part from one Update to the next:
 * a partial prefix, an unpaired digit, an open piece or an incomplete UTF-8 sequence.
 * HexTextChecker must see the whole text before HexTextDecoder starts, because the decoder needs
 * the digit count and does no checking of its own. PieceWriter and PairCollector need a Finish
 * call to close the last piece.
 */
#include "TextStream.h"

#include <cstring>

#include <textkit/strings/StringUtils.h>

namespace textkit::tool {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// ---- Hexadecimal text -----------------------------------------------------------------------

bool HexTextChecker::Update(const char* data, std::size_t size) {
    if (bad_) return false;
    // The prefix is gathered byte by byte because a block may end inside it, as with "0" followed
    // by "xab".
    while (!prefixOk_ && size > 0) {
        prefix_.push_back(*data++);
        --size;
        if (prefix_.size() == 2) {
            prefixOk_ = prefix_[0] == '0' && (prefix_[1] == 'x' || prefix_[1] == 'X');
            if (!prefixOk_) return !(bad_ = true);
        }
    }
    if (size == 0) return true;
    // Every byte after the prefix is a digit or white space on its own, so each block can be
    // checked as a text of its own.
    scratch_.assign("0x", 2);
    // isHexString expects the prefix, so each block gets one of its own. The digits found are
    // added even when the block fails, because Problem() reports the count.
    scratch_.append(data, size);
    int n = 0;
    const bool ok = StringUtils::isHexString(scratch_, &n);
    digits_ += static_cast<std::uint64_t>(n);
    bad_ = !ok;
    return ok;
}

bool HexTextChecker::Finish() {
    // Input of fewer than two bytes gets through Update without an error and is rejected here.
    if (!prefixOk_) bad_ = true;
    return !bad_;
}

std::string HexTextChecker::Problem() const {
    if (!prefixOk_) return "it does not start with \"0x\"";
    return "bad character after " + std::to_string(digits_) + (digits_ == 1 ? " digit" : " digits");
}

// Starting an odd text with "0x0" makes the total number of digits even, so no digit is left over
// after the last block and the class needs no closing call.
HexTextDecoder::HexTextDecoder(std::uint64_t digits) : pending_(digits % 2 == 1 ? "0x0" : "0x") {}

void HexTextDecoder::Update(const char* data, std::size_t size, std::string* out) {
    const std::size_t skip = std::min(prefixLeft_, size);
    data += skip;
    size -= skip;
    prefixLeft_ -= skip;
    for (std::size_t i = 0; i < size; ++i) {
        if (!IsWhitespace(data[i])) pending_.push_back(data[i]);
    }
    // "0x" has even length, so the parity of the string is that of its digits. With blocks "abc"
    // and "d", the first decodes "ab" and keeps 'c', and the second decodes "cd". back() is valid
    // because pending_ holds at least the prefix.
    const bool odd = pending_.size() % 2 == 1;
    const char last = pending_.back();
    if (odd) pending_.pop_back();
    out->append(StringUtils::fromHexString(pending_));
    pending_.assign("0x", 2);
    if (odd) pending_.push_back(last);
}

// ---- Pieces ---------------------------------------------------------------------------------

void PieceWriter::Update(const char* data, std::size_t size, std::string* out) {
    // An empty block would make data[size - 1] below read before the buffer.
    if (size == 0) return;
    // More data has come, so the line feed held from the previous block was not the last byte and
    // is handled as ordinary text, or as the delimiter if that is '\n'.
    if (heldLineFeed_) Take("\n", 1, out);
    heldLineFeed_ = data[size - 1] == '\n';
    Take(data, size - (heldLineFeed_ ? 1 : 0), out);
}

// A line feed still held is the one that ends the input and is dropped. With '\n' as the
// delimiter, "a\nb\n" thus gives two pieces, without an empty third.
void PieceWriter::Finish(std::string* out) {
    EndPiece(out);
    heldLineFeed_ = false;
}

void PieceWriter::Take(const char* data, std::size_t size, std::string* out) {
    while (size > 0) {
        const void* at = std::memchr(data, delimiter_, size);
        const std::size_t len = at != nullptr ? static_cast<const char*>(at) - data : size;
        Append(data, len, out);
        // No delimiter in the rest: the piece stays open and the next block continues it.
        if (at == nullptr) return;
        EndPiece(out);
        data += len + 1;
        size -= len + 1;
    }
}

void PieceWriter::Append(const char* data, std::size_t size, std::string* out) {
    if (!trim_) {
        out->append(data, size);
        return;
    }
    // Leading white space is dropped; trailing white space waits until a later byte of the
    // piece shows that it is not trailing.
    for (std::size_t i = 0; i < size; ++i) {
        if (IsWhitespace(data[i])) {
            // For " a b " the first space is dropped, the middle one is held and written before
            // 'b', and the last stays held until EndPiece discards it.
            if (started_) heldSpace_.push_back(data[i]);
            continue;
        }
        started_ = true;
        out->append(heldSpace_);
        heldSpace_.clear();
        out->push_back(data[i]);
    }
}

void PieceWriter::EndPiece(std::string* out) {
    out->push_back('\n');
    heldSpace_.clear();
    started_ = false;
}

// ---- Key-value pairs ------------------------------------------------------------------------

void PairCollector::Update(const char* data, std::size_t size) {
    while (size > 0) {
        const void* at = std::memchr(data, pairDelimiter_, size);
        const std::size_t len = at != nullptr ? static_cast<const char*>(at) - data : size;
        // A piece may span blocks, so it is collected here until its delimiter arrives.
        piece_.append(data, len);
        if (at == nullptr) return;
        AddPiece();
        data += len + 1;
        size -= len + 1;
    }
}

void PairCollector::AddPiece() {
    StringUtils::splitToKeyValueMap(piece_, pairDelimiter_, keyDelimiter_, one_);
    // Assigning, unlike insert, replaces an existing value, which is how a later key wins.
    for (auto& [key, value] : one_) pairs_.insert_or_assign(key, std::move(value));
    piece_.clear();
}

const std::map<std::string, std::string>& PairCollector::Finish() {
    // Adds the piece after the last delimiter. The returned reference points into this object and
    // is valid no longer than the object itself.
    AddPiece();
    return pairs_;
}

// ---- Lower-casing ---------------------------------------------------------------------------

void Utf8Checker::Update(const char* data, std::size_t size) {
    // Well-formed sequences as in Unicode's table of well-formed UTF-8 byte sequences.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (ok_ && i < size) {
        // Continuation bytes still due are counted in need_, so a sequence may be split between
        // blocks. The narrowed range applies to the first of them; after that it returns to 0x80
        // to 0xBF.
        if (need_ > 0) {
            if (p[i] < low_ || p[i] > high_) {
                ok_ = false;
                break;
            }
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            ++i;
            continue;
        }
        // Eight ASCII bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            // The mask picks the top bit of each byte, so a nonzero result means at least one of
            // the eight is not ASCII; the code below then takes them singly.
            if ((w & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        if (i == size) break;
        const unsigned char c = p[i++];
        if (c < 0x80) continue;
        // C0 and C1 are left out because they could only encode values below 0x80, which take one
        // byte.
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            if (c == 0xE0) low_ = 0xA0;   // no overlong forms
            if (c == 0xED) high_ = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            // A second byte below 0x90 would encode a value under U+10000, which fits in three
            // bytes.
            if (c == 0xF0) low_ = 0x90;
            if (c == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
        } else {
            // Reached by a continuation byte with no lead byte before it, and by C0, C1 and F5 to
            // FF.
            ok_ = false;
        }
    }
}

}  // namespace textkit::tool
