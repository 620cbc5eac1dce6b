#pragma once

// Reading stored lists and dictionaries element by element, so that one element this version
// cannot read costs only that element and is never lost:
//
// - each unreadable element is skipped with one storage line,
//   "Skipping unreadable <type> at <path>: <error>", and kept as it was stored;
// - writing the value again (encodeRestoringRetained) puts the kept elements back: list elements at
//   their stored position (restoringRetainedElements), dictionary entries under their stored key
//   unless a readable entry now holds that key (restoringRetainedEntries).
//
// A missing key, or a value that is not a list or dictionary at all, reads as empty without a line;
// whole values follow the reading rules of the record that holds them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/retained_elements.h"
#include "foundation/shared_vector.h"

namespace zelmar {

// A dictionary entry this version could not read, as it was stored.
struct RetainedEntry {
    std::string key;
    PlistValue rawValue;

    bool operator==(const RetainedEntry&) const = default;
};

using RetainedEntries = std::vector<RetainedEntry>;

template <typename K, typename V> struct LenientEntries {
    std::map<K, V> entries;
    RetainedEntries unreadable;
};

void logSkippedElement(std::string_view typeName, const CodingPath& path, const DecodingError& error);

template <typename T>
LenientElements<T> decodeElementsSkippingUnreadable(const KeyedDecoder& decoder, std::string_view key,
                                                    std::string_view typeName) {
    LenientElements<T> result;
    const PlistValue* value = decoder.rawValue(key);
    const PlistArray* array = value ? value->asArray() : nullptr;
    if (!array) {
        return result;
    }
    UnkeyedDecoder elements(*array, CodingLocation(decoder.codingPath(), key).path());
    result.elements.reserve(array->size());
    while (!elements.isAtEnd()) {
        const std::size_t index = elements.currentIndex();
        try {
            result.elements.push_back(elements.decode<T>());
        } catch (const DecodingError& error) {
            logSkippedElement(typeName, CodingLocation(elements.codingPath(), index).path(), error);
            result.unreadable.push_back(RetainedElement{index, elements.currentRawValue()});
            elements.skip();
        }
    }
    return result;
}

// `makeKey` turns a stored key into the map's key, or nothing when the stored key is unusable.
template <typename K, typename V, typename MakeKey>
LenientEntries<K, V> decodeEntriesSkippingUnreadable(const KeyedDecoder& decoder, std::string_view key,
                                                     std::string_view typeName, MakeKey makeKey) {
    LenientEntries<K, V> result;
    const PlistValue* value = decoder.rawValue(key);
    const PlistDictionary* dictionary = value ? value->asDictionary() : nullptr;
    if (!dictionary) {
        return result;
    }
    const CodingPath path = CodingLocation(decoder.codingPath(), key).path();
    for (const auto& [entryKey, element] : *dictionary) {
        const CodingLocation location(path, entryKey);
        try {
            auto mapKey = makeKey(entryKey);
            if (!mapKey) {
                throw DecodingError::dataCorrupted(location.path(), "the key cannot name an entry");
            }
            result.entries.insert_or_assign(std::move(*mapKey), decodeValue<V>(element, location));
        } catch (const DecodingError& error) {
            logSkippedElement(typeName, location.path(), error);
            result.unreadable.push_back(RetainedEntry{entryKey, element});
        }
    }
    return result;
}

// `dictionary` with every retained entry whose key it does not hold added back.
PlistValue restoringRetainedEntries(PlistValue dictionary, const RetainedEntries& retained);

// Writes a list, or a dictionary, with the elements kept aside at reading put back. The value is
// encoded straight into the record unless something was kept, which saves copying it.
template <typename T>
void encodeRestoringRetained(KeyedEncoder& encoder, std::string_view key, const std::vector<T>& values,
                             const RetainedElements& retained) {
    if (retained.empty()) {
        encoder.encode(key, values);
    } else {
        encoder.encode(key, PlistValue(restoringRetainedElements(std::move(*encodePlist(values).asArray()), retained)));
    }
}

template <typename T>
void encodeRestoringRetained(KeyedEncoder& encoder, std::string_view key, const SharedVector<T>& values,
                             const RetainedElements& retained) {
    encodeRestoringRetained(encoder, key, values.vector(), retained);
}

template <typename K, typename V>
void encodeRestoringRetained(KeyedEncoder& encoder, std::string_view key, const std::map<K, V>& values,
                             const RetainedEntries& retained) {
    if (retained.empty()) {
        encoder.encode(key, values);
    } else {
        encoder.encode(key, restoringRetainedEntries(encodePlist(values), retained));
    }
}

} // namespace zelmar
