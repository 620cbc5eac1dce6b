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
// holds each key once. Values follow the usual
// thread rule: one value (object) is used by one thread at a time, and copies of it may go to other threads freely.
//
// Equality is deep and follows the kinds:
// - Values of different kinds are never equal. In particular the integer 2 and the real 2.0
//   differ, so that equal values are written identically.
// - Integers compare by mathematical value: signed 5 equals unsigned 5; signed -1 never equals
//   unsigned 18446744073709551615.
// - Reals compare by value, except that NaN equals NaN, so a value always equals its own copy
//   and what was read back from a file.
// - Dictionaries compare as maps (order is ignored); arrays compare element by element.

#include <atomic>
#include <chrono>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

namespace plist_detail {
// A node that the values holding it count; it is changed only while one value alone holds it.
struct SharedNode {
    SharedNode() = default;
    // A copy is a new node, held once.
    SharedNode(const SharedNode&) noexcept {}
    SharedNode& operator=(const SharedNode&) = delete;
    mutable std::atomic<std::uint32_t> holders{1};
};
struct StringNode : SharedNode {
    explicit StringNode(std::string value) : text(std::move(value)) {}
    const std::string text;
};
// The text of a null string node.
extern const std::string kEmptyText;
struct DictionaryNode;
class DictionaryBuilder;
} // namespace plist_detail

// An immutable text, shared by the keys and string values that hold it: a copy costs a counter
// update. It reads as the text (std::string, std::string_view) and compares as the text does.
// A short text made again on the thread that made it lately is mostly that one, shared.
class PlistString {
public:
    PlistString() noexcept = default;
    PlistString(std::string text);
    PlistString(std::string_view text);
    PlistString(const char* text);
    PlistString(const PlistString& other) noexcept;
    PlistString(PlistString&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    PlistString& operator=(const PlistString& other) noexcept;
    PlistString& operator=(PlistString&& other) noexcept;
    ~PlistString();

    const std::string& str() const noexcept { return node_ ? node_->text : plist_detail::kEmptyText; }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }
    std::string::const_iterator begin() const noexcept { return str().begin(); }
    std::string::const_iterator end() const noexcept { return str().end(); }

    // Whether both hold the very same text node (then they are equal without looking inside).
    bool sharesTextWith(const PlistString& other) const noexcept { return node_ == other.node_; }

    friend bool operator==(const PlistString& a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
    friend std::strong_ordering operator<=>(const PlistString& a, std::string_view b) noexcept {
        return std::string_view(a.str()) <=> b;
    }
    // Two of these compare without converting either side: converted, the comparison with a text
    // and its reversed form would be equally good. A template, so that it takes no conversions.
    template <std::same_as<PlistString> Other> friend bool operator==(const PlistString& a, const Other& b) noexcept {
        return a.sharesTextWith(b) || a.str() == b.str();
    }
    template <std::same_as<PlistString> Other>
    friend std::strong_ordering operator<=>(const PlistString& a, const Other& b) noexcept {
        return std::string_view(a.str()) <=> std::string_view(b.str());
    }
    template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    friend std::string operator+(const PlistString& a, const Text& b) {
        return std::string(a.str()).append(std::string_view(b));
    }
    template <typename Text>
    requires(std::is_convertible_v<const Text&, std::string_view> &&
             !std::is_same_v<Text, PlistString>) friend std::string
    operator+(const Text& a, const PlistString& b) {
        return std::string(std::string_view(a)).append(b.str());
    }

private:
    friend class PlistValue;
    // Takes over a holder's count of `node`.
    explicit PlistString(const plist_detail::StringNode* node) noexcept : node_(node) {}

    const plist_detail::StringNode* node_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const PlistString& text);

// A dictionary that keeps its keys in insertion order. Records have few keys, and scanning a
// handful of them beats keeping an index; past kLinearScanLimit keys it keeps a sorted index for
// logarithmic lookup.
//
// The entries, the index and the key bits share one allocation; a dictionary held by a value
// keeps them in the value's own node (see PlistValue), at the size it had when it got there.
class PlistDictionary {
public:
    // The key reads as its text; see PlistString.
    using Entry = std::pair<PlistString, PlistValue>;
    using const_iterator = const Entry*;

