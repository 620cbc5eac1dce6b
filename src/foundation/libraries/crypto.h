#pragma once

// SHA-256, HMAC-SHA-256 and Ed25519 verification through the system's libcrypto, loaded on first
// use: it takes milliseconds and more than a megabyte to map, and most runs never check a digest or
// a signature. Where the library cannot be loaded every function answers a failure (nothing, or
// false), so a check that needs it fails closed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelmar {

inline constexpr const char* kCryptoLibrary = "libcrypto.so.3";

using Sha256Digest = std::array<std::uint8_t, 32>;

// A digest taken in pieces, as a file is read.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False once this or an earlier step failed.
    bool update(std::span<const std::uint8_t> bytes);
    // The digest of everything added; nothing when a step failed. Ends the digest.
    std::optional<Sha256Digest> finish();

private:
    void* context_ = nullptr;
    bool failed_ = false;
};

std::optional<Sha256Digest> hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

// Whether `signature` is the Ed25519 signature of `message` under the raw 32-byte `publicKey`.
bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature);

// For secrets: the time taken depends on the lengths only, not on where the texts differ.
bool constantTimeEquals(std::string_view first, std::string_view second);

std::string lowercaseHex(std::span<const std::uint8_t> bytes);

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace zelmar
