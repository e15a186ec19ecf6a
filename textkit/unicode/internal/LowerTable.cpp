// The code point table, built from ICU's case data and checked in context.
#include "textkit/unicode/internal/LowerTable.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "textkit/unicode/internal/LowerIcu.h"

namespace textkit::internal {

namespace {

// Turns ICU's lower-casing into lookup tables that are built once and then only read. FromIcu runs
// the steps in a fixed order: the changing code points fill a two-level table (index_ into
// entries_), the flat table of U+0000..U+07FF is read from that, and the locale variants and
// kernel tables are derived from both. A mapping that depends on its neighbours or exceeds four
// bytes stays kContext, and one that the two-byte or third-byte tables cannot express gets a stop
// or 0x80 mark there.
constexpr std::size_t kBlockSize = std::size_t{1} << LowerTable::kBlockBits;

void Append(std::u16string& s, UChar32 c) {
    if (c <= 0xFFFF) {
        s.push_back(static_cast<char16_t>(c));
    } else {
        // Code points above U+FFFF need a surrogate pair: U+10400 becomes D801 DC00.
        s.push_back(static_cast<char16_t>(U16_LEAD(c)));
        s.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
}

// UTF-8 of a well-formed UTF-16 text into `bytes` (first byte lowest); false when it does not
// fit in four bytes.
bool PackUtf8(const std::u16string& s, std::uint32_t& bytes, std::uint8_t& len) {
    char buf[16];
    int32_t n = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8(buf, sizeof buf, &n, reinterpret_cast<const UChar*>(s.data()),
                static_cast<int32_t>(s.size()), &err);
    // A text longer than the buffer makes ICU report an overflow error, so it is refused here just
    // like one of 5 to 16 bytes.
    if (U_FAILURE(err) || n < 0 || n > 4) return false;
    bytes = 0;
    for (int32_t k = 0; k < n; ++k) {
        // The first byte goes into the lowest bits whatever the machine's byte order: U+0131,
        // bytes C4 B1, packs to 0xB1C4.
        bytes |= static_cast<std::uint32_t>(static_cast<unsigned char>(buf[k])) << (8 * k);
    }
    len = static_cast<std::uint8_t>(n);
    return true;
}

// The entry for a code point that lower-casing may change: its root mapping alone and between
// other letters must agree, or the code point is left to ICU with its context.
LowerEntry ProbeCodePoint(UChar32 c) {
    // Every doubtful outcome below returns this entry, whose len of 0 also keeps it from being
    // taken for a usable mapping.
    LowerEntry context{0, 0, LowerEntry::kContext, 0};
    std::u16string alone;
    Append(alone, c);
    bool ok = false;
    const std::u16string mapped = IcuLower16(alone, "", ok);
    if (!ok) return context;
    // Neighbours that are cased, upper and lower case, on either side.
    static constexpr char16_t kNeighbours[] = {u'A', u'a'};
    for (char16_t left : kNeighbours) {
        // Side 0 puts the neighbour before the code point, 1 after it and 2 on both sides, which
        // makes six probes with the two neighbours. Capital sigma fails at side 0: alone it gives
        // U+03C3, but after a letter it gives U+03C2, so it becomes kContext.
        for (int side = 0; side < 3; ++side) {
            std::u16string probe;
            std::u16string expected;
            // Both neighbours lower-case to this same letter, so the expected text differs from
            // the probe's mapping only if the context changed the result.
            const char16_t low = u'a';
            if (side != 1) {
                probe.push_back(left);
                expected.push_back(low);
            }
            probe += alone;
            expected += mapped;
            if (side != 0) {
                probe.push_back(left);
                expected.push_back(low);
            }
            if (IcuLower16(probe, "", ok) != expected || !ok) return context;
        }
    }
    LowerEntry e{0, 0, LowerEntry::kMapped, 0};
    if (!PackUtf8(mapped, e.bytes, e.len)) return context;
    return e;
}

// The two-byte tables of the block kernels (see LowerKernelFns.h) from a flat table. The
// kernels decide final sigma with ASCII letters as the cased ASCII code points and ' . : ^ ` as
// the case-ignorable ones; if ICU says otherwise, capital sigma stops them.
void KernelTwoByteTables(const std::vector<LowerEntry>& two_byte, LowerTwoTables* t) {
    // One ASCII code point that disagrees clears this for good. It affects capital sigma alone;
    // the other entries do not depend on it.
    bool ascii_as_assumed = true;
    for (std::uint32_t cp = 0; cp < 0x80; ++cp) {
        const LowerEntry& e = two_byte[cp];
        const bool letter = (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
        const bool ignorable = cp == '\'' || cp == '.' || cp == ':' || cp == '^' || cp == '`';
        ascii_as_assumed &= letter == ((e.flags & LowerEntry::kCased) != 0) &&
                            ignorable == ((e.flags & LowerEntry::kIgnorable) != 0);
    }
    for (std::uint32_t lead = 0xC0; lead < 0xE0; ++lead) {
        for (std::uint32_t low = 0; low < 0x40; ++low) {
            const std::uint32_t cp = ((lead & 0x1F) << 6) | low;
            const LowerEntry& e = two_byte[cp];
            // The low three bits of meta hold the change of the lead byte plus 4, so 4 means the
            // same lead. The flag bits sit above them and must survive when those three bits are
            // replaced.
            std::uint8_t meta = 4, cont = static_cast<std::uint8_t>(0x80 | low);
            if (e.flags & LowerEntry::kCased) meta |= kLowerTwoCased;
            if (e.flags & LowerEntry::kIgnorable) meta |= kLowerTwoIgnorable;
            const int first = static_cast<int>(e.bytes & 0xFF) - static_cast<int>(lead);
            if ((e.flags & LowerEntry::kCapitalSigma) && ascii_as_assumed) {
                // Sigma's entry is kContext with len 0, so it would fall through to the stop mark
                // without this branch. For lead CE the field becomes 4 + 0xCF - 0xCE = 5.
                meta = static_cast<std::uint8_t>(
                    (meta & ~7u) | (4 + 0xCF - static_cast<int>(lead)) | kLowerTwoSigma);
                // The small form is only the default; kLowerTwoSigma marks the places where the
                // final form may be due.
                cont = 0x83;  // small sigma, CF 83
            } else if (cp >= 0x80 && e.len == 2 && first >= -4 && first <= 3 &&
                       !(e.flags & LowerEntry::kBeforeAscii)) {
                // The range -4..3 is what three bits can hold after adding 4. U+0420 (D0 A0) maps
                // to U+0440 (D1 80), which gives a field of 5 and a cont of 0x80.
                meta = static_cast<std::uint8_t>((meta & ~7u) | static_cast<unsigned>(first + 4));
                cont = static_cast<std::uint8_t>(e.bytes >> 8);
            } else {
                // This takes in leads C0 and C1, whose code points are below 0x80, mappings that
                // change length such as U+0130, and letters whose form depends on what follows
                // them.
                meta |= kLowerTwoStop;
            }
            // Two neighbouring leads share a table of 128 entries, with the lead's lowest bit
            // choosing the half. D0 A0 lands in table 8 at 0x20, and D1 A0 in the same table at
            // 0x60.
            const std::size_t p = (lead - 0xC0) >> 1, at = ((lead & 1) << 6) | low;
            t->cont[p][at] = cont;
            t->meta[p][at] = meta;
        }
    }
}

}  // namespace

// Every code point that lower-casing changes gets its entry, in blocks of kBlockSize code
// points; blocks with none share block 0, which says kSame. False when ICU's set is not as
// expected.
bool LowerTable::AddChangingCodePoints() {
    // Zero means both "shared block" and "no block of its own yet", so block 0 must never receive
    // a changing entry.
    index_.assign(kCodePoints >> kBlockBits, 0);
    entries_.assign(kBlockSize, LowerEntry{0, 0, LowerEntry::kSame, 0});
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), &uset_close);
    if (!set) return false;
    uset_applyIntPropertyValue(set.get(), UCHAR_CHANGES_WHEN_LOWERCASED, 1, &err);
    if (U_FAILURE(err)) return false;
    const int32_t ranges = uset_getItemCount(set.get());
    for (int32_t r = 0; r < ranges; ++r) {
        UChar32 start = 0, end = 0;
        err = U_ZERO_ERROR;
        if (uset_getItem(set.get(), r, &start, &end, nullptr, 0, &err) != 0 || U_FAILURE(err)) {
            return false;  // a string item, which this property never has
        }
        for (UChar32 c = start; c <= end; ++c) {
            const auto cp = static_cast<std::uint32_t>(c);
            // The reference points into index_, which does not grow here, so it stays valid while
            // entries_ is resized below.
            std::uint16_t& block = index_[cp >> kBlockBits];
            if (block == 0) {
                // Block numbers are stored in 16 bits; a larger one would wrap round and point at
                // another block.
                if (entries_.size() / kBlockSize > 0xFFFF) return false;
                block = static_cast<std::uint16_t>(entries_.size() / kBlockSize);
                entries_.resize(entries_.size() + kBlockSize,
                                LowerEntry{0, 0, LowerEntry::kSame, 0});
            }
            // U+0041 is the first changing code point: its index slot 1 gets block 1, and its
            // entry goes to 64 + 1 = 65.
            entries_[(static_cast<std::size_t>(block) << kBlockBits) | (cp & (kBlockSize - 1))] =
                ProbeCodePoint(c);
        }
    }
    return true;
}

// U+0000..U+07FF in one flat array with their case properties, and the kernels' tables.
void LowerTable::BuildTwoByte() {
    std::vector<LowerEntry>& flat = two_byte_[0];
    flat.resize(0x800);
    for (std::uint32_t cp = 0; cp < 0x800; ++cp) {
        LowerEntry e = Lookup(cp);
        if (e.kind == LowerEntry::kSame) {
            // Entries from the shared block carry no bytes, so the code point's own UTF-8 is
            // computed: U+00E9 gives C3 and A9, packed as 0xA9C3.
            e.bytes = cp < 0x80 ? cp : (0xC0 | (cp >> 6)) | ((0x80 | (cp & 0x3F)) << 8);
            e.len = cp < 0x80 ? 1 : 2;
            e.kind = LowerEntry::kMapped;
        } else if (e.kind == LowerEntry::kContext) {
            e.len = 0;
        }
        e.flags = 0;
        if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED)) {
            e.flags |= LowerEntry::kCased;
        }
        if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASE_IGNORABLE)) {
            e.flags |= LowerEntry::kIgnorable;
        }
        flat[cp] = e;
    }
    // Capital sigma, when ICU maps it as the final-sigma rule says.
    bool ok_small = false, ok_final = false;
    if (IcuLower16(u"\u03A3", "", ok_small) == u"\u03C3" &&
        IcuLower16(u"A\u03A3", "", ok_final) == u"a\u03C2" && ok_small && ok_final) {
        // Only the flag is added; the entry stays kContext, so a reader that goes by kind or len
        // still treats sigma as depending on context. BuildKernelTables copies this array, so the
        // flag has to be set before it runs.
        flat[0x03A3].flags |= LowerEntry::kCapitalSigma;
    }
}

