#pragma once
// Builds a little-endian byte string, whatever the machine's own order:
// integers are written by shifting, floats as the bits of their IEEE 754 form.
// The game's binary files (ghosts, replays) are written with it and read back
// with ByteReader.
//
//   qv::ByteWriter w;
//   w.raw("QVGHOST\0", 8); w.u16(1); w.f32(12.5f);
//   w.u32(qv::Crc32::of(w.bytes()));
//   std::string file = w.take();
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class ByteWriter {
public:
    void raw(const void* bytes, std::size_t n) { out_.append(static_cast<const char*>(bytes), n); }
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void i16(std::int16_t v) { put(static_cast<std::uint16_t>(v), 2); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    void i64(std::int64_t v) { put(static_cast<std::uint64_t>(v), 8); }
    void f32(float v);
    void f64(double v);
    // A u16 length, then the bytes. The caller keeps `s` within what its format allows
    // (and never over 65,535 bytes).
    void text16(std::string_view s);

    void reserve(std::size_t n) { out_.reserve(n); }
    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void put(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }

    std::string out_;
};

} // namespace qv
