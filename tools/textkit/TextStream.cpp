#include "TextStream.h"

#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <textkit/strings/StringUtils.h>

namespace textkit::tool {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// ---- Hexadecimal text -----------------------------------------------------------------------

bool HexTextChecker::Update(const char* data, std::size_t size) {
    if (bad_) return false;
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
    scratch_.append(data, size);
    int n = 0;
    const bool ok = StringUtils::isHexString(scratch_, &n);
    digits_ += static_cast<std::uint64_t>(n);
    bad_ = !ok;
    return ok;
}

bool HexTextChecker::Finish() {
    if (!prefixOk_) bad_ = true;
    return !bad_;
}

std::string HexTextChecker::Problem() const {
    if (!prefixOk_) return "it does not start with \"0x\"";
    return "bad character after " + std::to_string(digits_) + (digits_ == 1 ? " digit" : " digits");
}

HexTextDecoder::HexTextDecoder(std::uint64_t digits) : pending_(digits % 2 == 1 ? "0x0" : "0x") {}

void HexTextDecoder::Update(const char* data, std::size_t size, std::string* out) {
    const std::size_t skip = std::min(prefixLeft_, size);
    data += skip;
    size -= skip;
    prefixLeft_ -= skip;
    for (std::size_t i = 0; i < size; ++i) {
        if (!IsWhitespace(data[i])) pending_.push_back(data[i]);
    }
    const bool odd = pending_.size() % 2 == 1;
    const char last = pending_.back();
    if (odd) pending_.pop_back();
    out->append(StringUtils::fromHexString(pending_));
    pending_.assign("0x", 2);
    if (odd) pending_.push_back(last);
}

// ---- Pieces ---------------------------------------------------------------------------------

void PieceWriter::Update(const char* data, std::size_t size, std::string* out) {
    if (size == 0) return;
    if (heldLineFeed_) Take("\n", 1, out);
    heldLineFeed_ = data[size - 1] == '\n';
    Take(data, size - (heldLineFeed_ ? 1 : 0), out);
}

void PieceWriter::Finish(std::string* out) {
    EndPiece(out);
    heldLineFeed_ = false;
}

void PieceWriter::Take(const char* data, std::size_t size, std::string* out) {
    while (size > 0) {
        const void* at = std::memchr(data, delimiter_, size);
        const std::size_t len = at != nullptr ? static_cast<const char*>(at) - data : size;
        Append(data, len, out);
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
        piece_.append(data, len);
        if (at == nullptr) return;
        AddPiece();
        data += len + 1;
        size -= len + 1;
    }
}

void PairCollector::AddPiece() {
    StringUtils::splitToKeyValueMap(piece_, pairDelimiter_, keyDelimiter_, one_);
    for (auto& [key, value] : one_) pairs_.insert_or_assign(key, std::move(value));
    piece_.clear();
}

const std::map<std::string, std::string>& PairCollector::Finish() {
    AddPiece();
    return pairs_;
}

// ---- Lower-casing ---------------------------------------------------------------------------

void Utf8Checker::Update(const char* data, std::size_t size) {
    // Well-formed sequences as in Unicode's table of well-formed UTF-8 byte sequences.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (ok_ && i < size) {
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
            if ((w & 0x8080808080808080ULL) != 0) break;
            i += 8;
        }
        if (i == size) break;
        const unsigned char c = p[i++];
        if (c < 0x80) continue;
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            if (c == 0xE0) low_ = 0xA0;   // no overlong forms
            if (c == 0xED) high_ = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            if (c == 0xF0) low_ = 0x90;
            if (c == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
        } else {
            ok_ = false;
        }
    }
}

namespace {

constexpr UChar32 kCapitalSigma = 0x03A3;

// Whether the text may be cut between code points a and b.
bool CutBetween(UChar32 a, UChar32 b) {
    return a != kCapitalSigma && b != kCapitalSigma && u_getCombiningClass(b) == 0 &&
           !u_hasBinaryProperty(a, UCHAR_CASE_IGNORABLE) &&
           !u_hasBinaryProperty(b, UCHAR_CASE_IGNORABLE);
}

}  // namespace

// The last place in held_ where the text may be cut, or 0. The end of held_ is not one: what
// follows is not known yet.
std::size_t LowerCaseCutter::LastCut() const {
    const auto* s = reinterpret_cast<const std::uint8_t*>(held_.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(held_.size(), INT32_MAX));
    // Start from the last code point that is complete.
    std::int32_t end = length;
    std::int32_t lead = end;
    while (lead > 0 && lead > end - 4 && (s[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead > 0) {
        const unsigned char c = s[lead - 1];
        const std::int32_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (lead - 1 + len > end) end = lead - 1;  // an incomplete last sequence
    }
    std::int32_t pos = end;
    UChar32 b = -1;
    if (pos > 0) U8_PREV(s, 0, pos, b);
    std::int32_t forcedCut = 0;
    while (pos > 0) {
        const std::int32_t bStart = pos;
        UChar32 a;
        U8_PREV(s, 0, pos, a);
        if (CutBetween(a, b)) return static_cast<std::size_t>(bStart);
        if (forcedCut == 0 && u_getCombiningClass(b) == 0) forcedCut = bStart;
        b = a;
        if (static_cast<std::size_t>(end - pos) > 64 && held_.size() < kMaxHeld) return 0;
    }
    if (held_.size() < kMaxHeld) return 0;
    return static_cast<std::size_t>(forcedCut > 0 ? forcedCut : end);
}

void LowerCaseCutter::Map(std::size_t size, std::string* out) {
    const std::string piece = held_.substr(0, size);
    out->append(useDefault_ ? StringUtils::u_tolower(piece)
                            : StringUtils::u_tolower(piece, locale_.c_str()));
    held_.erase(0, size);
}

void LowerCaseCutter::Update(const char* data, std::size_t size, std::string* out) {
    held_.append(data, size);
    const std::size_t cut = LastCut();
    if (cut > 0) Map(cut, out);
}

void LowerCaseCutter::Finish(std::string* out) {
    if (!held_.empty()) Map(held_.size(), out);
}

}  // namespace textkit::tool
