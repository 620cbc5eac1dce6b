#pragma once

// Keyed encoding of records into PlistValue, the mirror of keyed_decoder.h:
//
//   void encode(KeyedEncoder& encoder) const {
//       encoder.encode("id", id);
//       encoder.encodeIfPresent("name", name);
//   }
//
// and `encodePlist(record)` runs it. Keys are written in the order they are encoded; encoding a
// key again replaces its value in place. Value types are those of keyed_decoder.h, written as:
// Uuid as its upper-case text, raw-value enumerations as their raw value, Bytes as data, dates as
// dates, std::set in its order, maps as dictionaries (std::map in key order, std::unordered_map
// sorted by key so output is stable), std::optional only when it holds a value.
//
// Throws EncodingError (with the coding path) for an enumeration value outside its table, and
// passes on any EncodingError a record's encode throws. An encoder is used by one thread at a time;
// records written in place build their coding path on first use, inside codingPath().

#include <algorithm>
#include <atomic>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/coding/coding_error.h"
#include "foundation/coding/coding_key.h"
#include "foundation/coding/coding_traits.h"
#include "foundation/coding/raw_value.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

namespace zelmar {

class KeyedEncoder;

template <typename T>
concept EncodableRecord = requires(const T& value, KeyedEncoder& encoder) {
    value.encode(encoder);
};

template <typename T> PlistValue encodeValue(const T& value, const CodingLocation& location);

template <typename T> PlistValue encodePlist(const T& value) {
    const CodingPath root;
    return encodeValue(value, CodingLocation(root));
}

class KeyedEncoder {
public:
    explicit KeyedEncoder(CodingPath codingPath = {}) : codingPath_(std::move(codingPath)) {}

    const CodingPath& codingPath() const;

    template <typename T> void encode(std::string_view key, const T& value) {
        dictionary_.set(std::string(key), encodeValue(value, location(key)));
    }
    // Writes nothing for an empty optional.
    template <typename T> void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) {
            encode(key, *value);
        }
    }
    template <typename T> void encode(std::string_view key, const std::optional<T>& value) {
        encodeIfPresent(key, value);
    }
    // Data is stored sharing its bytes with the value.
    template <typename T> void encodeIfPresent(std::string_view key, const SharedOptional<T>& value) {
        if constexpr (std::is_same_v<T, Bytes>) {
            if (value) {
                dictionary_.set(std::string(key), PlistValue(value.shared()));
            }
        } else if (value) {
            encode(key, *value);
        }
    }
    template <typename T> void encode(std::string_view key, const SharedOptional<T>& value) {
        encodeIfPresent(key, value);
    }

    // Room for `keyCount` keys, so that writing them does not regrow the dictionary.
    void reserve(std::size_t keyCount) { dictionary_.reserve(keyCount); }

    const PlistDictionary& dictionary() const { return dictionary_; }
    PlistDictionary takeDictionary() { return std::move(dictionary_); }

private:
    template <typename T> friend PlistValue encodeValue(const T& value, const CodingLocation& location);
    // A record written in place: its path is built from `origin`, which outlives the encoder, only
    // when something asks for it.
    explicit KeyedEncoder(const CodingLocation& origin) : origin_(&origin) {}

    CodingLocation location(std::string_view key) const {
        return origin_ ? CodingLocation(*origin_, key) : CodingLocation(*codingPath_, key);
    }

    const CodingLocation* origin_ = nullptr;
    mutable std::optional<CodingPath> codingPath_; // built on first use when origin_ is set
    PlistDictionary dictionary_;
};

class UnkeyedEncoder {
public:
    explicit UnkeyedEncoder(CodingPath codingPath = {}) : codingPath_(std::move(codingPath)) {}

    const CodingPath& codingPath() const { return codingPath_; }
    std::size_t count() const { return array_.size(); }

    template <typename T> void encode(const T& value) {
        array_.push_back(encodeValue(value, CodingLocation(codingPath_, array_.size())));
    }

    PlistArray takeArray() { return std::move(array_); }

private:
    CodingPath codingPath_;
    PlistArray array_;
};

namespace coding_detail {

[[noreturn]] void throwInvalidEnumValue(const CodingLocation& location, long long underlying);

// How many keys the last record of type T wrote. Records of one type write much the same keys,
// so the next one starts with room for that many; the count only sizes memory, never output.
template <typename T> inline std::atomic<std::size_t> lastRecordKeyCount{0};

template <typename K> std::string keyText(const K& key) {
    if constexpr (std::is_same_v<K, Uuid>) {
        return key.uuidString();
    } else {
        return key;
    }
}

template <typename T> PlistValue encodeMap(const T& map, const CodingLocation& location) {
    std::vector<std::pair<std::string, const typename T::mapped_type*>> entries;
    entries.reserve(map.size());
    for (const auto& [key, element] : map) {
        entries.emplace_back(keyText(key), &element);
    }
    if constexpr (!std::is_same_v<T, std::map<typename T::key_type, typename T::mapped_type>>) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    PlistDictionary dictionary;
    dictionary.reserve(entries.size());
    for (auto& [key, element] : entries) {
        PlistValue encoded = encodeValue(*element, CodingLocation(location, key));
        dictionary.set(std::move(key), std::move(encoded));
    }
    return PlistValue(std::move(dictionary));
}

} // namespace coding_detail

template <typename T> PlistValue encodeValue(const T& value, const CodingLocation& location) {
    using namespace coding_detail;
    if constexpr (std::is_same_v<T, PlistValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, Bytes> || std::is_same_v<T, PlistDate>) {
        return PlistValue(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return PlistValue(std::string_view(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return PlistValue(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, Uuid>) {
        return PlistValue(value.uuidString());
    } else if constexpr (HasPlistCoding<T>) {
        return PlistCoding<T>::encode(value);
    } else if constexpr (RawValueEnum<T>) {
        if (const auto text = findRawValue(value)) {
            return PlistValue(*text);
        }
        throwInvalidEnumValue(location, static_cast<long long>(value));
    } else if constexpr (EncodableRecord<T>) {
        KeyedEncoder encoder(location);
        encoder.reserve(lastRecordKeyCount<T>.load(std::memory_order_relaxed));
        value.encode(encoder);
        lastRecordKeyCount<T>.store(encoder.dictionary().size(), std::memory_order_relaxed);
        return PlistValue(encoder.takeDictionary());
    } else if constexpr (IsVector<T>::value || IsSharedVector<T>::value || IsSet<T>::value) {
        PlistArray array;
        array.reserve(value.size());
        for (const auto& element : value) {
            array.push_back(encodeValue(element, CodingLocation(location, array.size())));
        }
        return PlistValue(std::move(array));
    } else if constexpr (IsMap<T>::value && DictionaryKey<typename T::key_type>) {
        return encodeMap(value, location);
    } else {
        static_assert(kUnsupported<T>, "no keyed encoding for this type");
    }
}

} // namespace zelmar
