#pragma once
// What the fuzz drivers share: the entry point both the libFuzzer build and
// the seeded mutation loop (FuzzLoop.cpp) call, and a check that stops the
// run loudly, so that either front end keeps the input that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #cond);                     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline std::string fuzzText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
