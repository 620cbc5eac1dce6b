/*
 * Builds the exceptions of keyed coding and turns a decoding failure into a Cocoa error. The
 * static factories are the way in, since the constructors are private; each fixes the kind and the
 * wording, and the constructor then formats the full line once and stores it. Because the line is
 * stored, what() can return a pointer into it without formatting or allocating.
 */
#include "foundation/coding/coding_error.h"

#include <fmt/format.h>

#include "foundation/plist/plist_value.h"

namespace zelmar {
namespace {

std::string_view kindText(DecodingError::Kind kind) {
    switch (kind) {
    case DecodingError::Kind::typeMismatch:
        return "Type mismatch";
    case DecodingError::Kind::keyNotFound:
        return "Key not found";
    case DecodingError::Kind::valueNotFound:
        return "Value not found";
    case DecodingError::Kind::dataCorrupted:
        return "Data corrupted";
    }
    return "Decoding failed";
}

} // namespace

// Members are initialized in declaration order, so description_ has to stay declared after the
// other three: it is formatted from the members, because the parameters have already been moved
// from.
DecodingError::DecodingError(Kind kind, CodingPath path, std::string detail)
    : kind_(kind), codingPath_(std::move(path)), detail_(std::move(detail)),
      description_(fmt::format("{} at {}: {}.", kindText(kind_), describeCodingPath(codingPath_), detail_)) {}

DecodingError DecodingError::typeMismatch(CodingPath path, std::string_view expected, const PlistValue& found) {
    return DecodingError(
        Kind::typeMismatch, std::move(path),
        fmt::format("expected {} but found {} ({})", expected, describeKind(found.kind()), found.summary()));
}

DecodingError DecodingError::keyNotFound(CodingPath containerPath, std::string_view key) {
    // The path arrives by value, so adding the missing key leaves the caller's container path
    // unchanged when an lvalue is passed.
    containerPath.emplace_back(std::string(key));
    return DecodingError(Kind::keyNotFound, std::move(containerPath), "no value for this key");
}

DecodingError DecodingError::valueNotFound(CodingPath path, std::string detail) {
    return DecodingError(Kind::valueNotFound, std::move(path), std::move(detail));
}

DecodingError DecodingError::dataCorrupted(CodingPath path, std::string detail) {
    return DecodingError(Kind::dataCorrupted, std::move(path), std::move(detail));
}

std::string DecodingError::description() const {
    return description_;
}

// The detail is not kept on its own as in DecodingError; it survives only inside the description.
EncodingError::EncodingError(CodingPath path, std::string detail)
    : codingPath_(std::move(path)),
      description_(fmt::format("Invalid value at {}: {}.", describeCodingPath(codingPath_), detail)) {}

EncodingError EncodingError::invalidValue(CodingPath path, std::string detail) {
    return EncodingError(std::move(path), std::move(detail));
}

Error decodingFailure(const DecodingError& error) {
    // Type mismatches and corrupt data share one code, so only the description tells them apart
    // afterwards.
    const auto code =
        error.kind() == DecodingError::Kind::keyNotFound || error.kind() == DecodingError::Kind::valueNotFound
            ? CocoaError::coderValueNotFound
            : CocoaError::coderReadCorrupt;
    return Error::cocoa(code, error.description());
}

} // namespace zelmar
