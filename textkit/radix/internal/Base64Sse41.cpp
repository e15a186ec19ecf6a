// SSE4.1 Base64 bulk loops: 12 bytes <-> 16 characters per step. Compiled with -mssse3
// -msse4.1 and run only when the CPU has both.
#include "textkit/radix/internal/Base64KernelFns.h"
#include "textkit/radix/internal/Base64Sse.h"

namespace textkit::internal {

std::size_t Base64EncodeSse41(const unsigned char* in, std::size_t n, char* out,
                              Base64Alphabet alphabet) {
    const Sse41Consts c = MakeSse41Consts(alphabet);
    EncodeTail128(in, 0, n, out, c, alphabet);
    return n / 3 * 3;
}

std::size_t Base64EncodeLinesSse41(const unsigned char* in, std::size_t n, char* out,
                                   std::size_t lineBytes, Base64Alphabet alphabet) {
    const Sse41Consts c = MakeSse41Consts(alphabet);
    const std::size_t lines = n / lineBytes, lineChars = lineBytes / 3 * 4;
    for (std::size_t l = 0; l < lines; ++l) {
        EncodeTail128(in, 0, lineBytes, out, c, alphabet);
        out[lineChars] = '\n';
        in += lineBytes;
        out += lineChars + 1;
    }
    return lines * lineBytes;
}

std::size_t Base64DecodeSse41(const char* in, std::size_t n, unsigned char* out,
                              Base64Alphabet alphabet) {
    return DecodeTail128(in, 0, n, out, MakeSse41Consts(alphabet), alphabet);
}

Base64LinesDecoded Base64DecodeLinesSse41(const char* in, std::size_t n, unsigned char* out,
                                          std::size_t lineChars, bool crlf,
                                          Base64Alphabet alphabet) {
    return Base64DecodeLinesWith(Base64DecodeSse41, in, n, out, lineChars, crlf, alphabet);
}

}  // namespace textkit::internal
