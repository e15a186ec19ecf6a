// textkit/radix/internal/RadixAlphabets.h: the alphabets of RFC 4648 and of "0x" hexadecimal
// text, each spelled out once.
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

extern const RadixAlphabet kBase64Alphabet;
extern const RadixAlphabet kBase64UrlAlphabet;
extern const RadixAlphabet kBase32Alphabet;
extern const RadixAlphabet kBase32HexAlphabet;
// Base16 and hex text: the same digits but for their case, which is the case encoding writes;
// both read digits in either case.
extern const RadixAlphabet kBase16Alphabet;
extern const RadixAlphabet kHexAlphabet;

}  // namespace textkit::internal

#endif  // TEXTKIT_RADIX_INTERNAL_RADIXALPHABETS_H
