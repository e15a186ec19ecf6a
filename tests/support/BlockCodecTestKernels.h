// tests/support/BlockCodecTestKernels.h: every set of bulk loops the block codecs can run with
// on this CPU, for tests, fuzz targets and benchmarks.
#ifndef TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H
#define TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H

#include <string>
#include <vector>

#include "textkit/codec/BlockCodec.h"
#include "textkit/codec/internal/BlockCodecImpl.h"
#include "textkit/codec/internal/Encodings.h"
#include "textkit/core/internal/CpuFeatures.h"
#include "textkit/radix/internal/RadixKernels.h"

namespace textkit::test {

struct NamedLoops {
    std::string name;
    internal::BulkLoops loops;
};

// The bulk loops of every kernel row this CPU supports for `e`, most demanding first, then
// "none" (the portable code alone).
inline std::vector<NamedLoops> LoopsFor(Encoding e) {
    const internal::BlockTraits& t = *internal::TraitsOf(e);
    std::vector<NamedLoops> all;
    internal::ForEachSupportedKernel(internal::kRadixKernels, [&](const auto& k) {
        all.push_back({std::string(t.info.name) + "/" + k.name, internal::LoopsOf(t, &k)});
    });
    all.push_back({std::string(t.info.name) + "/none", internal::LoopsOf(t, nullptr)});
    return all;
}

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_BLOCKCODECTESTKERNELS_H
