// textkit/radix/internal/RadixAlphabets.h: the alphabets of RFC 4648, of "0x" hexadecimal
// text, of Base2, Z85 and Base58, each spelled out once.
//
// k*Chars are the characters, usable in constant expressions (Base64::rstr is computed from
// kBase64Chars); k*Alphabet are the kernels' descriptions of them (RadixAlphabet.h), built from
// the same characters at compile time in RadixAlphabets.cpp. Portable code only: files built
// with instruction-set flags include RadixAlphabet.h and take an alphabet by reference.
#ifndef TEXTKIT_RADIX_INTERNAL_RADIXALPHABETS_H
#define TEXTKIT_RADIX_INTERNAL_RADIXALPHABETS_H

#include "textkit/radix/internal/RadixAlphabet.h"

namespace textkit::internal {

inline constexpr char kBase64Chars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";  // RFC 4648 section 4
inline constexpr char kBase64UrlChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";        // section 5
inline constexpr char kBase32Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";     // section 6
inline constexpr char kBase32HexChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";  // section 7
inline constexpr char kBase16Chars[] = "0123456789ABCDEF";                     // section 8
inline constexpr char kHexChars[] = "0123456789abcdef";  // "0x" hexadecimal text
inline constexpr char kBase2Chars[] = "01";
// ZeroMQ RFC 32 (Z85).
inline constexpr char kZ85Chars[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
// The Bitcoin Base58 alphabet: no "0", "O", "I" or "l".
inline constexpr char kBase58Chars[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

extern const RadixAlphabet kBase64Alphabet;
extern const RadixAlphabet kBase64UrlAlphabet;
extern const RadixAlphabet kBase32Alphabet;
extern const RadixAlphabet kBase32HexAlphabet;
// Base16 and hex text: the same digits but for their case, which is the case encoding writes;
// both read digits in either case.
extern const RadixAlphabet kBase16Alphabet;
extern const RadixAlphabet kHexAlphabet;
// Base2: "0" and "1", a byte's most (Msbf) or least (Lsbf) significant bit first.
extern const RadixAlphabet kBase2MsbfAlphabet;
extern const RadixAlphabet kBase2LsbfAlphabet;
extern const RadixAlphabet kZ85Alphabet;
extern const RadixAlphabet kBase58Alphabet;

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_RADIXALPHABETS_H
