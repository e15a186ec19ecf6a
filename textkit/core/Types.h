// textkit/core/Types.h: the string constants that textkit exports.
//
// The constants are built when the library is loaded (in the order declared here) and are
// read-only afterwards, so any thread may read them at any time.
#ifndef TEXTKIT_CORE_TYPES_H
#define TEXTKIT_CORE_TYPES_H

#include <string>

#include "textkit/core/Export.h"

// The empty string, "".
TEXTKIT_EXPORT extern const std::string EMPTY_STRING;

// The usual list delimiter, ",".
TEXTKIT_EXPORT extern const std::string DEFAULT_DELIMITER;

// The loopback host name, "localhost".
TEXTKIT_EXPORT extern const std::string LOCAL_HOST;

#endif  // TEXTKIT_CORE_TYPES_H
