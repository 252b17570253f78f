/*
 * Decodes fields by checking the length in take() before at_ moves. The caller's error string is
 * the only failure state, so text already in it at construction makes every read fail.
 */
#include "engine/data/ByteReader.h"

#include <cstring>
#include <fmt/format.h>

namespace qv {

ByteReader::ByteReader(std::string_view bytes, std::string& error, std::size_t at)
    : in_(bytes), at_(at < bytes.size() ? at : bytes.size()), error_(error) {}

// Compares with what is left instead of adding n to the position, so a huge n cannot wrap around.
bool ByteReader::take(std::size_t n, const char* what) {
    if (!ok()) return false;
    if (left() < n) return fail(fmt::format("truncated: the file ends inside {}", what));
    return true;
}

bool ByteReader::get(std::uint64_t& v, std::size_t n, const char* what) {
    if (!take(n, what)) return false;
    v = 0;
    // Bytes 34 12 (hex) give 0x34 | 0x12 << 8 = 0x1234. The unsigned char cast keeps bytes above
    // 0x7F from sign-extending.
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
    at_ += n;
    return true;
}

bool ByteReader::f32(float& v, const char* what) {
    std::uint32_t b;
    if (!u32(b, what)) return false;
    std::memcpy(&v, &b, 4);
    return true;
}

bool ByteReader::f64(double& v, const char* what) {
    std::uint64_t b;
    if (!u64(b, what)) return false;
    std::memcpy(&v, &b, 8);
    return true;
}

bool ByteReader::text16(std::string& s, std::size_t maxBytes, const char* what) {
    std::uint16_t n;
    if (!u16(n, what)) return false;
    // The length is already consumed here, so position() stands after it when this fails.
    if (n > maxBytes)
        return fail(fmt::format("{} is {} bytes long (at most {})", what, n, maxBytes));
    if (!take(n, what)) return false;
    s.assign(in_.substr(at_, n));
    at_ += n;
    return true;
}

bool ByteReader::skip(std::size_t n, const char* what) {
    if (!take(n, what)) return false;
    at_ += n;
    return true;
}

bool ByteReader::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
}

} // namespace qv
