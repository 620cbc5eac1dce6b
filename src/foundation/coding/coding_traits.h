#pragma once

// The customization point of keyed coding for types that are stored as a single value rather
// than as a record (a text wrapper such as an open item kind, a colour stored as data):
//
//   template <> struct PlistCoding<PaletteItemKind> {
//       static PaletteItemKind decode(const PlistValue& value, const CodingPath& path);
//       static PlistValue encode(const PaletteItemKind& kind);
//   };
//
// `decode` throws DecodingError for values it cannot read. Records use member functions instead
// (`static T decode(KeyedDecoder&)`, `void encode(KeyedEncoder&) const`).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "foundation/shared_optional.h"
#include "foundation/shared_vector.h"
#include "foundation/uuid.h"

namespace zelmar {

template <typename T> struct PlistCoding;

template <typename T>
concept HasPlistCoding = requires {
    sizeof(PlistCoding<T>);
};

namespace coding_detail {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsSharedOptional : std::false_type {};
template <typename T> struct IsSharedOptional<SharedOptional<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsSharedVector : std::false_type {};
template <typename T> struct IsSharedVector<SharedVector<T>> : std::true_type {};
template <typename T> struct IsSet : std::false_type {};
template <typename T, typename C, typename A> struct IsSet<std::set<T, C, A>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <typename> inline constexpr bool kUnsupported = false;

// Dictionaries keyed by these types are stored with string keys (UUIDs as their canonical text).
template <typename K>
concept DictionaryKey = std::is_same_v<K, std::string> || std::is_same_v<K, Uuid>;

} // namespace coding_detail
} // namespace zelmar
