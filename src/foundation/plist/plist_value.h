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
// and reading a stored tree never duplicates it. Values follow the usual thread rule: one value
// (object) is used by one thread at a time, and copies of it may go to other threads freely.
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
#include <variant>
#include <vector>

#include "foundation/bytes.h"

namespace zelmar {

using PlistDate = std::chrono::system_clock::time_point;

// 2001-01-01T00:00:00Z, the reference date of property-list dates.
inline constexpr PlistDate kPlistReferenceDate{std::chrono::seconds(978307200)};

enum class PlistKind { dictionary, array, string, integer, real, boolean, date, data };

// "a dictionary", "an integer" …: for sentences such as "expected a string but found an integer".
std::string_view describeKind(PlistKind kind);

class PlistValue;
using PlistArray = std::vector<PlistValue>;

// A dictionary that keeps its keys in insertion order. Records have few keys, and scanning a
// handful of them beats keeping an index; past kLinearScanLimit keys it keeps a sorted index for
// logarithmic lookup.
class PlistDictionary {
public:
    using Entry = std::pair<std::string, PlistValue>;

    PlistDictionary();
    PlistDictionary(std::initializer_list<Entry> entries);
    // The entries in the order given; a later entry with the key of an earlier one replaces that
    // one's value in place, as `set` would.
    static PlistDictionary fromEntries(std::vector<Entry> entries);
    PlistDictionary(const PlistDictionary&);
    PlistDictionary(PlistDictionary&&) noexcept;
    PlistDictionary& operator=(const PlistDictionary&);
    PlistDictionary& operator=(PlistDictionary&&) noexcept;
    ~PlistDictionary();

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value for `key`, or nullptr.
    const PlistValue* find(std::string_view key) const;
    PlistValue* find(std::string_view key);
    // The same, looking first at position `hint` and then on from there, and leaving `hint` just
    // past the entry found: readers that ask for keys in about the order they were stored find
    // each at the first look.
    const PlistValue* find(std::string_view key, std::size_t& hint) const;

    // Adds `key` at the end, or replaces its value in place when it is already present.
    void set(std::string key, PlistValue value);
    // Removes `key`; answers whether it was present.
    bool erase(std::string_view key);
    void clear();
    void reserve(std::size_t count);

    // Entries in insertion order.
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const Entry& entryAt(std::size_t position) const;
    std::vector<std::string> keys() const;

    // Order-insensitive, see PlistValue.
    bool operator==(const PlistDictionary& other) const;

    static constexpr std::size_t kLinearScanLimit = 16;

private:
    bool isIndexed() const;
    // Position in entries_ of `key`, or size() when absent.
    std::size_t indexOf(std::string_view key) const;
    // Position in order_ where `key` is or would be; only for an indexed dictionary.
    std::size_t lowerBound(std::string_view key) const;
    void buildIndex();
    bool hasRepeatedKey() const;

    std::vector<Entry> entries_;
    // Indices into entries_ sorted by key when isIndexed(), else empty.
    std::vector<std::uint32_t> order_;
    // One bit for each key held (keyBit), and maybe for keys once held: a key whose bit is clear is
    // absent without a look at the entries. Readers ask for many keys a record does not store.
    std::uint64_t keyBits_ = 0;
};

class PlistValue {
public:
    // An empty dictionary.
    PlistValue();
    PlistValue(PlistDictionary dictionary);
    PlistValue(PlistArray array);
    PlistValue(std::string string);
    PlistValue(std::string_view string);
    PlistValue(const char* string);
    PlistValue(double real);
    PlistValue(PlistDate date);
    PlistValue(Bytes data);
    // Data that shares the bytes with their other holders (null: empty data).
    explicit PlistValue(std::shared_ptr<const Bytes> data);
    template <typename T>
    requires std::is_same_v<T, bool> PlistValue(T boolean) : storage_(boolean) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) PlistValue(T integer) {
        if constexpr (std::is_signed_v<T>) {
            storage_ = static_cast<std::int64_t>(integer);
        } else {
            storage_ = static_cast<std::uint64_t>(integer);
        }
    }

    // Builds a dictionary in the order given: PlistValue::dictionary({{"a", 1}, {"b", "x"}}).
    static PlistValue dictionary(std::initializer_list<PlistDictionary::Entry> entries = {});
    static PlistValue array(std::initializer_list<PlistValue> elements = {});

    PlistKind kind() const;
    bool isDictionary() const { return kind() == PlistKind::dictionary; }
    bool isArray() const { return kind() == PlistKind::array; }
    bool isString() const { return kind() == PlistKind::string; }
    bool isInteger() const { return kind() == PlistKind::integer; }
    bool isUnsignedInteger() const { return std::holds_alternative<std::uint64_t>(storage_); }
    bool isReal() const { return kind() == PlistKind::real; }
    bool isBoolean() const { return kind() == PlistKind::boolean; }
    bool isDate() const { return kind() == PlistKind::date; }
    bool isData() const { return kind() == PlistKind::data; }

    // Accessors answer nothing (nullptr or nullopt) when the value is of another kind.
    // The mutable forms first make the node this value's own (see above); read through a const
    // value to share.
    const PlistDictionary* asDictionary() const;
    PlistDictionary* asDictionary();
    const PlistArray* asArray() const;
    PlistArray* asArray();
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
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
    PlistValue& set(std::string key, PlistValue value);
    // For arrays: appends. A value of another kind first becomes an empty array.
    PlistValue& append(PlistValue value);

    bool operator==(const PlistValue& other) const;

    // A short, single-line rendering for messages: `"text"`, `42`, `true`, `<3 bytes>`,
    // `{2 entries}` … Long strings are cut.
    std::string summary() const;

private:
    // A null dictionary or array is the empty one, so that default and empty values allocate
    // nothing.
    using SharedDictionary = std::shared_ptr<PlistDictionary>;
    using SharedArray = std::shared_ptr<PlistArray>;
    using SharedData = std::shared_ptr<const Bytes>;

    // The node of `shared` for writing: this value's own, copied first when other values share it.
    template <typename T> static T& owned(std::shared_ptr<T>& shared);

    std::variant<SharedDictionary, SharedArray, std::string, std::int64_t, std::uint64_t, double, bool, PlistDate,
                 SharedData>
        storage_;
};

inline std::size_t PlistDictionary::size() const {
    return entries_.size();
}
inline bool PlistDictionary::empty() const {
    return entries_.empty();
}
inline std::vector<PlistDictionary::Entry>::const_iterator PlistDictionary::begin() const {
    return entries_.cbegin();
}
inline std::vector<PlistDictionary::Entry>::const_iterator PlistDictionary::end() const {
    return entries_.cend();
}
inline const PlistDictionary::Entry& PlistDictionary::entryAt(std::size_t position) const {
    return entries_[position];
}

} // namespace zelmar
