#pragma once

// Keyed decoding of stored records from PlistValue, with coding paths in every error.
//
// A record type reads itself from a keyed container:
//
//   static PaletteItem decode(KeyedDecoder& decoder) {
//       return PaletteItem{decoder.decode<Uuid>("id"), decoder.decodeIfPresent<std::string>("name")};
//   }
//
// and `decodePlist<PaletteItem>(value)` starts it. Supported value types: bool, every integer
// type, double and float, std::string, Uuid (its text), Bytes, PlistDate, PlistValue (raw),
// raw-value enumerations (raw_value.h), records, types with a PlistCoding specialization, and
// std::optional, std::vector (or SharedVector), std::set, std::map and std::unordered_map (keys
// std::string or Uuid) of those.
//
// Rules, the same for every container:
// - Booleans, numbers and strings are distinct: a boolean never reads as a number or the reverse.
// - Integers are range-checked: a value outside the target type, a real with a fraction, NaN or
//   an infinity is dataCorrupted (never a wrapped or undefined value). A whole-numbered real
//   (5.0) reads as the integer 5.
// - Reals: an integer reads as a real. A float takes any double within its range (NaN and
//   infinities included); a finite double beyond it is dataCorrupted.
// - Bytes read from data or from Base64 text; dates from a date or from ISO 8601 text. These text
//   forms are what the JSON writer produces, so records read JSON-converted documents too.
// - `decodeIfPresent` gives nothing when the key is absent. Property lists have no null, and the
//   JSON reader drops members whose value is null, so "explicitly null" arrives as absent.
//   A present value that cannot be read still throws.
// - `decodeOptionalIgnoringErrors` is the lenient read of an optional field: a present value that
//   cannot be read is logged on the storage logger ("Could not decode optional <label> at
//   <location>: <error>. Ignoring that field.") and read as absent; it never throws.
//   `decodeElementsIgnoringErrors` reads a list field element by element in the same spirit,
//   skipping and logging each unreadable element and keeping its raw value (retained_elements.h).
// - Only decoding throws (DecodingError); a failed decode leaves the container unchanged.
// - A decoder is used by one thread at a time; records read in place build their coding path on
//   first use, inside codingPath().

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/coding/coding_error.h"
#include "foundation/coding/coding_key.h"
#include "foundation/coding/coding_traits.h"
#include "foundation/coding/raw_value.h"
#include "foundation/coding/retained_elements.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

namespace zelmar {

class KeyedDecoder;
class UnkeyedDecoder;

template <typename T>
concept DecodableRecord = requires(KeyedDecoder& decoder) {
    { T::decode(decoder) } -> std::same_as<T>;
};

template <typename T> T decodeValue(const PlistValue& value, const CodingLocation& location);

namespace coding_detail {
// The log lines of the lenient reads; each builds its location text only when the line is written.
void logIgnoredOptionalField(std::string_view label, const CodingPath& containerPath, std::string_view key,
                             const DecodingError& error);
void logIgnoredOptionalElement(std::string_view label, const CodingPath& containerPath, std::string_view key,
                               std::size_t index, const DecodingError& error);
} // namespace coding_detail

// Decodes a whole document (the top level has the empty coding path).
template <typename T> T decodePlist(const PlistValue& value) {
    const CodingPath root;
    return decodeValue<T>(value, CodingLocation(root));
}

// An element that could not be decoded, kept so that it can be written back unchanged.
struct UnreadableElement {
    PlistValue rawValue;
    DecodingError error;
};

class KeyedDecoder {
public:
    KeyedDecoder(const PlistDictionary& dictionary, CodingPath codingPath);
    // Throws typeMismatch unless `value` is a dictionary. `value` must outlive the decoder.
    static KeyedDecoder forValue(const PlistValue& value, CodingPath codingPath = {});
    // The decoder refers to the value, so a temporary would leave it dangling.
    KeyedDecoder(PlistDictionary&&, CodingPath) = delete;
    static KeyedDecoder forValue(PlistValue&&, CodingPath = {}) = delete;

