/*
 * Writes floats by copying their bits into integers of the same size, and strings behind a
 * two-byte length.
 */
#include "engine/data/ByteWriter.h"

#include <cstring>

namespace qv {

void ByteWriter::f32(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    u32(b);
}

void ByteWriter::f64(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    u64(b);
}

void ByteWriter::text16(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    out_.append(s.data(), s.size());
}

} // namespace qv
