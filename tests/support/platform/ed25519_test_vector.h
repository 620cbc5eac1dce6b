#pragma once

// RFC 8032's second Ed25519 test vector: the public key and the signature of the one-byte message
// 0x72 ("r"), for tests of signed update archives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::test_support {

inline std::vector<std::uint8_t> bytesFromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

inline const std::vector<std::uint8_t> kEd25519PublicKey =
    bytesFromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
inline const std::vector<std::uint8_t> kEd25519Signature =
    bytesFromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c3"
                 "87b2eaeb4302aeeb00d291612bb0c00");
inline constexpr char kEd25519SignedByte = 'r';

} // namespace zelmar::test_support
