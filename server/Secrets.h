#pragma once
// The players' secrets: 128 random bits each, handed out once inside a token
// "<player id>.<32 hex digits>", kept only as SHA-256 of a per-player random
// salt and the secret, and compared in constant time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Secrets {
public:
    static constexpr size_t kSecretBytes = 16;
    static constexpr size_t kSaltBytes = 16;

    // Bytes from the system's cryptographic generator.
    static std::string randomBytes(size_t n);
    static std::string hex(std::string_view bytes);
    static std::string sha256(std::string_view bytes);
    static std::string hashSecret(std::string_view salt, std::string_view secret);
    // Equal length and bytes, in a time that does not depend on where they differ.
    static bool sameBytes(std::string_view a, std::string_view b);

    static std::string token(std::int64_t playerId, std::string_view secret);
    struct TokenParts {
        std::int64_t playerId = 0;
        std::string secret; // the 16 bytes
    };
    // Empty for anything that is not a token's shape.
    static std::optional<TokenParts> parseToken(std::string_view token);

    // `n` characters of the alphabet, drawn evenly.
    static std::string randomText(size_t n, std::string_view alphabet);
};
