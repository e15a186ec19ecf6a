// fuzz/FuzzSupport.h: what every fuzz target shares.
//
// FuzzInput cuts the fuzzer's bytes into the arguments of a call (flags, small numbers, strings)
// so that one input always means the same call, under libFuzzer and under the replay driver.
// FUZZ_CHECK stops the process with a message when a property does not hold; libFuzzer then
// saves the input as a crash, and the replay driver (a CTest case) fails.
#ifndef TEXTKIT_FUZZ_FUZZSUPPORT_H
#define TEXTKIT_FUZZ_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace textkit::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - pos_; }

    // The next byte, or 0 once the input is used up.
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    bool flag() { return (byte() & 1) != 0; }

    char character() { return static_cast<char>(byte()); }

    // A string whose length is given by the next byte (at most 255, at most what remains).
    std::string shortString() {
        std::size_t n = byte();
        if (n > remaining()) n = remaining();
        return take(n);
    }

    // Everything that remains.
    std::string rest() { return take(remaining()); }

  private:
    std::string take(std::size_t n) {
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace textkit::fuzz

#endif  // TEXTKIT_FUZZ_FUZZSUPPORT_H