// The flat tables under the rules of Turkic and Lithuanian locales, and the kernels' tables.
void LowerTable::BuildKernelTables() {
    for (const LocaleRules rules : {LocaleRules::kTurkic, LocaleRules::kLithuanian}) {
        std::vector<LowerEntry>& flat = two_byte_[Slot(rules)];
        // Starting from the root array keeps the case flags, which the kernel tables need even for
        // letters that are reset to kContext below.
        flat = two_byte_[0];
        for (std::uint32_t cp = 0; cp < 0x800; ++cp) {
            if (LocaleSpecial(rules, cp)) {
                flat[cp].kind = LowerEntry::kContext;
                flat[cp].len = 0;
            }
        }
        // The forms these letters take without combining marks after them (Unicode's
        // SpecialCasing), checked against ICU.
        struct Form {
            std::uint32_t cp;
            const char16_t* icu_form;
            std::uint32_t bytes;
            std::uint8_t len;
            std::uint16_t flags;
        };
        const char* id = rules == LocaleRules::kTurkic ? "tr" : "lt";
        const Form turkic[] = {{'I', u"\u0131", 0xB1C4, 2, LowerEntry::kBeforeAscii},
                               {0x0130, u"i", 'i', 1, 0}};
        const Form lithuanian[] = {{'I', u"i", 'i', 1, LowerEntry::kBeforeAscii},
                                   {'J', u"j", 'j', 1, LowerEntry::kBeforeAscii},
                                   {0x012E, u"\u012F", 0xAFC4, 2, LowerEntry::kBeforeAscii}};
        const bool is_turkic = rules == LocaleRules::kTurkic;
        const Form* forms = is_turkic ? turkic : lithuanian;
        const std::size_t count = is_turkic ? std::size(turkic) : std::size(lithuanian);
        for (std::size_t k = 0; k < count; ++k) {
            const Form& f = forms[k];
            std::u16string alone;
            Append(alone, static_cast<UChar32>(f.cp));
            bool ok = false;
            // The space stands for a following character that is not a combining mark. If ICU
            // disagrees or fails, the letter keeps the kContext entry set above.
            if (IcuLower16(alone + u" ", id, ok) != std::u16string(f.icu_form) + u" " || !ok) {
                continue;
            }
            LowerEntry& e = flat[f.cp];
            e.kind = LowerEntry::kMapped;
            e.bytes = f.bytes;
            e.len = f.len;
            e.flags |= f.flags;
        }
    }
    // Third-byte tables, the same under every rules (their letters are all below U+0800).
    std::uint8_t third_of[16][32] = {};
    for (std::uint32_t lead = 0; lead < 16; ++lead) {
        for (std::uint32_t pair = 0; pair < 32; ++pair) {
            // One table serves two neighbouring second bytes, the lowest bit of the second byte
            // choosing the half. A value of 0 means the third byte is unchanged.
            std::array<std::uint8_t, 128> table{};
            bool any = false;
            for (std::uint32_t k = 0; k < 128; ++k) {
                const std::uint32_t second = 0x80 | (pair << 1) | (k >> 6), third = 0x80 | (k & 63);
                const std::uint32_t cp = (lead << 12) | ((second & 0x3F) << 6) | (k & 63);
                if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) continue;  // ill-formed
                const LowerEntry& e = Lookup(cp);
                if (e.kind == LowerEntry::kSame) continue;
                if (e.kind == LowerEntry::kMapped && e.len == 3 &&
                    (e.bytes & 0xFF) == (0xE0 | lead) && ((e.bytes >> 8) & 0xFF) == second) {
                    // The difference is kept modulo 256. U+1E00 (E1 B8 80) maps to U+1E01 (E1 B8
                    // 81), so lead 1, pair 28 holds 1 at position 0.
                    table[k] = static_cast<std::uint8_t>(((e.bytes >> 16) & 0xFF) - third);
                    any = true;
                } else {
                    // This mark cannot be mistaken for a difference, since two third bytes in
                    // 80..BF are at most 63 apart.
                    table[k] = 0x80;
                }
            }
            // Table numbers start at 1 and must fit in a byte, with 0 left for pairs without a
            // table. Pairs whose changes all need the 0x80 mark get none either, nor do pairs met
            // once 255 tables exist.
            if (any && third_.size() < 255 * 128) {
                third_.insert(third_.end(), table.begin(), table.end());
                third_of[lead][pair] = static_cast<std::uint8_t>(third_.size() / 128);
            }
        }
    }
    for (int slot = 0; slot < kRules; ++slot) {
        // The bits below are added with OR and three_lo is tested for 0, so the tables must start
        // zeroed, as make_unique's value-initialisation leaves a plain struct.
        auto t = std::make_unique<LowerKernelTables>();
        std::memcpy(t->third_of, third_of, sizeof third_of);
        KernelTwoByteTables(two_byte_[slot], &t->two);
        // A range has case mappings when one of its blocks of the index is not block 0.
        for (std::uint32_t lead = 0; lead < 16; ++lead) {
            for (std::uint32_t second = 0; second < 64; ++second) {
                // The lead's lowest bit and the second byte choose the slot, and the lead's next
                // three bits choose a bit in it. U+1E00 has lead 1 and second 0x38, so it sets bit
                // 1 of slot 0x78.
                const std::size_t at = ((lead & 1) << 6) | second;
                const auto bit = static_cast<std::uint8_t>(1u << ((lead >> 1) & 7));
                const std::uint32_t three = (lead << 12) | (second << 6);
                // A lead and second byte together span 64 code points, exactly one index block.
                // After lead E0, second bytes below A0 would be overlong forms and are left out.
                if (index_[three >> kBlockBits] != 0 && (lead != 0 || second >= 0x20)) {
                    t->three[at] |= bit;
                    t->lead3_bits[lead] = bit;
                    for (std::uint32_t low = 0; low < kBlockSize; ++low) {
                        if (Lookup(three | low).kind == LowerEntry::kSame) continue;
                        const auto third = static_cast<std::uint8_t>(0x80 | low);
                        // Leads with the same lowest bit share this slot, so the bounds cover the
                        // changing third bytes of all of them and can be wider than one lead
                        // needs. Zero is free to mean "not set" because third bytes start at 0x80.
                        if (t->three_lo[at] == 0 || third < t->three_lo[at]) {
                            t->three_lo[at] = third;
                        }
                        if (third > t->three_hi[at]) t->three_hi[at] = third;
                    }
                }
                const std::uint32_t four = ((lead & 7) << 18) | (second << 12);
                // A four-byte lead and second byte span 0x1000 code points, or 64 index blocks,
                // and one changing block is enough to set the bit. U+10400 marks lead 0, second
                // 0x10. Leads from 8 up skip the loop.
                for (std::uint32_t cp = four; lead < 8 && cp < four + 0x1000 && cp < kCodePoints;
                     cp += kBlockSize) {
                    if (index_[cp >> kBlockBits] != 0 && cp >= 0x10000) {
                        t->four[at] |= bit;
                        t->lead4_bits[lead] = bit;
                        break;
                    }
                }
            }
        }
        // These pointers are taken only now that the vectors have their final size, as later
        // growth would leave them dangling. Returning the LowerTable from FromIcu keeps them
        // valid, because moving a vector hands over its storage.
        t->third = third_.data();
        t->index = index_.data();
        t->entries = entries_.data();
        // The slot numbers are those of LowerTable::Slot; a change of order there must be made
        // here too.
        t->ascii_rule = slot == 1   ? kLowerAsciiStopI
                        : slot == 2 ? kLowerAsciiStopIJMark
                                    : kLowerAsciiRoot;
        kernel_[slot] = std::move(t);
    }
}

