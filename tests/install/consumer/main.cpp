// A program that uses textkit the way a consumer does: through the installed headers only.
#include <textkit/core/Exceptions.h>
#include <textkit/core/Types.h>
#include <textkit/strings/StringUtils.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> parts;
    StringUtils::split(&parts, " a , b ", DEFAULT_DELIMITER[0], true);
    if (parts.size() != 2 || parts[0] != "a" || parts[1] != "b") return 1;
    try {
        throw BadFileException("Bad File ");
    } catch (const BaseException& e) {
        if (e.getType() != "BaseException") return 1;
    }
    std::puts("consumer ok");
    return 0;
}
