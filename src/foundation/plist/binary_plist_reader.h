#pragma once

// The reader behind readBinaryPlist (binary_plist.h), for that file and for reading a large file
// in parts (readInParts). Not for other callers.
//
// Every offset, length and reference is checked before it is followed; a fault throws ReadFailure
// with a one-line reason. What the values read from one file may take in memory is bounded by one
// ExpansionBudget, which readers of the same file at the same time share.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/plist/plist_read_helpers.h"
#include "foundation/plist/plist_value.h"

namespace zelmar::plist::detail {

struct ReadFailure {
    std::string reason;
};

[[noreturn]] void fail(std::string reason);

// Where the objects of a file are, from its trailer.
struct BinaryLayout {
    std::uint8_t offsetSize = 0;
    std::uint8_t refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    std::uint64_t tableOffset = 0;

    // Fails unless the header and the trailer are sound.
    static BinaryLayout read(std::span<const std::uint8_t> data);
};

// What the values read from one file may still take: shared objects are copied at every
// reference, so a small file of many references to one large string or data object would
// otherwise take gigabytes. Counts values and the bytes they take.
class ExpansionBudget {
public:
    explicit ExpansionBudget(std::size_t dataSize);

    // The bytes a file of `dataSize` bytes may expand to.
    static std::size_t byteBudget(std::size_t dataSize);
    // What reading one reference to an object charges: the text of a string of `length` ASCII
    // characters or UTF-16 units, the bytes of a data object, the entries of a container. The
    // writer counts the same, so that it never makes a file this budget refuses.
    static std::uint64_t textCharge(std::uint64_t length, bool utf16) { return utf16 ? length * 5 : length; }
    static std::uint64_t containerCharge(bool isDictionary, std::uint64_t length);

    // At least `needed` and at most `wanted` of the values (or bytes) left, or 0 when fewer than
    // `needed` are left.
    std::size_t takeValues(std::size_t needed, std::size_t wanted) { return take(values_, needed, wanted); }
    std::size_t takeBytes(std::size_t needed, std::size_t wanted) { return take(bytes_, needed, wanted); }
    std::size_t byteLimit() const { return byteLimit_; }

private:
    static std::size_t take(std::atomic<std::size_t>& pool, std::size_t needed, std::size_t wanted);

    std::atomic<std::size_t> values_;
    std::atomic<std::size_t> bytes_;
    std::size_t byteLimit_;
};

// The data values read from one file, so that data objects with the same bytes share one value:
// settings copy items between records (a template holds its palette's items, an item sits in
// several palettes), and their bookmarks are most of a settings file. Readers of the same file at
// the same time share it; it is left once the file is read.
class IdenticalData {
public:
    // Data below this size is not looked up: its value costs less than a look.
    static constexpr std::size_t kMinimumBytes = 64;
    // Distinct bytes of one hash that are held at most.
    static constexpr std::size_t kMostOfOneHash = 8;

    // The value read before with these bytes, or a new one that later reads share.
    PlistValue value(std::span<const std::uint8_t> bytes);

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_multimap<std::uint64_t, PlistValue> values;
    };
    std::array<Shard, 16> shards_;
};

class BinaryReader {
public:
    // How much of the budget a reader takes at a time: all of it when it reads alone; a reader
    // among others takes a share, so that one of them cannot starve the rest.
    static constexpr std::size_t kWholeBudget = static_cast<std::size_t>(-1);

    BinaryReader(std::span<const std::uint8_t> data, const BinaryLayout& layout, std::size_t maxDepth,
                 ExpansionBudget& budget, std::size_t budgetShare, IdenticalData& identicalData);

    // Visits the object at `index` at `depth` and reads it.
    PlistValue object(std::uint64_t index, std::size_t depth);

    // A dictionary or array whose elements the caller reads itself.
    struct Container {
        std::uint64_t index = 0;
        bool isDictionary = false;
        std::size_t count = 0;
        std::size_t position = 0; // of its references
    };
    // Visits the object and, when it is a container, passes the checks and charges reading it
    // would; nothing for another kind of object, which `body` then reads.
    std::optional<Container> visitContainer(std::uint64_t index, std::size_t depth);
    // Reads an object already visited.
    PlistValue body(std::uint64_t index, std::size_t depth);
    std::uint64_t keyReference(const Container& container, std::size_t element) const;
    std::uint64_t valueReference(const Container& container, std::size_t element) const;
    // Visits the key object of a dictionary and reads it as its text.
    PlistString keyText(std::uint64_t ref, std::size_t depth, std::uint64_t dictionaryIndex);

    // Marks a container as being read, for the cycle check, or no longer.
    void enter(std::uint64_t index);
    void leave(std::uint64_t index);

private:
    std::uint64_t readUnsigned(std::size_t position, std::size_t size) const;
    void require(std::size_t position, std::uint64_t count, std::uint64_t index) const;
    std::size_t objectOffset(std::uint64_t index) const;
    std::uint64_t count(std::uint8_t marker, std::size_t& position, std::uint64_t index) const;
    std::uint64_t reference(std::size_t position) const;
    PlistValue integer(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const;
    double real(std::size_t position, std::uint8_t sizeCode, std::uint64_t index) const;
    std::string text(std::size_t position, std::uint64_t length, bool utf16, std::uint64_t index);
    std::string string(std::uint8_t marker, std::size_t position, std::uint64_t index);
    // The string object at `index` as the one text this reader holds for it.
    PlistString sharedString(std::uint8_t marker, std::size_t position, std::uint64_t index);
    // The checks and charge of a container of `length` elements, before its elements are read.
    void admitContainer(bool isDictionary, std::uint64_t length, std::size_t position, std::uint64_t index);
    PlistValue container(const Container& container, std::size_t depth);
    void visit(std::uint64_t index, std::size_t depth);
    bool isOnPath(std::uint64_t index) const;
    void charge(std::uint64_t bytes);

    std::span<const std::uint8_t> data_;
    BinaryLayout layout_;
    std::size_t maxDepth_;
    ExpansionBudget& budget_;
    std::size_t budgetShare_;
    IdenticalData& identicalData_;
    // What this reader took of the budget and has not used yet.
    std::size_t values_ = 0;
    std::size_t bytes_ = 0;
    // The containers on the path being read, innermost last: a reference back to one is a cycle.
    // The path is no longer than the depth limit, so the check costs nothing per object of the
    // file; every visit looks, and how many path entries fall in each bucket of indices answers
    // nearly all of them without a walk.
    std::vector<std::uint64_t> path_;
    static constexpr std::size_t kPathBuckets = 256;
    std::array<std::uint32_t, kPathBuckets> pathBuckets_{};
    // The string objects read so far: a file holds each distinct key or string once and refers to
    // it from every place it appears. For each object, 0 or one past its text's place in strings_;
    // few objects are strings, so the table for all of them takes four bytes each.
    std::vector<std::uint32_t> stringPlaces_;
    std::vector<PlistString> strings_;
};

// Reads a file of at least kPlistBytesReadInParts whose top object is a container in
// parts, with the helpers: the top object and the containers it holds are read here, and each
// element of those containers is a part that the caller and the helpers read at the same time.
// Nothing without helpers, for a file that does not split, or when any part fails: a whole read
// then finds the fault a whole read finds first.
std::optional<PlistValue> readInParts(std::span<const std::uint8_t> data, std::size_t maxDepth,
                                      const PlistReadHelpers& helpers);

} // namespace zelmar::plist::detail
