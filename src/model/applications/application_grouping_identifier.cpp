/*
 * Converts application identities to and from claim keys and looks up fixed positions among keys
 * that may be spelled differently. Normalizing, comparing and position lookup all parse through
 * fromClaimKey, so they agree on how a malformed key reads. Equality, ordering and hashing share
 * one notion of canonical equivalence and have to change together.
 */
#include "model/applications/application_grouping_identifier.h"

#include "foundation/base64.h"
#include "foundation/text/text.h"
#include "foundation/text/utf.h"

namespace zelmar {

namespace {

std::string customClaimKey(std::string_view text) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return std::string(kCustomClaimKeyPrefix) + base64Encode(bytes);
}

} // namespace

std::optional<ApplicationGroupingIdentifier>
ApplicationGroupingIdentifier::make(const std::optional<std::string>& bundleIdentifier,
                                    const ApplicationCustomizationOverride& override) {
    if (const std::string* custom = override.nonEmptyCustomIdentifier()) {
        return ApplicationGroupingIdentifier::custom(*custom);
    }
    if (!bundleIdentifier) {
        return std::nullopt;
    }
    return bundle(lowercased(*bundleIdentifier));
}

ApplicationGroupingIdentifier ApplicationGroupingIdentifier::fromClaimKey(std::string_view key) {
    if (!key.starts_with(kCustomClaimKeyPrefix)) {
        return bundle(lowercased(key));
    }
    const std::string_view payload = key.substr(kCustomClaimKeyPrefix.size());
    const auto bytes = base64Decode(payload);
    // Re-encoding rejects alternative spellings of the same bytes. "customAppId:QQ==" gives the
    // custom text "A", but "customAppId:QR==" cannot re-encode to itself and becomes the bundle
    // text "customappid:qr==", which parses as a bundle key again.
    if (!bytes || base64Encode(*bytes) != payload) {
        return bundle(lowercased(key));
    }
    std::string text(bytes->begin(), bytes->end());
    if (text.empty() || !isValidUtf8(text)) {
        return bundle(lowercased(key));
    }
    return custom(std::move(text));
}

std::string ApplicationGroupingIdentifier::normalizedClaimKey(std::string_view key) {
    const ApplicationGroupingIdentifier identifier = fromClaimKey(key);
    if (identifier.isCustom()) {
        return customClaimKey(precomposed(identifier.text()));
    }
    return identifier.text();
}

bool ApplicationGroupingIdentifier::claimKeysAreEquivalent(std::string_view a, std::string_view b) {
    return fromClaimKey(a) == fromClaimKey(b);
}

std::optional<std::string> ApplicationGroupingIdentifier::fixedPositionClaimKey(std::string_view key,
                                                                                const ApplicationPositions& positions) {
    const ApplicationGroupingIdentifier identifier = fromClaimKey(key);
    const std::string* smallest = nullptr;
    // The whole map is scanned because its byte order is not plain string order. With {"com.Foo":
    // 2, "com.foo": 5} and key "COM.FOO" the result is "com.Foo"; were its position 0, it would be
    // "com.foo".
    for (const auto& [candidate, position] : positions) {
        if (position != 0 && fromClaimKey(candidate) == identifier &&
            (!smallest || plainStringLess(candidate, *smallest))) {
            smallest = &candidate;
        }
    }
    return smallest ? std::optional<std::string>(*smallest) : std::nullopt;
}

std::optional<std::int64_t> ApplicationGroupingIdentifier::fixedPosition(std::string_view key,
                                                                         const ApplicationPositions& positions) {
    const auto found = fixedPositionClaimKey(key, positions);
    return found ? std::optional(positions.at(*found)) : std::nullopt;
}

std::string ApplicationGroupingIdentifier::claimKey() const {
    return isCustom() ? customClaimKey(text_) : text_;
}

// isAscii_ reads the member, since the parameter has been moved from; text_ must therefore stay
// declared before isAscii_.
ApplicationGroupingIdentifier::ApplicationGroupingIdentifier(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)), isAscii_(isAscii(text_)) {}

// Both texts must be ASCII to skip the canonical comparison: the Kelvin sign U+212A is canonically
// equal to the ASCII letter K.
bool ApplicationGroupingIdentifier::operator==(const ApplicationGroupingIdentifier& other) const {
    return kind_ == other.kind_ &&
           (text_ == other.text_ || (!(isAscii_ && other.isAscii_) && canonicallyEqual(text_, other.text_)));
}

bool plainStringLess(std::string_view a, std::string_view b) {
    // Raw bytes would misplace decomposed text: "e" followed by U+0301 starts below "f", but
    // composes to U+00E9 and sorts after it.
    if (isAscii(a) && isAscii(b)) {
        return a < b;
    }
    // UTF-8 byte order is Unicode scalar order.
    return precomposed(a) < precomposed(b);
}

} // namespace zelmar

// Has to agree with operator==, so non-ASCII text is composed first and U+212A hashes like "K";
// string and string_view hash equal characters alike.
std::size_t std::hash<zelmar::ApplicationGroupingIdentifier>::operator()(
    const zelmar::ApplicationGroupingIdentifier& identifier) const noexcept {
    const std::size_t kind = static_cast<std::size_t>(identifier.kind());
    const std::string& text = identifier.text();
    // ASCII text is already in its composed form.
    const std::size_t hash = identifier.textIsAscii() ? std::hash<std::string_view>()(text)
                                                      : std::hash<std::string>()(zelmar::precomposed(text));
    return kind * 0x9e3779b97f4a7c15ULL ^ hash;
}
