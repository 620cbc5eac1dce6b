#pragma once

// PlistValue: one property-list value of any of the eight kinds: dictionary, array, string,
// integer, real, boolean, date and data. Stored settings, preference domains and decoded records
// all pass through it.
//
// - Booleans and numbers are distinct kinds: `true` is never the integer 1.
// - Integers are signed or unsigned 64-bit and remember which (`isUnsignedInteger()`); only values
//   above INT64_MAX need the unsigned form, and files cannot tell the two apart below it.
// - Dictionaries have string keys, keep insertion order (files are written in that order) and
//   hold each key once: setting an existing key replaces its value in place.
// - Dates are system_clock time points; files keep them as seconds since 2001-01-01 UTC.
//
// Dictionaries, arrays and data are shared between copies and copied only when a copy is changed
// (copy on write, one level at a time), so copying a value of any size costs a few counter updates
// and reading a stored tree never duplicates it. Strings and dictionary keys are immutable shared
// texts (PlistString): a reader hands every key it meets again (and, in a binary file, every
// string) the text it already holds, so that a tree of many records that repeat a few dozen keys
// holds each key once. The texts are PlistString (plist_string.h), the dictionaries
// PlistDictionary (plist_dictionary.h). Values follow the usual thread rule: one value (object)
// is used by one thread at a time, and copies of it may go to other threads freely.
//
// Equality is deep and follows the kinds:
// - Values of different kinds are never equal. In particular the integer 2 and the real 2.0
//   differ, so that equal values are written identically.
// - Integers compare by mathematical value: signed 5 equals unsigned 5; signed -1 never equals
//   unsigned 18446744073709551615.
// - Reals compare by value, except that NaN equals NaN, so a value always equals its own copy
//   and what was read back from a file.
// - Dictionaries compare as maps (order is ignored); arrays compare element by element.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/plist/plist_dictionary.h"
#include "foundation/plist/plist_string.h"

