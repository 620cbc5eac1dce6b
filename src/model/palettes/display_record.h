#pragma once

// DisplayRecord: the remembered identity of a display the user has attached. Palettes refer to
// displays by the record's `id`, so a palette finds its display again after it was detached,
// renamed or moved to another port.
//
// Read strictly: "id", "displayID", "name" and "isBuiltIn" are required, the optional texts are
// read when present, and any value of the wrong kind makes the whole record unreadable (the store
// skips it). Optional fields are left out when absent. Equality compares all eight fields.

#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/uuid.h"

namespace zelmar {

struct DisplayRecord {
    Uuid id;
    std::string displayID;
    std::string name;
    std::optional<std::string> customName;
    std::optional<std::string> vendorID;
    std::optional<std::string> productID;
    std::optional<std::string> serialNumber;
    bool isBuiltIn = false;

    // The user's name for the display when it has one, else `fallbackName()`.
    std::string displayName() const;
    // The system's name, else the display identity text, else the record's UUID text; "Unknown
    // Display" counts as no name.
    std::string fallbackName() const;
    // `displayName()`, followed by " (" and the shortest prefix (at least 5 digits) of the record's
    // identifier that tells it apart, and ")", when another record of `records` shows the same name
    // (letter case ignored).
    std::string disambiguatedDisplayName(const std::vector<DisplayRecord>& records) const;

    static DisplayRecord decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const DisplayRecord&) const = default;
};

} // namespace zelmar
