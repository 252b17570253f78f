#pragma once
// What the fuzz drivers share: the entry point both the libFuzzer build and
// the seeded mutation loop (FuzzLoop.cpp) call, and a check that stops the
// run loudly, so that either front end keeps the input that broke it.
#include "engine/data/Crc32.h"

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

// The bytes with their last four replaced by the CRC-32 (little-endian) of
// the rest, as the game's checksummed files end: a mutated file fed this way
// reaches the checks that stand behind the checksum.
inline std::string withFittingChecksum(std::string bytes) {
    if (bytes.size() < 4) return bytes;
    bytes.resize(bytes.size() - 4);
    uint32_t crc = qv::Crc32::of(bytes);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

// Gives `check` the bytes as they are, then with a fitting checksum.
template <class Check> void asTheyAreAndResealed(const uint8_t* data, size_t size, Check check) {
    const std::string bytes = fuzzText(data, size);
    check(bytes);
    if (bytes.size() >= 4) check(withFittingChecksum(bytes));
}
