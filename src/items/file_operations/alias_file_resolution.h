#pragma once

// AliasFileResolution: what resolving a Finder alias file found: the alias's target, that the file
// is no alias (or could not be read as one), or an alias whose target cannot be found. Two values
// are equal when their kinds are and, for a target, their URLs.

#include "foundation/url.h"

#include <optional>

namespace zelmar {

class AliasFileResolution {
public:
    enum class Kind { target, notAnAlias, unresolvable };

    static AliasFileResolution target(Url url) { return AliasFileResolution(Kind::target, std::move(url)); }
    static AliasFileResolution notAnAlias() { return AliasFileResolution(Kind::notAnAlias, std::nullopt); }
    static AliasFileResolution unresolvable() { return AliasFileResolution(Kind::unresolvable, std::nullopt); }

    Kind kind() const { return kind_; }
    // The target's URL; nothing unless the kind is `target`.
    const std::optional<Url>& targetURL() const { return targetURL_; }

    bool operator==(const AliasFileResolution&) const = default;

private:
    AliasFileResolution(Kind kind, std::optional<Url> url) : kind_(kind), targetURL_(std::move(url)) {}

    Kind kind_;
    std::optional<Url> targetURL_;
};

} // namespace zelmar
