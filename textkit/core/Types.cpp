#include "textkit/core/Types.h"

// Defined in one translation unit, in this order, so they are built in this order at load time
// and destroyed in the reverse order at unload.
const std::string EMPTY_STRING = "";
const std::string DEFAULT_DELIMITER = ",";
const std::string LOCAL_HOST = "localhost";