    const CodingPath& codingPath() const;
    const PlistDictionary& dictionary() const { return *dictionary_; }
    bool contains(std::string_view key) const { return dictionary_->contains(key); }
    // The keys in stored order; for dictionaries keyed by record identifier.
    std::vector<std::string> allKeys() const { return dictionary_->keys(); }
    // The stored value, undecoded, or nullptr.
    const PlistValue* rawValue(std::string_view key) const { return find(key); }

    template <typename T> T decode(std::string_view key) const { return decodeValue<T>(require(key), location(key)); }
    template <typename T> std::optional<T> decodeIfPresent(std::string_view key) const {
        const PlistValue* value = find(key);
        if (!value) {
            return std::nullopt;
        }
        return decodeValue<T>(*value, location(key));
    }

    // Nothing when the key is absent (silently) or when its value cannot be read (with one error
    // line naming `label`, by convention "Record.field", and the field's location: the container's
    // coding path and the key, their text forms joined with ".").
    template <typename T>
    std::optional<T> decodeOptionalIgnoringErrors(std::string_view key, std::string_view label) const {
        return decodeIgnoringErrors<std::optional<T>>(key, label);
    }
    // The same into a SharedOptional; data shares its bytes with the stored value.
    template <typename T>
    SharedOptional<T> decodeSharedIgnoringErrors(std::string_view key, std::string_view label) const {
        return decodeIgnoringErrors<SharedOptional<T>>(key, label);
    }

    // A list field read element by element. An absent key gives an empty list; a value that is not
    // a list is logged as decodeOptionalIgnoringErrors does and gives an empty list; each element
    // that cannot be read is logged ("Could not decode element of optional <label> at
    // <location>.<index>: <error>. Ignoring that element."), skipped and retained as stored.
    template <typename T>
    LenientElements<T> decodeElementsIgnoringErrors(std::string_view key, std::string_view label) const {
        LenientElements<T> result;
        const PlistValue* value = find(key);
        if (!value) {
            return result;
        }
        const CodingLocation arrayLocation = location(key);
        const PlistArray* array = value->asArray();
        if (!array) {
            coding_detail::logIgnoredOptionalField(
                label, codingPath(), key, DecodingError::typeMismatch(arrayLocation.path(), "an array", *value));
            return result;
        }
        result.elements.reserve(array->size());
        for (std::size_t index = 0; index < array->size(); ++index) {
            try {
                result.elements.push_back(decodeValue<T>((*array)[index], CodingLocation(arrayLocation, index)));
            } catch (const DecodingError& error) {
                coding_detail::logIgnoredOptionalElement(label, codingPath(), key, index, error);
                result.unreadable.push_back(RetainedElement{index, (*array)[index]});
            }
        }
        return result;
    }

    KeyedDecoder nestedDecoder(std::string_view key) const;
    UnkeyedDecoder nestedUnkeyedDecoder(std::string_view key) const;

    // Decodes every value of a dictionary keyed by record identifier, in stored order, keeping the
    // ones that fail as raw values with their error.
    template <typename T> std::vector<std::pair<std::string, Expected<T, UnreadableElement>>> decodeEachValue() const;

private:
    template <typename T> friend T decodeValue(const PlistValue& value, const CodingLocation& location);
    // A record read in place: its path is built from `origin`, which outlives the decoder, only
    // when something asks for it.
    KeyedDecoder(const PlistDictionary& dictionary, const CodingLocation& origin);

    const PlistValue& require(std::string_view key) const;
    template <typename Holder> Holder decodeIgnoringErrors(std::string_view key, std::string_view label) const {
        const PlistValue* value = find(key);
        if (!value) {
            return Holder();
        }
        try {
            return decodeValue<Holder>(*value, location(key));
        } catch (const DecodingError& error) {
            coding_detail::logIgnoredOptionalField(label, codingPath(), key, error);
            return Holder();
        }
    }
    // Records read their keys in about the order they wrote them, so each lookup starts where the
    // last one ended.
    const PlistValue* find(std::string_view key) const { return dictionary_->find(key, lookupHint_); }
    CodingLocation location(std::string_view key) const {
        return origin_ ? CodingLocation(*origin_, key) : CodingLocation(*codingPath_, key);
    }

