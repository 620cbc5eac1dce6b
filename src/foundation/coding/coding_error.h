#pragma once

// DecodingError and EncodingError: the only exceptions of keyed coding. Decoders throw them and
// the code that reads stored data catches them (a record that fails is skipped or replaced, and
// the error is logged).
//
// `codingPath()` is where the problem is; for keyNotFound it ends with the missing key.
// `description()` is one readable line, used verbatim inside log lines:
//   Type mismatch at items[2].name: expected a string but found an integer (42).
//   Key not found at items[2].name: no value for this key.
//   Value not found at items[3]: the array ends after 3 elements.
//   Data corrupted at style: unknown raw value "tiles" (expected one of "grid", "list").

#include <exception>
#include <string>
#include <string_view>

#include "foundation/coding/coding_key.h"
#include "foundation/error.h"

namespace zelmar {

class PlistValue;

class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    // `expected` names what was wanted ("a string"); the found value is summarised.
    static DecodingError typeMismatch(CodingPath path, std::string_view expected, const PlistValue& found);
    static DecodingError keyNotFound(CodingPath containerPath, std::string_view key);
    static DecodingError valueNotFound(CodingPath path, std::string detail);
    static DecodingError dataCorrupted(CodingPath path, std::string detail);

    Kind kind() const { return kind_; }
    const CodingPath& codingPath() const { return codingPath_; }
    // What went wrong, without the location.
    const std::string& detail() const { return detail_; }
    std::string description() const;
    const char* what() const noexcept override { return description_.c_str(); }

private:
    DecodingError(Kind kind, CodingPath path, std::string detail);

    Kind kind_;
    CodingPath codingPath_;
    std::string detail_;
    std::string description_;
};

// The Cocoa error a failed decoding reports: value-not-found for a missing key or value, else
// read-corrupt; its description is the decoding error's.
Error decodingFailure(const DecodingError& error);

class EncodingError : public std::exception {
public:
    // A value that cannot be represented, e.g. an enumeration value outside its raw-value table.
    static EncodingError invalidValue(CodingPath path, std::string detail);

    const CodingPath& codingPath() const { return codingPath_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    EncodingError(CodingPath path, std::string detail);

    CodingPath codingPath_;
    std::string description_;
};

} // namespace zelmar
