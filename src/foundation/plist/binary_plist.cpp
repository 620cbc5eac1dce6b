/*
 * Writes property list trees as `bplist00` files, measures them without keeping the output, and
 * reads such files back. Writing takes two passes: `flatten` walks the tree, numbers the objects
 * and merges equal strings and scalars, then each object is encoded in number order while its
 * offset is noted. The offset table and the trailer follow, as their field sizes depend on what
 * came before. During flattening the writer also adds up what a reader would charge for expansion,
 * and refuses a file that exceeds that budget. Reading tries `readInParts` first and otherwise
 * decodes from the top object.
 */
#include "foundation/plist/binary_plist.h"

#include "foundation/plist/binary_plist_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "foundation/iso8601.h"
#include "foundation/text/utf.h"

namespace zelmar::plist {
namespace {

constexpr std::string_view kMagic = "bplist00";

// The fewest whole bytes that hold the value, from 1 to 8: 0 and 255 take one, 256 takes two.
// Stopping at 8 also keeps the shift below 64 bits, where it would be undefined.
std::uint8_t bytesNeeded(std::uint64_t value) {
    std::uint8_t size = 1;
    while (size < 8 && (value >> (8 * size)) != 0) {
        ++size;
    }
    return size;
}

// The UTF-16 units of valid UTF-8: one per code point, two for those beyond the first plane.
std::uint64_t utf16Units(std::string_view text) {
    std::uint64_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (binary 10xxxxxx) add nothing, so each code point is counted at its
        // lead byte. A lead byte from 0xF0 up starts a four-byte sequence and adds a second unit
        // for the surrogate pair.
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

// Good for one `measure` or one `write`, since the tables and the expansion charge only grow. It
// borrows strings and values from the tree by pointer and view, so the tree must stay alive and
// unchanged until the call returns.
class BinaryWriter {
public:
    // What `root`'s objects, their references and their offsets take in a file whose references and
    // offsets take the sizes given.
    std::uint64_t measure(const PlistValue& root, std::uint8_t refSize, std::uint8_t offsetSize) {
        reserveFor(root);
        flatten(root);
        refSize_ = refSize;
        // Covers the offset table; the magic and the trailer are not part of the result.
        std::uint64_t bytes = objects_.size() * offsetSize;
        for (const auto& object : objects_) {
            if (object.text) {
                writeString(*object.text);
            } else {
                writeValue(object);
            }
            bytes += out_.size();
            // Only the length matters, so the buffer is emptied after each object and never holds
            // more than one.
            out_.clear();
        }
        return bytes;
    }

    Expected<Bytes, std::string> write(const PlistValue& root) {
        const std::size_t bytes = reserveFor(root);
        flatten(root);
        // The largest reference is the last object's number, not the count: 256 objects still fit
        // one-byte references, 257 need two. The subtraction cannot wrap, as flattening yields at
        // least the root.
        refSize_ = bytesNeeded(objects_.size() - 1);
        out_.reserve(bytes + refs_.size() * refSize_ + objects_.size() * 4);
        out_.assign(kMagic.begin(), kMagic.end());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& object : objects_) {
            offsets.push_back(out_.size());
            if (object.text) {
                writeString(*object.text);
            } else {
                writeValue(object);
            }
        }
        const std::uint64_t tableOffset = out_.size();
        // The table starts after every object, so a size that fits its own offset fits all the
        // entries. With the table at 300, each entry takes two bytes, even the first object's
        // offset of 8.
        const std::uint8_t offsetSize = bytesNeeded(tableOffset);
        for (const auto offset : offsets) {
            appendBigEndian(offset, offsetSize);
        }
        // The trailer is always 32 bytes: six zeros, the two field sizes, then three eight-byte
        // numbers. Readers find it by counting back from the end of the file.
        out_.insert(out_.end(), 6, 0);
        out_.push_back(offsetSize);
        out_.push_back(refSize_);
        appendBigEndian(objects_.size(), 8);
        appendBigEndian(0, 8); // the root is object 0
        appendBigEndian(tableOffset, 8);
        // The reader charges each reference as a copy of what it names; a file of many references
        // to a shared string could otherwise be written and then refused. (Other values need
        // no count: each takes a reference of at least one byte, well within the reader's four per
        // byte.)
        const std::size_t budget = detail::ExpansionBudget::byteBudget(out_.size());
        // The budget grows with the file's length, so this can only be decided once the trailer is
        // in place.
        if (expansion_ > budget) {
            return unexpected(fmt::format("it would expand to {} bytes when read, more than the {} bytes a file of "
                                          "{} bytes may expand to",
                                          expansion_, budget, out_.size()));
        }
        // `out_` is a member, so without the move the whole file would be copied.
        return std::move(out_);
    }

private:
    // What a tree holds at most, counted before it is flattened: a settings file of ten thousand
    // palettes, written at the quit, otherwise spent a third of its writing growing the tables.
    struct Sizes {
        std::size_t values = 0;
        std::size_t refs = 0;
        std::size_t bytes = 0; // of the strings, keys and data
    };

    // Repeated values are counted each time, which makes the result an upper bound. An array of
    // three strings "ab" gives 4 values, 3 references and 6 bytes, though only two objects get
    // written. Dictionary keys count as values because they become string objects too.
    static void count(const PlistValue& value, Sizes& sizes) {
        ++sizes.values;
        if (const auto* text = value.asString()) {
            sizes.bytes += text->size();
        } else if (const auto* data = value.asData()) {
            sizes.bytes += data->size();
        } else if (const auto* array = value.asArray()) {
            sizes.refs += array->size();
            for (const PlistValue& element : *array) {
                count(element, sizes);
            }
        } else if (const auto* dictionary = value.asDictionary()) {
            sizes.refs += 2 * dictionary->size();
            sizes.values += dictionary->size();
            for (std::size_t i = 0; i < dictionary->size(); ++i) {
                const auto& [key, element] = dictionary->entryAt(i);
                sizes.bytes += key.size();
                count(element, sizes);
            }
        }
    }

    // Reserves the tables for `root`; answers what its strings and data take.
    std::size_t reserveFor(const PlistValue& root) {
        Sizes sizes;
        count(root, sizes);
        objects_.reserve(sizes.values);
        refs_.reserve(sizes.refs);
        strings_.reserve(sizes.values);
        // Allows two bytes per value on top of the contents. This only sizes a reservation, so a
        // low estimate costs a reallocation and nothing else.
        return sizes.bytes + sizes.values * 2;
    }

    struct FlatObject {
        const PlistValue* value = nullptr;
        const std::string* text = nullptr; // a string object: a key, or a uniqued string value
        std::size_t firstRef = 0;          // containers: where their references start in refs_
        std::uint64_t textCharge = 0;      // strings: what the reader charges for each reference
    };

    // Answers the object number of the text, adding an object only the first time it is seen. Keys
    // and string values share the table, so a value "name" and a key "name" are one object.
    std::uint64_t stringObject(const std::string& text) {
        const auto [it, inserted] = strings_.try_emplace(text, objects_.size());
        if (inserted) {
            const bool ascii = isAscii(text);
            // This has to be the length `writeString` puts in the marker: bytes for ASCII, UTF-16
            // units otherwise.
            const std::uint64_t length = ascii ? text.size() : utf16Units(text);
            objects_.push_back({nullptr, &text, 0, detail::ExpansionBudget::textCharge(length, !ascii)});
        }
        // Charged on every call, not just on insertion: a key used by 1000 dictionaries is stored
        // once but charged 1000 times.
        expansion_ += objects_[it->second].textCharge;
        return it->second;
    }

    // Equal numbers, Booleans and dates are one object, as in the system's writer: rewriting a
    // settings file it made then takes no more room than the file did, which the checks of a
    // settings file's size against its reader's limit take for granted.
    struct ScalarKey {
        // The kind keeps the integer 1 apart from true, which has the same bits. The sign flag
        // does the same for -1 and the largest unsigned 64-bit number.
        PlistKind kind;
        bool isNegative;
        std::uint64_t bits;
        bool operator==(const ScalarKey&) const = default;
    };
    struct ScalarKeyHash {
        std::size_t operator()(const ScalarKey& key) const {
            return std::hash<std::uint64_t>()(key.bits) ^ (static_cast<std::size_t>(key.kind) << 1 | key.isNegative);
        }
    };

    static std::optional<ScalarKey> scalarKey(const PlistValue& value) {
        switch (value.kind()) {
        case PlistKind::integer:
            if (const auto unsignedValue = value.asUInt64()) {
                return ScalarKey{PlistKind::integer, false, *unsignedValue};
            }
            return ScalarKey{PlistKind::integer, true, static_cast<std::uint64_t>(*value.asInt64())};
        case PlistKind::real:
            // Comparing bits instead of values keeps 0.0 and -0.0 as separate objects, and lets a
            // NaN match another with the same bits, which `==` on doubles would not.
            return ScalarKey{PlistKind::real, false, std::bit_cast<std::uint64_t>(*value.asReal())};
        case PlistKind::boolean:
            return ScalarKey{PlistKind::boolean, false, *value.asBool() ? 1u : 0u};
        case PlistKind::date:
            return ScalarKey{PlistKind::date, false,
                             std::bit_cast<std::uint64_t>(secondsSinceReferenceDate(*value.asDate()))};
        default:
            // Containers and data get no key, so each occurrence becomes an object of its own.
            return std::nullopt;
        }
    }

    // Numbers the value and everything below it, depth first, and returns the value's object
    // number. For a scalar seen before, that is the number of the earlier object.
    std::uint64_t flatten(const PlistValue& value) {
        if (const auto* text = value.asString()) {
            return stringObject(*text);
        }
        const std::uint64_t index = objects_.size();
        if (const std::optional<ScalarKey> key = scalarKey(value)) {
            const auto [it, inserted] = scalars_.try_emplace(*key, index);
            if (inserted) {
                objects_.push_back({&value, nullptr, refs_.size()});
            }
            return it->second;
        }
        // Added before its children, so a container's number is lower than those of the objects it
        // introduces and the root gets 0, as the trailer states.
        objects_.push_back({&value, nullptr, refs_.size()});
        if (const auto* data = value.asData()) {
            expansion_ += data->size();
        } else if (const auto* array = value.asArray()) {
            expansion_ += detail::ExpansionBudget::containerCharge(false, array->size());
            const std::size_t first = refs_.size();
            // The whole block is claimed before descending, because nested containers append their
            // own blocks behind it and this one must stay contiguous.
            refs_.resize(first + array->size());
            for (std::size_t i = 0; i < array->size(); ++i) {
                // The recursive call may reallocate `refs_`. Assignment evaluates its right side
                // first, so the element is looked up only after any growth.
                refs_[first + i] = flatten((*array)[i]);
            }
        } else if (const auto* dictionary = value.asDictionary()) {
            const std::size_t first = refs_.size();
            const std::size_t count = dictionary->size();
            expansion_ += detail::ExpansionBudget::containerCharge(true, count);
            refs_.resize(first + 2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto& [key, element] = dictionary->entryAt(i);
                // All keys come first, then all values in the same order. With two entries and a
                // block starting at 5, the keys are at 5 and 6 and their values at 7 and 8.
                refs_[first + i] = stringObject(key);
                refs_[first + count + i] = flatten(element);
            }
        }
        return index;
    }

    // Writes the low `size` bytes, highest first: 300 in two bytes gives 01 2C. Higher bytes are
    // dropped, so the size must be chosen to fit.
    void appendBigEndian(std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;) {
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    // Counts up to 14 fit in the marker's low half. From 15 on that half is 0xF and the count
    // follows as an integer object: an ASCII string of 20 characters starts with 5F 10 14.
    void writeMarker(std::uint8_t type, std::uint64_t count) {
        if (count < 15) {
            out_.push_back(static_cast<std::uint8_t>((type << 4) | count));
            return;
        }
        out_.push_back(static_cast<std::uint8_t>((type << 4) | 0x0F));
        writeUnsignedInteger(count);
    }

    void writeUnsignedInteger(std::uint64_t value) {
        // Eight-byte integers are read as signed, so larger values take the 16-byte form with a
        // zero upper half.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            out_.push_back(0x14);
            appendBigEndian(0, 8);
            appendBigEndian(value, 8);
            return;
        }
        // The marker holds the size as a power of two, so sizes are rounded up: 70000 needs three
        // bytes and is written in four, with marker 0x12.
        const std::uint8_t size = std::bit_ceil(bytesNeeded(value));
        out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
        appendBigEndian(value, size);
    }

    // A real a float holds exactly takes four bytes; readers widen it back to the same double.
    void writeReal(double real) {
        // The range test comes first because casting a double beyond float's range is undefined.
        // Infinities and NaN fail it and take eight bytes. Of finite values, 0.5 takes four and
        // 0.1 takes eight.
        if (std::abs(real) <= std::numeric_limits<float>::max() &&
            static_cast<double>(static_cast<float>(real)) == real) {
            out_.push_back(0x22);
            appendBigEndian(std::bit_cast<std::uint32_t>(static_cast<float>(real)), 4);
            return;
        }
        out_.push_back(0x23);
        appendBigEndian(std::bit_cast<std::uint64_t>(real), 8);
    }

    void writeString(const std::string& text) {
        if (isAscii(text)) {
            writeMarker(0x5, text.size());
            out_.insert(out_.end(), text.begin(), text.end());
            return;
        }
        const std::u16string units = utf8ToUtf16(text).value_or(std::u16string());
        // The count is in units, not bytes: three units give a marker of 0x63 followed by six
        // bytes.
        writeMarker(0x6, units.size());
        for (const char16_t unit : units) {
            appendBigEndian(unit, 2);
        }
    }

    void writeValue(const FlatObject& object) {
        // Objects that carry `text` have a null `value`, so callers must send those to
        // `writeString` instead.
        const PlistValue& value = *object.value;
        switch (value.kind()) {
        case PlistKind::dictionary:
            writeMarker(0xD, value.asDictionary()->size());
            writeRefs(object.firstRef, 2 * value.asDictionary()->size());
            break;
        case PlistKind::array:
            writeMarker(0xA, value.asArray()->size());
            writeRefs(object.firstRef, value.asArray()->size());
            break;
        case PlistKind::string:
            writeString(*value.asString());
            break;
        case PlistKind::integer:
            if (const auto unsignedValue = value.asUInt64()) {
                writeUnsignedInteger(*unsignedValue);
            } else {
                // Negative integers always take eight bytes, as the shorter forms are read as
                // unsigned.
                out_.push_back(0x13);
                appendBigEndian(static_cast<std::uint64_t>(*value.asInt64()), 8);
            }
            break;
        case PlistKind::real:
            writeReal(*value.asReal());
            break;
        case PlistKind::boolean:
            out_.push_back(*value.asBool() ? 0x09 : 0x08);
            break;
        case PlistKind::date:
            // Dates keep the full eight-byte double and are not shortened the way reals are.
            out_.push_back(0x33);
            appendBigEndian(std::bit_cast<std::uint64_t>(secondsSinceReferenceDate(*value.asDate())), 8);
            break;
        case PlistKind::data:
            writeMarker(0x4, value.asData()->size());
            out_.insert(out_.end(), value.asData()->begin(), value.asData()->end());
            break;
        }
    }

    void writeRefs(std::size_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            appendBigEndian(refs_[first + i], refSize_);
        }
    }

