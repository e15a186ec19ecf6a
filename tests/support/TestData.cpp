/*
 * Makes repeatable random strings and exact-size heap copies; the seeded overload delegates to the
 * generator one, so equal seeds and lengths give equal bytes.
 */
#include "support/TestData.h"

#include <cstring>

namespace textkit::test {

std::string RandomBytes(std::size_t n, std::mt19937& rng) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    return RandomBytes(n, rng);
}

std::unique_ptr<char[]> ExactCopy(const std::string& s) {
    auto buf = std::make_unique<char[]>(s.size());
    // An empty string yields a non-null pointer with no readable bytes.
    if (!s.empty()) std::memcpy(buf.get(), s.data(), s.size());
    return buf;
}

}  // namespace textkit::test
