#pragma once

// ApplicationGroupingIdentifier: the identity of an application for fixed positions, claims and
// saved applications: its bundle identifier (lower-cased), or a custom application identifier.
//
// Its text form, the claim key, is the bundle identifier itself, or "customAppId:" followed by the
// standard base64 of the custom identifier's UTF-8 bytes. Any text parses: a key without the exact
// prefix, or whose payload is not canonical base64 of non-empty UTF-8, reads as a bundle key.
// Claim keys are compared with `claimKeysAreEquivalent`, never as plain texts: custom identifiers
// compare by canonical equivalence (case-sensitively), bundle keys without regard to letter case.
//
// Lower-casing is locale-independent; "plain string order" is the order of the NFC forms by
// Unicode scalar.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/items/application_customization_override.h"

namespace zelmar {

// Fixed positions of applications in a palette, keyed by claim key; 0 means no fixed position.
using ApplicationPositions = std::map<std::string, std::int64_t>;

class ApplicationGroupingIdentifier {
public:
    enum class Kind { bundle, custom };

    static ApplicationGroupingIdentifier bundle(std::string text) { return {Kind::bundle, std::move(text)}; }
    static ApplicationGroupingIdentifier custom(std::string text) { return {Kind::custom, std::move(text)}; }

    // A custom identifier when the override is resolved with a non-empty identifier, else the
    // lower-cased bundle identifier, else nothing.
    static std::optional<ApplicationGroupingIdentifier> make(const std::optional<std::string>& bundleIdentifier,
                                                             const ApplicationCustomizationOverride& override);
    static ApplicationGroupingIdentifier fromClaimKey(std::string_view key);
    static std::string normalizedClaimKey(std::string_view key);
    static bool claimKeysAreEquivalent(std::string_view a, std::string_view b);
    // The smallest key (plain string order) of `positions` equivalent to `key` whose position is
    // not 0, and its position.
    static std::optional<std::string> fixedPositionClaimKey(std::string_view key,
                                                            const ApplicationPositions& positions);
    static std::optional<std::int64_t> fixedPosition(std::string_view key, const ApplicationPositions& positions);

    Kind kind() const { return kind_; }
    bool isCustom() const { return kind_ == Kind::custom; }
    const std::string& text() const { return text_; }
    bool textIsAscii() const { return isAscii_; }
    std::string claimKey() const;

    // Equal when the kinds match and the texts are canonically equivalent.
    bool operator==(const ApplicationGroupingIdentifier& other) const;

private:
    ApplicationGroupingIdentifier(Kind kind, std::string text);

    Kind kind_;
    std::string text_;
    // ASCII text is in its composed form already: two such texts are equivalent only when equal.
    bool isAscii_ = true;
};

inline constexpr std::string_view kCustomClaimKeyPrefix = "customAppId:";

// Whether `a` sorts before `b` in plain string order (NFC forms compared by Unicode scalar).
bool plainStringLess(std::string_view a, std::string_view b);

} // namespace zelmar

template <> struct std::hash<zelmar::ApplicationGroupingIdentifier> {
    std::size_t operator()(const zelmar::ApplicationGroupingIdentifier& identifier) const noexcept;
};
