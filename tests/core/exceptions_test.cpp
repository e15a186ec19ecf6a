/*
 * Checks the text and type string that the library's exceptions report, that BadFileException can
 * be caught as itself or through its bases, and the values of the shared string constants. Each
 * test builds its own objects and shares no state with the others.
 */
#include "textkit/core/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "textkit/core/Types.h"

namespace {

TEST(Exceptions, WhatIsTheMessageExactly) {
    for (const std::string message : {"Bad File ", "", " padded ", "multi\nline"}) {
        SCOPED_TRACE(message);
        // The message is a std::string, so what() is compared by content, not by address.
        EXPECT_EQ(BaseException(message).what(), message);
        EXPECT_EQ(BadFileException(message).what(), message);
    }
}

TEST(Exceptions, TypeIsBaseExceptionForEveryClass) {
    EXPECT_EQ(BaseException("x").getType(), "BaseException");
    // Binding to a const reference keeps the temporary alive to the end of the test.
    const BaseException& as_base = BadFileException("x");
    EXPECT_EQ(as_base.getType(), "BaseException");
    // getType returns a copy: changing it does not change the next result.
    std::string copy = as_base.getType();
    copy[0] = 'X';
    EXPECT_EQ(as_base.getType(), "BaseException");
}

TEST(Exceptions, BadFileIsCaughtByEveryBase) {
    try {
        throw BadFileException("Bad File ");
    } catch (const BaseException& e) {
        EXPECT_STREQ(e.what(), "Bad File ");
    }
    try {
        throw BadFileException("Bad File ");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Bad File ");
    }
    EXPECT_THROW(throw BadFileException(""), BadFileException);
}

TEST(Constants, Values) {
    EXPECT_TRUE(EMPTY_STRING.empty());
    EXPECT_EQ(DEFAULT_DELIMITER, ",");
    EXPECT_EQ(DEFAULT_DELIMITER.size(), 1u);
    EXPECT_EQ(LOCAL_HOST, "localhost");
}

}  // namespace
