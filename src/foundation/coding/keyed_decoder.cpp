/*
 * Walks stored dictionaries and arrays and converts single values to C++ types, throwing
 * DecodingError with the place of the problem. The two decoder classes only borrow their container
 * through a pointer, so the stored data must outlive them. The functions in coding_detail do the
 * conversions, and the decodeValue template in the header picks one by target type. They take a
 * CodingLocation, which is expanded into a real path when an error is thrown or a nested decoder
 * needs its own copy.
 */
#include "foundation/coding/keyed_decoder.h"

#include <cmath>

#include <fmt/format.h>

#include "foundation/base64.h"
#include "foundation/iso8601.h"

namespace zelmar {

// This form owns its path from the start and leaves origin_ null, so it does not depend on any
// enclosing location.
KeyedDecoder::KeyedDecoder(const PlistDictionary& dictionary, CodingPath codingPath)
    : dictionary_(&dictionary), codingPath_(std::move(codingPath)) {}

// This form leaves codingPath_ empty and keeps a pointer to the origin, so reading a record in
// place builds no path unless one is asked for.
KeyedDecoder::KeyedDecoder(const PlistDictionary& dictionary, const CodingLocation& origin)
    : dictionary_(&dictionary), origin_(&origin) {}

// The constructors guarantee that either codingPath_ is filled or origin_ is set, so the
// dereference is valid. The built path is cached in a mutable member, which is why this const
// method writes.
const CodingPath& KeyedDecoder::codingPath() const {
    if (!codingPath_) {
        codingPath_ = origin_->path();
    }
    return *codingPath_;
}

KeyedDecoder KeyedDecoder::forValue(const PlistValue& value, CodingPath codingPath) {
    return KeyedDecoder(coding_detail::expectDictionary(value, CodingLocation(codingPath)), std::move(codingPath));
}

const PlistValue& KeyedDecoder::require(std::string_view key) const {
    const PlistValue* value = find(key);
    if (!value) {
        throw DecodingError::keyNotFound(codingPath(), key);
    }
    return *value;
}

KeyedDecoder KeyedDecoder::nestedDecoder(std::string_view key) const {
    const CodingLocation here = location(key);
    // The nested decoder gets a finished path because the location is a local that ends with this
    // call, while the decoder is returned to the caller.
    return KeyedDecoder(coding_detail::expectDictionary(require(key), here), here.path());
}

UnkeyedDecoder KeyedDecoder::nestedUnkeyedDecoder(std::string_view key) const {
    const CodingLocation here = location(key);
    return UnkeyedDecoder(coding_detail::expectArray(require(key), here), here.path());
}

UnkeyedDecoder::UnkeyedDecoder(const PlistArray& array, CodingPath codingPath)
    : array_(&array), codingPath_(std::move(codingPath)) {}

UnkeyedDecoder UnkeyedDecoder::forValue(const PlistValue& value, CodingPath codingPath) {
    return UnkeyedDecoder(coding_detail::expectArray(value, CodingLocation(codingPath)), std::move(codingPath));
}

const PlistValue& UnkeyedDecoder::currentRawValue() const {
    if (isAtEnd()) {
        // The path names the index just past the last element, so an array of 3 reports index 3.
        throw DecodingError::valueNotFound(
            CodingLocation(codingPath_, index_).path(),
            fmt::format("the array ends after {} {}", count(), count() == 1 ? "element" : "elements"));
    }
    return (*array_)[index_];
}

// Does nothing at the end, so the index never passes the count through this method.
void UnkeyedDecoder::skip() {
    if (!isAtEnd()) {
        ++index_;
    }
}

KeyedDecoder UnkeyedDecoder::nestedDecoder() {
    const CodingLocation location(codingPath_, index_);
    KeyedDecoder decoder(coding_detail::expectDictionary(currentRawValue(), location), location.path());
    // Advances only once the nested decoder exists. If the array has ended or the element is not a
    // dictionary, the exception leaves the position where it was and the caller can still inspect
    // or skip the element.
    ++index_;
    return decoder;
}

UnkeyedDecoder UnkeyedDecoder::nestedUnkeyedDecoder() {
    const CodingLocation location(codingPath_, index_);
    UnkeyedDecoder decoder(coding_detail::expectArray(currentRawValue(), location), location.path());
    // As in nestedDecoder, a throw above leaves the position on the same element.
    ++index_;
    return decoder;
}

namespace coding_detail {
namespace {

std::string integerTypeName(bool isSigned, int bits) {
    return fmt::format("{}Int{}", isSigned ? "" : "U", bits);
}

// Marked noreturn so that callers can end with it and need no return statement after it.
[[noreturn]] void throwMismatch(const CodingLocation& location, std::string_view expected, const PlistValue& found) {
    throw DecodingError::typeMismatch(location.path(), expected, found);
}

// The value is a number but not one the target can hold, so this is corrupt data and not a type
// mismatch. Callers pass the stored value, so the message shows what the document contains.
[[noreturn]] void throwDoesNotFit(const CodingLocation& location, const PlistValue& found, bool isSigned, int bits) {
    throw DecodingError::dataCorrupted(
        location.path(), fmt::format("number {} does not fit in {}", found.summary(), integerTypeName(isSigned, bits)));
}

// A real that is a whole number inside [-2^63, 2^64) as an integer of either signedness.
PlistValue wholeNumber(double real, const PlistValue& found, const CodingLocation& location, bool isSigned, int bits) {
    // Rejects NaN and the infinities as well as fractions: 5.0 passes, 5.5 does not.
    if (!std::isfinite(real) || std::trunc(real) != real) {
        throwDoesNotFit(location, found, isSigned, bits);
    }
    if (real < 0) {
        // The bounds are checked before the casts because converting an out-of-range double to an
        // integer is undefined in C++. -2^63 itself is allowed, as it is the smallest 64-bit
        // signed value.
        if (real < -0x1p63) {
            throwDoesNotFit(location, found, isSigned, bits);
        }
        return PlistValue(static_cast<std::int64_t>(real));
    }
    // The limit is exclusive because 2^64 is one more than the largest unsigned value. That
    // largest value has no exact double, so the comparison is made against the power of two.
    if (real >= 0x1p64) {
        throwDoesNotFit(location, found, isSigned, bits);
    }
    // Non-negative reals take the unsigned form to cover the upper half of the range; the caller's
    // own range check then narrows it to the target type.
    return PlistValue(static_cast<std::uint64_t>(real));
}

// The value as an integer of either signedness, or a mismatch.
PlistValue integerOrWholeReal(const PlistValue& value, const CodingLocation& location, bool isSigned, int bits) {
    // Integers pass through as stored, without going through a double, which could not hold every
    // 64-bit value exactly.
    if (value.isInteger()) {
        return value;
    }
    if (const auto real = value.asReal()) {
        return wholeNumber(*real, value, location, isSigned, bits);
    }
    throwMismatch(location, "a number", value);
}

} // namespace

bool decodeBool(const PlistValue& value, const CodingLocation& location) {
    if (const auto result = value.asBool()) {
        return *result;
    }
    throwMismatch(location, "a boolean", value);
}

std::int64_t decodeSigned(const PlistValue& value, const CodingLocation& location, std::int64_t min, std::int64_t max,
                          int bits) {
    const PlistValue integer = integerOrWholeReal(value, location, true, bits);
    const auto result = integer.asInt64();
    // Two checks in one: an empty result means the number is not available as a signed 64-bit
    // value, and the bounds then apply the narrower target. With 8 bits the bounds are -128 and
    // 127, so 300 is reported as not fitting in Int8.
    if (!result || *result < min || *result > max) {
        throwDoesNotFit(location, value, true, bits);
    }
    return *result;
}

// No minimum is needed: a value with no unsigned 64-bit form gives an empty result and is rejected
// together with those above max.
std::uint64_t decodeUnsigned(const PlistValue& value, const CodingLocation& location, std::uint64_t max, int bits) {
    const PlistValue integer = integerOrWholeReal(value, location, false, bits);
    const auto result = integer.asUInt64();
    if (!result || *result > max) {
        throwDoesNotFit(location, value, false, bits);
    }
    return *result;
}

double decodeDouble(const PlistValue& value, const CodingLocation& location) {
    if (const auto number = value.asNumber()) {
        return *number;
    }
    throwMismatch(location, "a number", value);
}

float decodeFloat(const PlistValue& value, const CodingLocation& location) {
    const double number = decodeDouble(value, location);
    // Only finite values are tested, so infinities and NaN carry over to float. A finite double
    // beyond the float range must be stopped before the cast, whose result would be undefined.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
        throw DecodingError::dataCorrupted(location.path(),
                                           fmt::format("number {} does not fit in Float", value.summary()));
    }
    return static_cast<float>(number);
}

std::string decodeString(const PlistValue& value, const CodingLocation& location) {
    return expectString(value, location);
}

// Returns a reference into the stored value, so callers can parse or compare the text without
// copying it; the reference is good only as long as that value is.
const std::string& expectString(const PlistValue& value, const CodingLocation& location) {
    if (const auto* text = value.asString()) {
        return *text;
    }
    throwMismatch(location, "a string", value);
}

Uuid decodeUuid(const PlistValue& value, const CodingLocation& location) {
    // A value that is not a string fails inside expectString as a type mismatch, while a string
    // that does not parse is reported below as corrupt data.
    if (const auto uuid = Uuid::fromString(expectString(value, location))) {
        return *uuid;
    }
    throw DecodingError::dataCorrupted(location.path(), fmt::format("{} is not a UUID", value.summary()));
}

Bytes decodeBytes(const PlistValue& value, const CodingLocation& location) {
    // Native data is tried first and copied out; the Base64 reading applies only to strings.
    if (const auto* data = value.asData()) {
        return *data;
    }
    if (const auto* text = value.asString()) {
        auto bytes = base64Decode(*text);
        if (!bytes) {
            // The Base64 message is carried over as the detail, so the error gives both the
            // field's path and the offset within its text.
            throw DecodingError::dataCorrupted(location.path(), bytes.error().description());
        }
        return std::move(*bytes);
    }
    throwMismatch(location, "data", value);
}

PlistDate decodeDate(const PlistValue& value, const CodingLocation& location) {
    if (const auto date = value.asDate()) {
        return *date;
    }
    if (const auto* text = value.asString()) {
        // Once the value is known to be text, a failed parse is corrupt data; the mismatch at the
        // end is left for values that are neither dates nor strings.
        if (const auto date = parseIso8601(*text)) {
            return *date;
        }
        throw DecodingError::dataCorrupted(location.path(), fmt::format("{} is not an ISO 8601 date", value.summary()));
    }
    throwMismatch(location, "a date", value);
}

const PlistDictionary& expectDictionary(const PlistValue& value, const CodingLocation& location) {
    if (const auto* dictionary = value.asDictionary()) {
        return *dictionary;
    }
    throwMismatch(location, "a dictionary", value);
}

const PlistArray& expectArray(const PlistValue& value, const CodingLocation& location) {
    if (const auto* array = value.asArray()) {
        return *array;
    }
    throwMismatch(location, "an array", value);
}

Uuid uuidKey(std::string_view key, const CodingLocation& dictionaryLocation) {
    if (const auto uuid = Uuid::fromString(key)) {
        return *uuid;
    }
    // The bad key is added to the dictionary's path, so the error points at the entry and not just
    // at the dictionary.
    throw DecodingError::dataCorrupted(CodingLocation(dictionaryLocation, key).path(),
                                       fmt::format("the key {} is not a UUID", PlistValue(key).summary()));
}

void throwUnknownRawValue(const CodingLocation& location, const std::string& text,
                          const std::vector<std::string_view>& known) {
    // Caps the list so that a large enumeration does not flood the log line: with 10 known values,
    // the first 8 are named and an ellipsis follows.
    constexpr std::size_t kListed = 8;
    std::string expected;
    for (std::size_t i = 0; i < known.size() && i < kListed; ++i) {
        expected += fmt::format("{}\"{}\"", i == 0 ? "" : ", ", known[i]);
    }
    if (known.size() > kListed) {
        expected += ", …";
    }
    throw DecodingError::dataCorrupted(location.path(), fmt::format("unknown raw value {} (expected one of {})",
                                                                    PlistValue(text).summary(), expected));
}

} // namespace coding_detail
} // namespace zelmar
