#include "foundation/uuid.h"

#include "foundation/bytes.h"

#include <array>
#include <random>
#include <sys/random.h>

namespace zelmar {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Where each byte's two digits start in the canonical text; the hyphens fill the gaps.
constexpr std::array<std::size_t, 16> kDigitOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::size_t, 4> kHyphenOffsets = {8, 13, 18, 23};
constexpr std::size_t kTextLength = 36;

} // namespace

Uuid Uuid::random() {
    // The kernel's random source, so identifiers from several threads and processes never share a
    // seed; one call per identifier (random_device's default source, the processor's seed
    // instruction, takes about 0.1 ms per identifier, which a large import pays thousands of times).
    ByteArray bytes;
    if (::getentropy(bytes.data(), bytes.size()) != 0) {
        thread_local std::random_device source;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t word = source();
            for (std::size_t j = 0; j < 4; ++j) {
                bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
            }
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != kTextLength) {
        return std::nullopt;
    }
    for (const std::size_t offset : kHyphenOffsets) {
        if (text[offset] != '-') {
            return std::nullopt;
        }
    }
    ByteArray bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(text[kDigitOffsets[i]]);
        const int low = hexDigitValue(text[kDigitOffsets[i] + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return Uuid(bytes);
}

std::string Uuid::uuidString() const {
    std::string text(kTextLength, '-');
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        text[kDigitOffsets[i]] = kHexDigits[bytes_[i] >> 4];
        text[kDigitOffsets[i] + 1] = kHexDigits[bytes_[i] & 0x0F];
    }
    return text;
}

} // namespace zelmar

std::size_t std::hash<zelmar::Uuid>::operator()(const zelmar::Uuid& uuid) const noexcept {
    const auto& bytes = uuid.bytes();
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