    const PlistDictionary* dictionary_;
    const CodingLocation* origin_ = nullptr;
    mutable std::optional<CodingPath> codingPath_; // built on first use when origin_ is set
    mutable std::size_t lookupHint_ = 0;
};

class UnkeyedDecoder {
public:
    UnkeyedDecoder(const PlistArray& array, CodingPath codingPath);
    // Throws typeMismatch unless `value` is an array. `value` must outlive the decoder.
    static UnkeyedDecoder forValue(const PlistValue& value, CodingPath codingPath = {});
    UnkeyedDecoder(PlistArray&&, CodingPath) = delete;
    static UnkeyedDecoder forValue(PlistValue&&, CodingPath = {}) = delete;

    const CodingPath& codingPath() const { return codingPath_; }
    std::size_t count() const { return array_->size(); }
    std::size_t currentIndex() const { return index_; }
    bool isAtEnd() const { return index_ >= array_->size(); }

    // The current element, undecoded. Throws valueNotFound at the end.
    const PlistValue& currentRawValue() const;
    // Decodes the current element and moves past it; on failure the position stays.
    template <typename T> T decode() {
        T value = decodeValue<T>(currentRawValue(), CodingLocation(codingPath_, index_));
        ++index_;
        return value;
    }
    // Moves past the current element without decoding it.
    void skip();
    KeyedDecoder nestedDecoder();
    UnkeyedDecoder nestedUnkeyedDecoder();

