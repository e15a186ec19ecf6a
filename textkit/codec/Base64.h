// textkit/codec/Base64.h: the Base64 text codec of RFC 4648 (section 4 alphabet: "A"-"Z",
// "a"-"z", "0"-"9", "+", "/", with "=" for padding), with optional 76-character lines.
//
// The encoder follows the standard exactly. The decoder is tolerant: it never rejects text and
// never reports malformed input, it decodes what it can (see Base64::Decode). For strict
// decoding that reports the first bad character, use the block codecs of BlockCodec.h.
//
// Threads: the classes hold no data and the tables are constant, so any number of threads may
// use one instance, or several, at once, as long as each call has its own `out`.
//
// Speed: the work runs on the fastest kernel this CPU supports (KernelName() below names the
// tiers), chosen once per process; every kernel gives the same result. `out` keeps its
// capacity between calls, so a reused output string costs no allocation.
//
// Example:
//     Base64 b64;
//     std::string text, bytes;
//     b64.Encode("Man", text, false);    // text == "TWFu", returns 0
//     b64.Decode(text, bytes, false);    // bytes == "Man", returns 0
//     b64.Decode("TWE=\r\n", bytes, false);  // bytes == "Ma"
#ifndef TEXTKIT_CODEC_BASE64_H
#define TEXTKIT_CODEC_BASE64_H

#include <string>

#include "textkit/core/Export.h"

// The interface of a text codec, and the line wrapping it shares.
class TEXTKIT_EXPORT Base64Base {
  public:
    virtual ~Base64Base();

    // Replaces `out` by the text of the bytes of `in`, in 76-character lines separated by a
    // line feed when `lineBreaks`. Returns 0, or 1 (and an empty `out`) when `in` is empty.
    virtual int Encode(const std::string& in, std::string& out, bool lineBreaks) = 0;

    // Replaces `out` by the bytes that the text `in` denotes. Returns 0, or 1 (and an empty
    // `out`) when `in` is empty.
    virtual int Decode(const std::string& in, std::string& out, bool lineBreaks) = 0;

    // Replaces `out` by `in` with a line feed after every `lineLength` characters: between
    // every two full lines, none at the end (a text of exactly `lineLength` characters gets
    // none). `in` and `out` may be the same string.
    // Example: Format("abcdef", out, 2) gives "ab\ncd\nef".
    // A `lineLength` of 0 puts one line feed before the first character.
    void Format(const std::string& in, std::string& out, unsigned long lineLength);

    // Replaces `out` by `in` without the line feeds that Format(..., lineLength) puts in: a
    // line feed is removed only where it follows exactly `lineLength` characters of a line.
    // Once a line turns out longer, no later line feed is removed. `in` and `out` may be the
    // same string.
    // Example: Extract("ab\ncd\nef", out, 2) gives "abcdef"; Extract("abc\nd", out, 2) gives
    // "abc\nd".
    void Extract(const std::string& in, std::string& out, unsigned long lineLength);

    // The line feed (10) that Format puts in and Extract takes out.
    static const char linebreak;
};

// Base64 with the standard alphabet.
class TEXTKIT_EXPORT Base64 : public Base64Base {
  public:
    // Replaces `out` by the Base64 text of `in`: four characters for every three bytes, the
    // last group padded with "=" or "==". With `lineBreaks` the text is cut into lines of 76
    // characters with a line feed between them (as Format(text, out, 76)).
    // Returns 0, or 1 (and an empty `out`) when `in` is empty. `in` and `out` may be the same
    // string.
    // Example: "Man" gives "TWFu", "Ma" gives "TWE=", "M" gives "TQ==".
    int Encode(const std::string& in, std::string& out, bool lineBreaks) override;

    // Replaces `out` by the bytes of the Base64 text `in`. With `lineBreaks` the line feeds
    // that Encode puts in are removed first (as Extract(in, text, 76)).
    // The text is read in groups of four characters, each giving up to three bytes:
    //   - carriage returns and line feeds are skipped where a group would start (so text
    //     wrapped at 76 with "\n" or "\r\n" line ends decodes the same with or without
    //     `lineBreaks`); inside a group they count as characters;
    //   - a character outside the alphabet (any byte above 127 included) reads as "A", i.e. 0;
    //   - the first byte of a group is always written; the second unless the group's third
    //     character is "=", the third unless its fourth character is "=", each tested on its
    //     own ("TW=u" gives "M" and 0x2E; "====" gives one zero byte);
    //   - one to three characters left at the end are ignored ("TWF" gives nothing).
    // Never fails on any text: returns 0, or 1 (and an empty `out`) when `in` is empty. `in`
    // and `out` may be the same string.
    int Decode(const std::string& in, std::string& out, bool lineBreaks) override;

    // The 64 characters of the alphabet, indexed by a 6-bit value.
    static const char* const bstr;

    // The value of each character code below 128: 0 to 63 for the alphabet ("A" 0 ... "/"
    // 63), 0 for every other code ("=", carriage return and line feed included).
    static const unsigned char rstr[128];

    // The name of the kernel the codec runs on this machine: "avx512", "avx2", "sse41" or
    // "scalar" on x86-64, "neon" or "scalar" on AArch64 (TEXTKIT_FORCE_KERNEL can force one).
    static const char* KernelName();
};

#endif  // TEXTKIT_CODEC_BASE64_H
