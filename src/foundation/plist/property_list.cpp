/*
 * Reads and writes whole property lists, in memory or as files, on top of the binary and XML
 * codecs. Reading detects the format from the first bytes and calls the matching reader. Writing
 * first walks the value for content the format cannot carry, and only then encodes it. The file
 * functions wrap the in-memory ones with a size limit and put the path into coding errors.
 */
#include "foundation/plist/property_list.h"

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/iso8601.h"
#include "foundation/plist/binary_plist.h"
#include "foundation/plist/xml_plist.h"
#include "foundation/text/utf.h"

namespace zelmar {
namespace {

// The reason must be a clause without a final period, since it is set after a colon and the period
// is added here. The same holds for readError().
Error writeError(const std::string& reason) {
    return Error::cocoa(CocoaError::propertyListWriteInvalid,
                        fmt::format("The property list cannot be written: {}.", reason));
}

Error readError(const std::string& reason) {
    return Error::cocoa(CocoaError::propertyListReadCorrupt,
                        fmt::format("The data couldn’t be read because it isn’t in the correct format: {}.", reason));
}

bool hasXmlForbiddenCharacter(std::string_view text) {
    for (const char c : text) {
        // Without the cast, a signed char would make bytes from 0x80 up negative and so below
        // 0x20, and accented letters would be refused. Bytes of multi-byte UTF-8 sequences are all
        // 0x80 or above, so testing single bytes is enough.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return true;
        }
    }
    return false;
}

// Both formats need valid UTF-8, but only XML refuses control characters: a string with byte 0x01
// passes for binary and fails for XML.
std::optional<std::string> textProblem(std::string_view text, PlistFormat format, std::string_view what) {
    if (!isValidUtf8(text)) {
        return fmt::format("{} is not valid UTF-8", what);
    }
    if (format == PlistFormat::xml && hasXmlForbiddenCharacter(text)) {
        return fmt::format("{} holds a control character that XML cannot carry", what);
    }
    return std::nullopt;
}

// Walks the tree depth first and returns the first problem found. The depth is the number of
// containers around the value, so one at exactly kMaxPlistDepth passes and one a level deeper
// fails. Testing it on entry also bounds the recursion.
std::optional<std::string> writeProblem(const PlistValue& value, PlistFormat format, std::size_t depth) {
    if (depth > kMaxPlistDepth) {
        return fmt::format("the value nests deeper than {} levels", kMaxPlistDepth);
    }
    if (const auto* text = value.asString()) {
        return textProblem(*text, format, "a string");
    }
    if (const auto date = value.asDate(); date && !isSupportedDate(*date)) {
        return "a date lies outside the years 1710 to 2261";
    }
    // The value is const, so the const accessors are chosen and checking a shared tree copies none
    // of its nodes.
    if (const auto* array = value.asArray()) {
        for (const auto& element : *array) {
            if (auto problem = writeProblem(element, format, depth + 1)) {
                return problem;
            }
        }
    }
    if (const auto* dictionary = value.asDictionary()) {
        for (const auto& [key, element] : *dictionary) {
            if (auto problem = textProblem(key, format, "a dictionary key")) {
                return problem;
            }
            if (auto problem = writeProblem(element, format, depth + 1)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PlistFormat> detectPlistFormat(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The binary mark must be at the very first byte; the byte order mark and white space are
    // skipped only for XML.
    if (text.starts_with(plist::kBinaryMagic)) {
        return PlistFormat::binary;
    }
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size() &&
           (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n')) {
        ++start;
    }
    // For a byte order mark followed by a newline and '<', the scan starts at 3 and stops at 4.
    // Data of white space alone ends with start equal to the size, hence the bounds test. Any text
    // that opens with '<' counts as XML here, and the reader decides whether it is a property
    // list.
    if (start < text.size() && text[start] == '<') {
        return PlistFormat::xml;
    }
    return std::nullopt;
}

Expected<PlistValue, Error> readPlist(std::span<const std::uint8_t> data, const PlistReadHelpers& helpers) {
    const auto format = detectPlistFormat(data);
    if (!format) {
        // Empty data has no format either, but gets a message of its own.
        return unexpected(readError(data.empty() ? "the data is empty" : "the data is not a property list"));
    }
    auto value = *format == PlistFormat::binary
                     ? plist::readBinaryPlist(data, kMaxPlistDepth, helpers)
                     : plist::readXmlPlist(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                           kMaxPlistDepth);
    if (!value) {
        return unexpected(readError(value.error()));
    }
    // The codec's result carries a different error type, so the value is moved out of it into a
    // new result.
    return std::move(*value);
}

Expected<PlistValue, Error> readPlistFile(const std::filesystem::path& path, const PlistReadHelpers& helpers) {
    auto contents = readFileContents(path, kMaxPlistFileSize);
    if (!contents) {
        return unexpected(std::move(contents).error());
    }
    auto value = readPlist(contents->bytes(), helpers);
    if (!value) {
        Error error = std::move(value).error();
        // readPlist() sees only bytes, so the path is added here.
        error.filePath = path.string();
        return unexpected(std::move(error));
    }
    return value;
}

std::optional<std::string> plistWriteProblem(const PlistValue& value, PlistFormat format) {
    return writeProblem(value, format, 0);
}

Expected<Bytes, Error> writePlist(const PlistValue& value, PlistFormat format) {
    // Checked before encoding because the XML writer returns plain text and has no way to report a
    // failure. The binary writer can still fail, and its reason is passed on below.
    if (auto problem = plistWriteProblem(value, format)) {
        return unexpected(writeError(*problem));
    }
    if (format == PlistFormat::binary) {
        Expected<Bytes, std::string> data = plist::writeBinaryPlist(value);
        if (!data) {
            return unexpected(writeError(data.error()));
        }
        return std::move(*data);
    }
    const std::string text = plist::writeXmlPlist(value);
    return Bytes(text.begin(), text.end());
}

Expected<Bytes, Error> writePlistFileData(const PlistValue& value, PlistFormat format) {
    Expected<Bytes, Error> data = writePlist(value, format);
    // The size is known only after encoding. The limit is the one readPlistFile() reads with, and
    // a result of exactly that size is accepted.
    if (data && data->size() > kMaxPlistFileSize) {
        return unexpected(writeError(fmt::format("it would take {} bytes, more than the {} bytes a property-list "
                                                 "file may hold",
                                                 data->size(), kMaxPlistFileSize)));
    }
    return data;
}

std::uint64_t binaryPlistGrowth(const PlistValue& value) {
    // Four bytes reach every offset of such a file and number more objects than it can hold.
    constexpr std::uint8_t kLargestSize = 4;
    // Four bytes give 1 << 32 = 4294967296 offsets. Raising the file limit beyond that stops the
    // build here until the size is raised too.
    static_assert(kMaxPlistFileSize <= std::uint64_t{1} << (8 * kLargestSize));
    return plist::binaryPlistObjectBytes(value, kLargestSize, kLargestSize);
}

Expected<void, Error> writePlistFile(const std::filesystem::path& path, const PlistValue& value, PlistFormat format) {
    // The data is complete before the file is touched, so a value that cannot be encoded leaves an
    // existing file as it was.
    auto data = writePlistFileData(value, format);
    if (!data) {
        Error error = std::move(data).error();
        error.filePath = path.string();
        return unexpected(std::move(error));
    }
    return writeFileAtomically(path, *data);
}

} // namespace zelmar
