#pragma once

// SavedApplicationDescriptor: an application a palette keeps showing after it quit: its bundle
// identifier, its name as shown, and where its bundle was. Stored as a dictionary with those keys
// (the location as its URL text, left out when absent); a bad required value fails the whole
// record. Equality compares all three fields.

#include <optional>
#include <string>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/url.h"

namespace zelmar {

struct SavedApplicationDescriptor {
    std::string bundleIdentifier;
    std::string localizedName;
    std::optional<Url> bundleURL;

    static SavedApplicationDescriptor decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const SavedApplicationDescriptor&) const = default;
};

} // namespace zelmar