    // An object's position here is its number in the file, so the order must not change once
    // flattening has begun.
    std::vector<FlatObject> objects_;
    // The reference blocks of all containers, back to back; each container finds its own through
    // `firstRef`.
    std::vector<std::uint64_t> refs_;
    std::unordered_map<std::string_view, std::uint64_t> strings_;
    std::unordered_map<ScalarKey, std::uint64_t, ScalarKeyHash> scalars_;
    // Must be set before any container is encoded, since `writeRefs` cuts every reference to this
    // size.
    std::uint8_t refSize_ = 1;
    Bytes out_;
    // What reading the file back charges to its expansion budget.
    std::uint64_t expansion_ = 0;
};

} // namespace

Expected<PlistValue, std::string> readBinaryPlist(std::span<const std::uint8_t> data, std::size_t maxDepth,
                                                  const PlistReadHelpers& helpers) {
    try {
        // An empty result means the file was not read this way, and the plain read below takes
        // over. A `ReadFailure` thrown by either path becomes the returned error; other exceptions
        // pass through.
        if (std::optional<PlistValue> value = detail::readInParts(data, maxDepth, helpers)) {
            return std::move(*value);
        }
        const detail::BinaryLayout layout = detail::BinaryLayout::read(data);
        detail::ExpansionBudget budget(data.size());
        detail::IdenticalData identicalData;
        detail::BinaryReader reader(data, layout, maxDepth, budget, detail::BinaryReader::kWholeBudget, identicalData);
        return reader.object(layout.topObject, 0);
    } catch (const detail::ReadFailure& failure) {
        return unexpected(failure.reason);
    }
}

Expected<Bytes, std::string> writeBinaryPlist(const PlistValue& value) {
    return BinaryWriter().write(value);
}

std::uint64_t binaryPlistObjectBytes(const PlistValue& value, std::uint8_t refSize, std::uint8_t offsetSize) {
    return BinaryWriter().measure(value, refSize, offsetSize);
}

} // namespace zelmar::plist
