// Every set of bulk loops the block codecs can run with on this CPU, for tests and benchmarks.
#ifndef TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H
#define TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H

#include <string>
#include <vector>

#include "textkit/codec/BlockCodec.h"
#include "textkit/radix/internal/Base64Kernels.h"
#include "textkit/codec/internal/BlockCodecImpl.h"
#include "textkit/radix/internal/BlockKernels.h"

namespace textkit::test {

struct NamedLoops {
    std::string name;
    internal::BulkLoops loops;
};

// The bulk loops of every kernel this CPU supports for `e`, most demanding first, then "none"
// (the portable code alone).
inline std::vector<NamedLoops> LoopsFor(Encoding e) {
    std::vector<NamedLoops> all;
    switch (e) {
        case Encoding::Base16:
            internal::ForEachSupportedKernel(internal::kBase16Kernels, [&](const auto& k) {
                all.push_back({std::string("base16/") + k.name, {k.encode, k.decode}});
            });
            break;
        case Encoding::Base32:
            internal::ForEachSupportedKernel(internal::kBase32Kernels, [&](const auto& k) {
                all.push_back({std::string("base32/") + k.name, {k.encode, k.decode}});
            });
            break;
        case Encoding::Base32Hex:
            internal::ForEachSupportedKernel(internal::kBase32Kernels, [&](const auto& k) {
                all.push_back({std::string("base32hex/") + k.name, {k.encodeHex, k.decodeHex}});
            });
            break;
        case Encoding::Base64:
        case Encoding::Base64Url:
            internal::ForEachSupportedKernel(internal::kBase64Kernels, [&](const auto& k) {
                internal::BulkLoops loops;
                loops.encode64 = k.encode;
                loops.decode64 = k.decode;
                loops.alphabet = e == Encoding::Base64 ? internal::Base64Alphabet::kStandard
                                                       : internal::Base64Alphabet::kUrl;
                all.push_back({std::string(EncodingName(e)) + "/" + k.name, loops});
            });
            break;
    }
    all.push_back({std::string(EncodingName(e)) + "/none", {nullptr, nullptr}});
    return all;
}

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H
