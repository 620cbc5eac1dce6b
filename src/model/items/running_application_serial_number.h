#pragma once

// RunningApplicationSerialNumber: the serial number the system's application registry gives every
// application process it registers, as its two 32-bit halves. Equality and hashing take both halves
// in order.
//
// Stored form: a keyed record with exactly "highPart" and "lowPart". Item customizations persist it,
// so the form must stay readable; a missing half or one outside the unsigned 32-bit range fails the
// decode. `description()` is the text used in log lines: "ASN <high>:<low>" in decimal.

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelmar {

struct RunningApplicationSerialNumber {
    std::uint32_t highPart = 0;
    std::uint32_t lowPart = 0;

    static RunningApplicationSerialNumber decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    std::string description() const;
    bool operator==(const RunningApplicationSerialNumber&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::RunningApplicationSerialNumber> {
    std::size_t operator()(const zelmar::RunningApplicationSerialNumber& serialNumber) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{serialNumber.highPart} << 32) | serialNumber.lowPart);
    }
};
