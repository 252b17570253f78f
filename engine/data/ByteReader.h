#pragma once
// Reads a little-endian byte string field by field, never past its end. Every
// read names the field it reads; the first one that would run past the end
// sets the error to "truncated: the file ends inside <field>", and from then
// on every read fails and leaves its value alone. The error goes to a string
// the caller owns, so a parser can add its own checks to the same message.
//
//   std::string error;
//   qv::ByteReader r(bytes, error);
//   std::uint16_t version = 0; float time = 0;
//   r.u16(version, "the version");
//   r.f32(time, "the clear time");
//   if (!r.ok()) return false; // error says which field the file ends in
//   if (time < 0) return r.fail("the clear time is negative");
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class ByteReader {
public:
    // Reads from `at` on (clamped to the end).
    ByteReader(std::string_view bytes, std::string& error, std::size_t at = 0);

    bool u8(std::uint8_t& v, const char* what) { return integer(v, what); }
    bool u16(std::uint16_t& v, const char* what) { return integer(v, what); }
    bool u32(std::uint32_t& v, const char* what) { return integer(v, what); }
    bool u64(std::uint64_t& v, const char* what) { return integer(v, what); }
    // Two's complement, as written by ByteWriter.
    bool i16(std::int16_t& v, const char* what) { return integer(v, what); }
    bool i32(std::int32_t& v, const char* what) { return integer(v, what); }
    bool i64(std::int64_t& v, const char* what) { return integer(v, what); }
    bool f32(float& v, const char* what);
    bool f64(double& v, const char* what);
    // A u16 length, then that many bytes; a length over `maxBytes` fails with
    // "<what> is N bytes long (at most maxBytes)".
    bool text16(std::string& s, std::size_t maxBytes, const char* what);
    // Steps over `n` bytes (padding, a field this reader does not need).
    bool skip(std::size_t n, const char* what);

    // Sets the error unless one is already set; always false, so that
    // `return r.fail(...)` ends a parse.
    bool fail(std::string why);
    bool ok() const { return error_.empty(); }
    std::size_t position() const { return at_; }
    std::size_t left() const { return in_.size() - at_; }

private:
    // Whether `n` more bytes are there; sets the error if not.
    bool take(std::size_t n, const char* what);
    bool get(std::uint64_t& v, std::size_t n, const char* what);
    template <class T> bool integer(T& v, const char* what) {
        std::uint64_t x;
        if (!get(x, sizeof(T), what)) return false;
        v = static_cast<T>(x); // keeps the low bytes; modular for the signed types
        return true;
    }

    std::string_view in_;
    std::size_t at_;
    std::string& error_;
};

} // namespace qv
