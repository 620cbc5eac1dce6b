#pragma once

// The running process an application customization was made from: its process identifier, the
// system's serial number of the application when known, its launch date when known, and the
// standardized path of its bundle. Stored as keyed records whose keys are the field names; an
// optional key that is present but unreadable fails the whole record. Equality is field by field.

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "model/items/running_application_serial_number.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar {

struct RunningApplicationCustomizationProvenance {
    std::int32_t processIdentifier = 0;
    std::optional<RunningApplicationSerialNumber> applicationSerialNumber;
    std::optional<PlistDate> launchDate;
    std::string sourcePath;

    static RunningApplicationCustomizationProvenance decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const RunningApplicationCustomizationProvenance&) const = default;
};

} // namespace zelmar