    // Decodes every remaining element, keeping the ones that fail as raw values with their error.
    template <typename T> std::vector<Expected<T, UnreadableElement>> decodeEach() {
        std::vector<Expected<T, UnreadableElement>> results;
        results.reserve(count() - std::min(index_, count()));
        while (!isAtEnd()) {
            try {
                results.emplace_back(decode<T>());
            } catch (const DecodingError& error) {
                results.emplace_back(unexpected(UnreadableElement{currentRawValue(), error}));
                skip();
            }
        }
        return results;
    }

private:
    const PlistArray* array_;
    CodingPath codingPath_;
    std::size_t index_ = 0;
};

template <typename T>
std::vector<std::pair<std::string, Expected<T, UnreadableElement>>> KeyedDecoder::decodeEachValue() const {
    std::vector<std::pair<std::string, Expected<T, UnreadableElement>>> results;
    results.reserve(dictionary_->size());
    for (const auto& [key, value] : *dictionary_) {
        try {
            results.emplace_back(key, decodeValue<T>(value, location(key)));
        } catch (const DecodingError& error) {
            results.emplace_back(key, unexpected(UnreadableElement{value, error}));
        }
    }
    return results;
}

namespace coding_detail {

bool decodeBool(const PlistValue& value, const CodingLocation& location);
std::int64_t decodeSigned(const PlistValue& value, const CodingLocation& location, std::int64_t min, std::int64_t max,
                          int bits);
std::uint64_t decodeUnsigned(const PlistValue& value, const CodingLocation& location, std::uint64_t max, int bits);
double decodeDouble(const PlistValue& value, const CodingLocation& location);
float decodeFloat(const PlistValue& value, const CodingLocation& location);
std::string decodeString(const PlistValue& value, const CodingLocation& location);
const std::string& expectString(const PlistValue& value, const CodingLocation& location);
Uuid decodeUuid(const PlistValue& value, const CodingLocation& location);
Bytes decodeBytes(const PlistValue& value, const CodingLocation& location);
PlistDate decodeDate(const PlistValue& value, const CodingLocation& location);
const PlistDictionary& expectDictionary(const PlistValue& value, const CodingLocation& location);
const PlistArray& expectArray(const PlistValue& value, const CodingLocation& location);
Uuid uuidKey(std::string_view key, const CodingLocation& dictionaryLocation);
[[noreturn]] void throwUnknownRawValue(const CodingLocation& location, const std::string& text,
                                       const std::vector<std::string_view>& known);

template <RawValueEnum E> E decodeRawValue(const PlistValue& value, const CodingLocation& location) {
    const std::string& text = expectString(value, location);
    if (const auto result = fromRawValue<E>(text)) {
        return *result;
    }
    std::vector<std::string_view> known;
    for (const auto& entry : rawValueCases<E>()) {
        known.push_back(entry.rawValue);
    }
    throwUnknownRawValue(location, text, known);
}

template <typename K> K dictionaryKey(const std::string& key, const CodingLocation& dictionaryLocation) {
    if constexpr (std::is_same_v<K, Uuid>) {
        return uuidKey(key, dictionaryLocation);
    } else {
        return key;
    }
}

template <typename T> T decodeCollection(const PlistValue& value, const CodingLocation& location) {
    T result;
    if constexpr (IsMap<T>::value) {
        const PlistDictionary& dictionary = expectDictionary(value, location);
        for (const auto& [key, element] : dictionary) {
            result.emplace(dictionaryKey<typename T::key_type>(key, location),
                           decodeValue<typename T::mapped_type>(element, CodingLocation(location, key)));
        }
    } else {
        const PlistArray& array = expectArray(value, location);
        if constexpr (IsVector<T>::value) {
            result.reserve(array.size());
        }
        for (std::size_t i = 0; i < array.size(); ++i) {
            result.insert(result.end(), decodeValue<typename T::value_type>(array[i], CodingLocation(location, i)));
        }
    }
    return result;
}

} // namespace coding_detail

template <typename T> T decodeValue(const PlistValue& value, const CodingLocation& location) {
    using namespace coding_detail;
    if constexpr (std::is_same_v<T, PlistValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return decodeBool(value, location);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return static_cast<T>(
            decodeSigned(value, location, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), sizeof(T) * 8));
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(decodeUnsigned(value, location, std::numeric_limits<T>::max(), sizeof(T) * 8));
    } else if constexpr (std::is_same_v<T, double>) {
        return decodeDouble(value, location);
    } else if constexpr (std::is_same_v<T, float>) {
        return decodeFloat(value, location);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return decodeString(value, location);
    } else if constexpr (std::is_same_v<T, Uuid>) {
        return decodeUuid(value, location);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        return decodeBytes(value, location);
    } else if constexpr (std::is_same_v<T, PlistDate>) {
        return decodeDate(value, location);
    } else if constexpr (HasPlistCoding<T>) {
        return PlistCoding<T>::decode(value, location.path());
    } else if constexpr (RawValueEnum<T>) {
        return decodeRawValue<T>(value, location);
    } else if constexpr (DecodableRecord<T>) {
        KeyedDecoder decoder(expectDictionary(value, location), location);
        return T::decode(decoder);
    } else if constexpr (IsOptional<T>::value) {
        return T(decodeValue<typename T::value_type>(value, location));
    } else if constexpr (IsSharedOptional<T>::value) {
        if constexpr (std::is_same_v<typename T::value_type, Bytes>) {
            if (std::shared_ptr<const Bytes> data = value.sharedData()) {
                return T::sharing(std::move(data));
            }
        }
        return T(decodeValue<typename T::value_type>(value, location));
    } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
        return decodeCollection<T>(value, location);
    } else if constexpr (IsSharedVector<T>::value) {
        return T(decodeCollection<std::vector<typename T::value_type>>(value, location));
    } else if constexpr (IsMap<T>::value && DictionaryKey<typename T::key_type>) {
        return decodeCollection<T>(value, location);
    } else {
        static_assert(kUnsupported<T>, "no keyed decoding for this type");
    }
}

} // namespace zelmar