    PlistDictionary() noexcept = default;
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
    void set(PlistString key, PlistValue value);
    // Removes `key`; answers whether it was present.
    bool erase(std::string_view key);
    void clear();
    void reserve(std::size_t count);

    // Entries in insertion order.
    const_iterator begin() const;
    const_iterator end() const;
    const Entry& entryAt(std::size_t position) const;
    std::vector<std::string> keys() const;

    // Order-insensitive, see PlistValue.
    bool operator==(const PlistDictionary& other) const;

    static constexpr std::size_t kLinearScanLimit = 16;

private:
    friend class PlistValue;
    friend class plist_detail::DictionaryBuilder;

    // Heads the one allocation: then `capacity` entries, then (for a capacity past
    // kLinearScanLimit) as many indices into them.
    struct Storage {
        std::uint32_t size = 0;
        std::uint32_t capacity : 31 = 0;
        // Set when the storage lies in a value's node, which frees it.
        std::uint32_t inNode : 1 = 0;
        // One bit for each key held (keyBit), and maybe for keys once held: a key whose bit is
        // clear is absent without a look at the entries. Readers ask for many keys a record does
        // not store.
        std::uint64_t keyBits = 0;
    };

    // A node for a value to hold, with storage in it for `capacity` entries (none for 0).
    static plist_detail::DictionaryNode* newNode(std::size_t capacity);
    // A node of its own for a value about to change it: a copy of `original` (its entries apart
    // from it, since they are to change), or empty.
    static plist_detail::DictionaryNode* newNode(const plist_detail::DictionaryNode* original);
    static void deleteNode(const plist_detail::DictionaryNode* node) noexcept;
    // Bytes that storage for `capacity` entries takes.
    static std::size_t storageBytes(std::size_t capacity);
    // Sets up storage for `capacity` entries at `place` (of storageBytes(capacity)).
    static Storage* startStorage(void* place, std::size_t capacity, bool inNode) noexcept;
    // Entries and indices move to new storage of `capacity`.
    void reallocate(std::size_t capacity);
    // Destroys the entries and frees storage this one allocated.
    void release() noexcept;
    // Takes over what `other` holds, or moves its entries when its storage lies in a node.
    void takeFrom(PlistDictionary& other);
    // Moves entries and indices into storage already started and large enough.
    void moveInto(Storage* target) noexcept;

    Entry* entries() const noexcept;
    // Indices into the entries sorted by key; only for an indexed dictionary.
    std::uint32_t* order() const noexcept;
    std::uint64_t keyBits() const noexcept { return storage_ ? storage_->keyBits : 0; }

    bool isIndexed() const;
    // Position of `key`, or size() when absent.
    std::size_t indexOf(std::string_view key) const;
    // Position in order() where `key` is or would be; only for an indexed dictionary.
    std::size_t lowerBound(std::string_view key) const;
    void buildIndex();
    bool hasRepeatedKey() const;
    // Settles the key bits and the index of entries placed in storage; false when keys repeat.
    bool settleEntries();
    // Adds at the end, with room made first.
    void append(PlistString key, PlistValue value);

    Storage* storage_ = nullptr;
};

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

namespace plist_detail {
// Builds a dictionary of a count known beforehand straight into the node of the value that will
// hold it, for readers: one allocation of the exact size.
class DictionaryBuilder {
public:
    explicit DictionaryBuilder(std::size_t count);
    DictionaryBuilder(const DictionaryBuilder&) = delete;
    DictionaryBuilder& operator=(const DictionaryBuilder&) = delete;
    ~DictionaryBuilder();

    // At most `count` entries, in order.
    void add(PlistString key, PlistValue value);
    // The dictionary PlistDictionary::fromEntries would make of the entries added.
    PlistValue take();

private:
    DictionaryNode* node_ = nullptr;
};
} // namespace plist_detail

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
