#pragma once

// Reading and writing property-list data and files, binary ("bplist00") and XML.
//
// Reading detects the format from the data. Damaged, truncated or hostile input never crashes and
// never yields made-up values: it gives a Cocoa-domain error (code propertyListReadCorrupt) whose
// description says what is wrong. Files are written with writeFileAtomically.
//
// What survives a round trip:
// - binary: everything a PlistValue holds; dates are stored as a double of seconds, so they
//   keep about a tenth of a microsecond today (a date read from a file is written back as read);
// - XML: everything, except that dates keep whole seconds (the XML form has no fraction).
// Signed and unsigned integers read back as signed unless the value needs the unsigned form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_read_helpers.h"
#include "foundation/plist/plist_value.h"

namespace zelmar {

enum class PlistFormat { binary, xml };

// The format the data is in, judged from its first bytes; nothing when it is neither.
std::optional<PlistFormat> detectPlistFormat(std::span<const std::uint8_t> data);

// Large binary data is read in parts with the helpers (plist_read_helpers.h); the result is the same.
Expected<PlistValue, Error> readPlist(std::span<const std::uint8_t> data, const PlistReadHelpers& helpers = {});
// Reads a regular file of at most kMaxPlistFileSize bytes (see readFile for what else is refused).
Expected<PlistValue, Error> readPlistFile(const std::filesystem::path& path, const PlistReadHelpers& helpers = {});

// Far above any real settings or bundle file; a larger one is treated as damaged rather than read.
inline constexpr std::size_t kMaxPlistFileSize = 64 * 1024 * 1024;

// Fails (Cocoa propertyListWriteInvalid) for values the format cannot hold (see plistWriteProblem)
// and for binary data that readPlist would refuse: more references to shared strings than its
// expansion budget allows.
Expected<Bytes, Error> writePlist(const PlistValue& value, PlistFormat format);
// writePlist's data for a file, refused the same way when it is larger than kMaxPlistFileSize: no
// file is written that readPlistFile refuses.
Expected<Bytes, Error> writePlistFileData(const PlistValue& value, PlistFormat format);
Expected<void, Error> writePlistFile(const std::filesystem::path& path, const PlistValue& value, PlistFormat format);
// What adding `value` to a binary property-list file of at most kMaxPlistFileSize bytes adds to it
// at most: its objects, with the references and offsets to them in the largest size such a file
// needs; strings it shares with the file counted as its own. The value must be one writePlist
// writes.
std::uint64_t binaryPlistGrowth(const PlistValue& value);

// Why `value` cannot be written in `format`, or nothing when it can. Both formats refuse strings
// and keys that are not valid UTF-8, dates outside isSupportedDate (iso8601.h) and nesting deeper
// than kMaxPlistDepth; XML also refuses the control characters XML cannot carry (all below U+0020
// except tab, line feed and return).
std::optional<std::string> plistWriteProblem(const PlistValue& value, PlistFormat format);
inline bool isValidBinaryPlist(const PlistValue& value) {
    return !plistWriteProblem(value, PlistFormat::binary).has_value();
}

// Containers nested deeper than this are refused on reading and writing, so hostile input cannot
// exhaust the stack.
inline constexpr std::size_t kMaxPlistDepth = 512;

} // namespace zelmar
