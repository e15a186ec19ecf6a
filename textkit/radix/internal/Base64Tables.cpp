/*
 * Derives the lookup tables for both Base64 alphabets from two 64-character strings. The
 * byte-to-value table has to be filled first, because the shifted table is computed from it.
 */
#include "textkit/radix/internal/Base64Tables.h"

namespace textkit::internal {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr Base64Tables MakeTables() {
    Base64Tables t{};
    const char* alphabets[2] = {kStandard, kUrl};
    for (int a = 0; a < 2; ++a) {
        for (int c = 0; c < 256; ++c) t.values[a][c] = kBase64Invalid;
        for (int v = 0; v < 64; ++v) {
            t.chars[a][v] = alphabets[a][v];
            t.values[a][static_cast<unsigned char>(alphabets[a][v])] =
                static_cast<unsigned char>(v);
        }
        // A valid entry stays within bits 0 to 23, so ORing the four lookups of a group leaves bit
        // 24 free as the error flag. For example, 'B' (value 1) at k = 1 gives 1 << 12 = 4096.
        for (int k = 0; k < 4; ++k) {
            for (int c = 0; c < 256; ++c) {
                const unsigned v = t.values[a][c];
                t.shifted[a][k][c] =
                    v == kBase64Invalid ? kBase64InvalidBit : std::uint32_t{v} << (18 - 6 * k);
            }
        }
        // v = 66 splits into 66 >> 6 = 1 and 66 & 63 = 2, which gives "BC".
        for (int v = 0; v < 4096; ++v) {
            t.pairs[a][v][0] = alphabets[a][v >> 6];
            t.pairs[a][v][1] = alphabets[a][v & 63];
        }
    }
    return t;
}

}  // namespace

// Computed by the compiler: constant data, no start-up work.
constexpr Base64Tables kBase64Tables = MakeTables();

}  // namespace textkit::internal
