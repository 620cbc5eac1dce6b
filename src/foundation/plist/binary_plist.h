#pragma once

// The binary property-list format ("bplist00"), read and written without outside help so that
// every offset, length and reference in untrusted data is checked before it is followed.
// Used through foundation/property_list.h; errors are plain reasons that the caller wraps.

#include <cstdint>
#include <span>
#include <string>

#include "foundation/bytes.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_read_helpers.h"
#include "foundation/plist/plist_value.h"

namespace zelmar::plist {

inline constexpr std::string_view kBinaryMagic = "bplist";

// Large files are read in parts with the helpers (plist_read_helpers.h).
Expected<PlistValue, std::string> readBinaryPlist(std::span<const std::uint8_t> data, std::size_t maxDepth,
                                                  const PlistReadHelpers& helpers = {});

// The value must have passed plistWriteProblem: strings are valid UTF-8. Fails with the reason when
// readBinaryPlist would refuse the file it makes: more references to shared strings than its
// expansion budget allows.
Expected<Bytes, std::string> writeBinaryPlist(const PlistValue& value);

// The bytes `value`'s objects take in a binary property list whose references and offsets take
// `refSize` and `offsetSize` bytes: its distinct strings, numbers, Booleans and dates once, every
// other object, and the references and offsets to them; without the header and the
// trailer. What putting the value into a file of that kind adds to it at most. The value must have
// passed plistWriteProblem.
std::uint64_t binaryPlistObjectBytes(const PlistValue& value, std::uint8_t refSize, std::uint8_t offsetSize);

} // namespace zelmar::plist