// True when lower-casing keeps every code point that the wide kernels pass through.
bool LowerTable::WideBlocksUnchanged() const {
    // The gap from FF21 to FF3A holds the full-width capitals, which do change, and D800..DFFF are
    // surrogates, which well-formed UTF-8 cannot contain.
    for (const auto& [lo, hi] : {std::pair<std::uint32_t, std::uint32_t>{0x3000, 0x9FFF},
                                 {0xAC00, 0xD7FF},
                                 {0xE000, 0xFF20},
                                 {0xFF3B, 0xFFFF}}) {
        for (std::uint32_t cp = lo; cp <= hi; ++cp) {
            if (Lookup(cp).kind != LowerEntry::kSame) return false;
        }
    }
    return true;
}

LowerTable LowerTable::FromIcu() {
    LowerTable t;
    // On failure ok() stays false, the two-byte arrays are empty and the kernel pointers null, so
    // callers must check ok() before using them.
    if (!t.AddChangingCodePoints()) return t;
    t.BuildTwoByte();
    t.BuildKernelTables();
    // A false result here does not fail the table: it is reported through wide_ok() alone, and
    // ok() still becomes true.
    t.wide_ok_ = t.WideBlocksUnchanged();
    t.ok_ = true;
    return t;
}

bool LocaleSpecial(LocaleRules rules, std::uint32_t cp) {
    if (rules == LocaleRules::kTurkic) return cp == 'I' || cp == 0x0130;
    if (rules == LocaleRules::kLithuanian) {
        // I, J and U+012E can get a form back in BuildKernelTables; U+00CC, U+00CD and U+0128 have
        // none there and remain kContext under Lithuanian rules.
        return cp == 'I' || cp == 'J' || cp == 0x012E || cp == 0x00CC || cp == 0x00CD ||
               cp == 0x0128;
    }
    return false;
}

const LowerTable& RootLowerTable() {
    // A failed build is kept as well: later calls return the same table with ok() false and do not
    // ask ICU again.
    static const LowerTable table = LowerTable::FromIcu();
    return table;
}

}  // namespace textkit::internal
