/*
 * Stateless helpers that make, format, hash and check the players' secrets. token() writes what
 * parseToken() reads back: a decimal id, a dot and the secret in lower-case hex. The random
 * helpers draw on OpenSSL's generator and throw when it fails.
 */
#include "server/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>

std::string Secrets::randomBytes(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("the system's random generator failed");
    return out;
}

std::string Secrets::hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string Secrets::sha256(std::string_view bytes) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
    return std::string(reinterpret_cast<const char*>(md), sizeof md);
}

std::string Secrets::hashSecret(std::string_view salt, std::string_view secret) {
    // Salt first, with nothing between, so storing and checking must both pass the two in this
    // order.
    std::string both(salt);
    both.append(secret);
    return sha256(both);
}

bool Secrets::sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Secrets::token(std::int64_t playerId, std::string_view secret) {
    return std::to_string(playerId) + "." + hex(secret);
}

std::optional<Secrets::TokenParts> Secrets::parseToken(std::string_view token) {
    size_t dot = token.find('.');
    // At most 18 digits, so the sum below cannot overflow 64 bits: the largest id is 10^18 - 1.
    if (dot == std::string_view::npos || dot == 0 || dot > 18) return std::nullopt;
    std::int64_t id = 0;
    for (size_t i = 0; i < dot; ++i) {
        char c = token[i];
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    std::string_view h = token.substr(dot + 1);
    // Checked before the loop below, which reads two digits at a time and needs an even length.
    if (h.size() != kSecretBytes * 2 || id <= 0) return std::nullopt;
    TokenParts p;
    p.playerId = id;
    for (size_t i = 0; i < h.size(); i += 2) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = h[i + k];
            // Upper-case digits give -1 and are refused, so a secret has one spelling.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        p.secret += static_cast<char>(v);
    }
    return p;
}

// The alphabet must have 1 to 256 characters. With 62 of them, 256 % 62 = 8 puts the limit at 248,
// so bytes 248 to 255 are skipped and each character stands for exactly 4 byte values.
std::string Secrets::randomText(size_t n, std::string_view alphabet) {
    std::string out;
    // Bytes at or past the largest multiple of the alphabet's size are drawn
    // again, so every character is equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    while (out.size() < n) {
        for (unsigned char c : randomBytes(n * 2)) {
            if (c >= limit) continue;
            out += alphabet[c % alphabet.size()];
            if (out.size() == n) break;
        }
    }
    return out;
}
