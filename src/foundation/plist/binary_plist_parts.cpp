// Reading a large binary property list in parts (binary_plist_reader.h).

#include "foundation/plist/binary_plist_reader.h"

#include <memory>

namespace zelmar::plist::detail {
namespace {

// How much of the expansion budget each reader takes at a time.
constexpr std::size_t kBudgetShare = 1024 * 1024;

// One value of the top object: read at once, or a container whose elements are parts.
struct Section {
    PlistString key; // when the top object is a dictionary
    std::optional<PlistValue> value;
    std::optional<BinaryReader::Container> container;
    std::vector<PlistString> keys; // of a dictionary container
    std::size_t firstPart = 0;
};

struct Part {
    std::uint64_t index = 0;
    std::size_t section = 0;
};

// The values of the parts, read by the caller and the helpers.
class PartValues {
public:
    PartValues(std::span<const std::uint8_t> data, const BinaryLayout& layout, std::size_t maxDepth,
               ExpansionBudget& budget, IdenticalData& identicalData, const std::vector<Section>& sections,
               const std::vector<Part>& parts)
        : data_(data), layout_(layout), maxDepth_(maxDepth), budget_(budget), identicalData_(identicalData),
          sections_(sections), parts_(parts), values_(parts.size()) {}

    // Reads the parts with the helpers; false when one failed.
    bool read(const PlistReadHelpers& helpers) {
        return runInParts(parts_.size(), helpers, [this] { return worker(); });
    }
    PlistValue take(std::size_t part) { return std::move(values_[part]); }

private:
    // One reader for each thread that reads parts. A part is read below the top object and its
    // section's container, so a reference back to either is a cycle as in a whole read.
    PartWorker worker() {
        auto reader = std::make_shared<BinaryReader>(data_, layout_, maxDepth_, budget_, kBudgetShare, identicalData_);
        reader->enter(layout_.topObject);
        auto entered = std::make_shared<std::optional<std::uint64_t>>();
        return [this, reader, entered](std::size_t index) {
            const Part& part = parts_[index];
            const std::uint64_t container = sections_[part.section].container->index;
            if (*entered != container) {
                if (*entered) {
                    reader->leave(**entered);
                }
                reader->enter(container);
                *entered = container;
            }
            try {
                values_[index] = reader->object(part.index, 2);
                return true;
            } catch (const ReadFailure&) {
                return false;
            }
        };
    }

    std::span<const std::uint8_t> data_;
    const BinaryLayout& layout_;
    std::size_t maxDepth_;
    ExpansionBudget& budget_;
    IdenticalData& identicalData_;
    const std::vector<Section>& sections_;
    const std::vector<Part>& parts_;
    std::vector<PlistValue> values_;
};

PlistValue assemble(Section& section, PartValues& values) {
    if (section.value) {
        return std::move(*section.value);
    }
    const BinaryReader::Container& container = *section.container;
    if (!container.isDictionary) {
        PlistArray array;
        array.reserve(container.count);
        for (std::size_t i = 0; i < container.count; ++i) {
            array.push_back(values.take(section.firstPart + i));
        }
        return PlistValue(std::move(array));
    }
    plist_detail::DictionaryBuilder entries(container.count);
    for (std::size_t i = 0; i < container.count; ++i) {
        entries.add(std::move(section.keys[i]), values.take(section.firstPart + i));
    }
    return entries.take();
}

} // namespace

std::optional<PlistValue> readInParts(std::span<const std::uint8_t> data, std::size_t maxDepth,
                                      const PlistReadHelpers& helpers) {
    if (!helpers.any() || data.size() < kPlistBytesReadInParts) {
        return std::nullopt;
    }
    try {
        const BinaryLayout layout = BinaryLayout::read(data);
        ExpansionBudget budget(data.size());
        IdenticalData identicalData;
        BinaryReader reader(data, layout, maxDepth, budget, kBudgetShare, identicalData);
        const std::optional<BinaryReader::Container> top = reader.visitContainer(layout.topObject, 0);
        if (!top) {
            return std::nullopt;
        }
        // The top object and the containers it holds, in the order a whole read takes them.
        reader.enter(top->index);
        std::vector<Section> sections(top->count);
        std::vector<Part> parts;
        for (std::size_t i = 0; i < top->count; ++i) {
            Section& section = sections[i];
            if (top->isDictionary) {
                section.key = reader.keyText(reader.keyReference(*top, i), 1, top->index);
            }
            const std::uint64_t valueIndex = reader.valueReference(*top, i);
            section.container = reader.visitContainer(valueIndex, 1);
            if (!section.container) {
                section.value = reader.body(valueIndex, 1);
                continue;
            }
            reader.enter(valueIndex);
            section.firstPart = parts.size();
            for (std::size_t element = 0; element < section.container->count; ++element) {
                if (section.container->isDictionary) {
                    section.keys.push_back(
                        reader.keyText(reader.keyReference(*section.container, element), 2, valueIndex));
                }
                parts.push_back({reader.valueReference(*section.container, element), i});
            }
            reader.leave(valueIndex);
        }

        PartValues values(data, layout, maxDepth, budget, identicalData, sections, parts);
        if (!values.read(helpers)) {
            return std::nullopt;
        }
        if (!top->isDictionary) {
            PlistArray array;
            array.reserve(sections.size());
            for (Section& section : sections) {
                array.push_back(assemble(section, values));
            }
            return PlistValue(std::move(array));
        }
        plist_detail::DictionaryBuilder entries(sections.size());
        for (Section& section : sections) {
            PlistValue value = assemble(section, values);
            entries.add(std::move(section.key), std::move(value));
        }
        return entries.take();
    } catch (const ReadFailure&) {
        return std::nullopt;
    }
}

} // namespace zelmar::plist::detail
