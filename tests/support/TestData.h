// tests/support/TestData.h: inputs shared by the tests, fuzz targets and benchmarks.
#ifndef TEXTKIT_TESTS_SUPPORT_TESTDATA_H
#define TEXTKIT_TESTS_SUPPORT_TESTDATA_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

// Defined where a process's memory is not the program's own: sanitizers add theirs to every
// process, and so does an emulator running a cross build's tests (TEXTKIT_TEST_EMULATED). Tests
// of peak memory keep their relative bounds there and skip the absolute ones.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TEXTKIT_TEST_EMULATED)
#define TEXTKIT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TEXTKIT_TEST_SANITIZED 1
#endif
#endif

namespace textkit::test {

// `n` bytes drawn from `rng`, one call per byte (a test's later draws depend on this).
std::string RandomBytes(std::size_t n, std::mt19937& rng);

// `n` bytes from a generator seeded with `seed`: the same bytes on every run.
std::string RandomBytes(std::size_t n, std::uint32_t seed);

// A copy of `s` in a heap block of exactly its size, so that AddressSanitizer reports any read
// past its end.
std::unique_ptr<char[]> ExactCopy(const std::string& s);

}  // namespace textkit::test

#endif  // TEXTKIT_TESTS_SUPPORT_TESTDATA_H
