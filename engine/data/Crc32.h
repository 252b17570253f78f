#pragma once
// CRC-32 (the common zlib / PNG polynomial, reflected 0xEDB88320) of a byte
// string. Files the game writes itself (ghosts, replays) end with one so that
// a damaged or truncated copy is told apart from a good one.
//
//   std::uint32_t sum = qv::Crc32::of(bytes);
//   qv::Crc32 running; running.add(part1); running.add(part2); running.value();
#include <cstdint>
#include <string_view>

namespace qv {

class Crc32 {
public:
    static std::uint32_t of(std::string_view bytes);

    void add(std::string_view bytes);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

} // namespace qv
