#pragma once

// Reading a localized strings table (an ".strings" file) into its pairs of texts. Two forms are read,
// as the system reads them:
// - the old text form, `"key" = "value";` pairs with /* */ and // comments, in UTF-8 or in UTF-16
//   with a byte order mark; a bare `"key";` maps the key to itself, and words of letters, digits
//   and `_ . - $ : /` need no quotes; escapes are \n \t \r \" \\ \uXXXX (UTF-16 units, surrogate
//   pairs joined) and octal \NNN;
// - a property list (binary or XML) whose root is a dictionary; entries that are not texts are
//   left out.
// Damaged input gives nothing rather than a part of the table; a later pair replaces an earlier one
// with the same key.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace zelmar {

using StringsTable = std::map<std::string, std::string, std::less<>>;

std::optional<StringsTable> readStringsTable(std::span<const std::uint8_t> data);

} // namespace zelmar