namespace zelmar {

using PlistDate = std::chrono::system_clock::time_point;

// 2001-01-01T00:00:00Z, the reference date of property-list dates.
inline constexpr PlistDate kPlistReferenceDate{std::chrono::seconds(978307200)};

enum class PlistKind { dictionary, array, string, integer, real, boolean, date, data };

// "a dictionary", "an integer" …: for sentences such as "expected a string but found an integer".
std::string_view describeKind(PlistKind kind);

class PlistValue;
using PlistArray = std::vector<PlistValue>;

class PlistValue {
public:
    // An empty dictionary.
    PlistValue() noexcept = default;
    PlistValue(PlistDictionary dictionary);
    PlistValue(PlistArray array);
    PlistValue(std::string string);
    PlistValue(std::string_view string);
    PlistValue(const char* string);
    // A string that shares the text with its other holders.
    PlistValue(PlistString string) noexcept;
    PlistValue(double real) noexcept : kind_(Slot::real) { payload_.real = real; }
    PlistValue(PlistDate date) noexcept : kind_(Slot::date) { payload_.date = date.time_since_epoch().count(); }
    // Empty data of any making shares one node.
    PlistValue(Bytes data);
    // Data that shares the bytes with their other holders (null: empty data).
    explicit PlistValue(std::shared_ptr<const Bytes> data);
    template <typename T>
    requires std::is_same_v<T, bool> PlistValue(T boolean)
    noexcept : kind_(Slot::boolean) { payload_.boolean = boolean; }
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) PlistValue(T integer)
    noexcept {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Slot::signedInteger;
            payload_.signedInteger = static_cast<std::int64_t>(integer);
        } else {
            kind_ = Slot::unsignedInteger;
            payload_.unsignedInteger = static_cast<std::uint64_t>(integer);
        }
    }
    PlistValue(const PlistValue& other) noexcept;
    PlistValue(PlistValue&& other) noexcept : kind_(other.kind_), payload_(other.payload_) {
        other.kind_ = Slot::dictionary;
        other.payload_.node = nullptr;
    }
    PlistValue& operator=(const PlistValue& other) noexcept;
    PlistValue& operator=(PlistValue&& other) noexcept;
    ~PlistValue() {
        if (holdsNode() && payload_.node != nullptr) {
            release();
        }
    }

    // Builds a dictionary in the order given: PlistValue::dictionary({{"a", 1}, {"b", "x"}}).
    static PlistValue dictionary(std::initializer_list<PlistDictionary::Entry> entries = {});
    static PlistValue array(std::initializer_list<PlistValue> elements = {});

    PlistKind kind() const {
        constexpr PlistKind kinds[] = {PlistKind::dictionary, PlistKind::array,   PlistKind::string,
                                       PlistKind::integer,    PlistKind::integer, PlistKind::real,
                                       PlistKind::boolean,    PlistKind::date,    PlistKind::data};
        return kinds[static_cast<std::size_t>(kind_)];
    }
    bool isDictionary() const { return kind_ == Slot::dictionary; }
    bool isArray() const { return kind_ == Slot::array; }
    bool isString() const { return kind_ == Slot::string; }
    bool isInteger() const { return kind_ == Slot::signedInteger || kind_ == Slot::unsignedInteger; }
    bool isUnsignedInteger() const { return kind_ == Slot::unsignedInteger; }
    bool isReal() const { return kind_ == Slot::real; }
    bool isBoolean() const { return kind_ == Slot::boolean; }
    bool isDate() const { return kind_ == Slot::date; }
    bool isData() const { return kind_ == Slot::data; }

    // Accessors answer nothing (nullptr or nullopt) when the value is of another kind.
    // The mutable forms first make the node this value's own (see above); read through a const
    // value to share.
    const PlistDictionary* asDictionary() const;
    PlistDictionary* asDictionary();
    const PlistArray* asArray() const;
    PlistArray* asArray();
    const std::string* asString() const {
        if (kind_ != Slot::string) {
            return nullptr;
        }
        return payload_.node != nullptr ? &static_cast<const plist_detail::StringNode*>(payload_.node)->text
                                        : &plist_detail::kEmptyText;
    }
    // The text of a string as its holders share it, or nothing for another kind.
    std::optional<PlistString> sharedString() const;
    const Bytes* asData() const;
    // The bytes of data as their holders share them (never null for data), or null for another
    // kind. The bytes were not made const, so a holder that alone keeps them may change them.
    std::shared_ptr<const Bytes> sharedData() const;
    // Whether both are the very same shared node (then they are equal without looking inside).
    bool sharesNodeWith(const PlistValue& other) const;
    std::optional<bool> asBool() const;
    std::optional<PlistDate> asDate() const;
    // The real value of a real only.
    std::optional<double> asReal() const;
    // An integer that fits the type, or nothing (also for reals: see asNumber).
    std::optional<std::int64_t> asInt64() const;
    std::optional<std::uint64_t> asUInt64() const;
    // An integer or a real as a double (large integers are rounded).
    std::optional<double> asNumber() const;

    // For dictionaries: the value for `key`, or nullptr (also when this is not a dictionary).
    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    // For dictionaries: sets `key` (kept in place when present, else appended). A value of
    // another kind first becomes an empty dictionary.
    PlistValue& set(PlistString key, PlistValue value);
    // For arrays: appends. A value of another kind first becomes an empty array.
    PlistValue& append(PlistValue value);

    bool operator==(const PlistValue& other) const;

    // A short, single-line rendering for messages: `"text"`, `42`, `true`, `<3 bytes>`,
    // `{2 entries}` … Long strings are cut.
    std::string summary() const;

private:
    friend class plist_detail::DictionaryBuilder;

    // The slots in kind order; the four kinds of node come first, then the kinds held in place.
    enum class Slot : std::uint8_t {
        dictionary,
        array,
        string,
        signedInteger,
        unsignedInteger,
        real,
        boolean,
        date,
        data
    };
    // Sixteen bytes a value: the slot, and a number or a counted node. A null dictionary, array or
    // string node is the empty one, so that default and empty values allocate nothing.
    union Payload {
        const plist_detail::SharedNode* node;
        std::int64_t signedInteger;
        std::uint64_t unsignedInteger;
        double real;
        bool boolean;
        PlistDate::rep date;
    };

    bool holdsNode() const { return kind_ <= Slot::string || kind_ == Slot::data; }
    // Gives up this value's count of its node, deleting the node when it was the last.
    void release() noexcept;
    // The node of a dictionary or array for writing: this value's own, copied first when other
    // values share it.
    template <typename Node> Node& owned();

    Slot kind_ = Slot::dictionary;
    Payload payload_{nullptr};
};

inline std::size_t PlistDictionary::size() const {
    return storage_ ? storage_->size : 0;
}
inline bool PlistDictionary::empty() const {
    return size() == 0;
}
inline PlistDictionary::Entry* PlistDictionary::entries() const noexcept {
    return storage_ ? reinterpret_cast<Entry*>(storage_ + 1) : nullptr;
}
inline PlistDictionary::const_iterator PlistDictionary::begin() const {
    return entries();
}
inline PlistDictionary::const_iterator PlistDictionary::end() const {
    return entries() + size();
}
inline const PlistDictionary::Entry& PlistDictionary::entryAt(std::size_t position) const {
    return entries()[position];
}

} // namespace zelmar
