#pragma once

// Bundles: an application bundle's identity and information property list. `open` answers a
// bundle only when Contents/Info.plist reads as a dictionary (read with a size cap, since bundles
// come from outside); nothing otherwise. Synchronous, safe from any thread.
//
// `infoBool` reads a key the way the system reads Boolean Info.plist values: a Boolean as itself,
// a number as non-zero, a string as true when it is "YES", "true" or a non-zero number (letter case
// ignored); anything else, or no value, is false.

#include "foundation/plist/plist_value.h"
#include "foundation/url.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform {

struct Bundle {
    Url url;
    PlistValue info;

    // CFBundleIdentifier; nothing when absent or empty.
    std::optional<std::string> identifier() const;
    const PlistValue* infoValue(std::string_view key) const;
    bool infoBool(std::string_view key) const;
};

class Bundles {
public:
    virtual ~Bundles() = default;

    virtual std::optional<Bundle> open(const Url& url) const = 0;
};

} // namespace zelmar::platform
