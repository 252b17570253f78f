/*
 * Computes the checksum one byte at a time through a table built at compile time, keeping the
 * running register between add() calls.
 */
#include "engine/data/Crc32.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entry i is byte i after eight single-bit steps, which add() then covers with one lookup.
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

} // namespace

std::uint32_t Crc32::of(std::string_view bytes) {
    Crc32 crc;
    crc.add(bytes);
    return crc.value();
}

void Crc32::add(std::string_view bytes) {
    std::uint32_t c = state_;
    for (unsigned char b : bytes)
        c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    state_ = c;
}

} // namespace qv
