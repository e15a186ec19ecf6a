// The generated version header agrees with the project's version, in every form it offers.
#include <gtest/gtest.h>

#include <string>

#include "textkit/core/Version.h"

namespace {

TEST(VersionTest, MacrosSpellTheProjectVersion) {
    const std::string parts = std::to_string(TEXTKIT_VERSION_MAJOR) + "." +
                              std::to_string(TEXTKIT_VERSION_MINOR) + "." +
                              std::to_string(TEXTKIT_VERSION_PATCH);
    EXPECT_EQ(parts, TEXTKIT_PROJECT_VERSION);
    EXPECT_STREQ(TEXTKIT_VERSION_STRING, TEXTKIT_PROJECT_VERSION);
    EXPECT_EQ(TEXTKIT_VERSION,
              TEXTKIT_VERSION_MAJOR * 10000 + TEXTKIT_VERSION_MINOR * 100 + TEXTKIT_VERSION_PATCH);
}

// Usable in the preprocessor, where a program tests for a release.
#if !(TEXTKIT_VERSION >= 10000 && TEXTKIT_VERSION_MAJOR >= 1)
#error "TEXTKIT_VERSION does not evaluate in #if"
#endif

}  // namespace
