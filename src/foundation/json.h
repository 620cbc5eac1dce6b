#pragma once

// JSON ↔ PlistValue, for the simulated world's scenario files and other hand-written documents.
//
// Reading:
// - objects become dictionaries in the order written; a key given twice keeps its first
//   position and its last value;
// - integers stay integers (negative ones signed, others signed unless they need the unsigned
//   form); integers beyond 64 bits, fractions and exponents become reals;
// - true/false become booleans;
// - null: an object member whose value is null is dropped (it reads as an absent key, which is
//   what keyed decoding's decodeIfPresent gives for null); null anywhere else (an array element,
//   the whole document) is an error naming its path, since dropping it would shift positions;
// - errors are Cocoa-domain propertyListReadCorrupt with the line and column.
//
// Writing: dictionaries keep their order; reals always carry a fraction or exponent ("2.0"), so
// they read back as reals; dates become ISO 8601 strings ("2024-03-05T14:07:09.25Z") and data
// becomes Base64 strings, the text forms keyed decoding accepts for dates and Bytes. NaN and
// infinities have no JSON form and make writing fail (Cocoa propertyListWriteInvalid), as do
// strings that are not valid UTF-8.

#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

namespace zelmar {

enum class JsonStyle { compact, pretty };

Expected<PlistValue, Error> parseJson(std::string_view text);
Expected<std::string, Error> writeJson(const PlistValue& value, JsonStyle style = JsonStyle::pretty);

} // namespace zelmar
