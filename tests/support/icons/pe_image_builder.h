/*
 * Turns a tree of resource nodes into the bytes of a PE file. The resource section is built first,
 * by itself, because the headers state its size, and is then appended after them. Directories are
 * written depth first while their leaves are collected, so the data entries can follow once the
 * directories are complete. Offsets in directories count from the section's start, but data
 * entries hold RVAs, so the section's bytes are valid only at kSectionRVA.
 */
#pragma once

// A small Windows executable built in memory for the PE icon tests: DOS and PE headers, one
// section at RVA 0x1000 holding the resource tree given, laid out as a linker would (directories,
// then data entries with their bytes). Fields are plain members so a test can spoil one.

#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar::test_support {

struct ResourceNode {
    // None: a named entry.
    std::optional<std::uint32_t> identifier;
    std::vector<ResourceNode> children;
    // A leaf's data (a data entry) when it has no children.
    std::vector<std::uint8_t> data;
    // A node without children is written as a leaf even when its data is empty, so below the root
    // there is no empty directory.
    bool isDirectory() const { return !children.empty(); }
};

struct PEImageBuilder {
    bool plus = false;
    std::uint16_t sectionCount = 1;
    // Unset, it is 224, or 240 with `plus`. A given value also moves the section table, which
    // starts right behind the optional header.
    std::optional<std::uint16_t> optionalHeaderSize;
    // Changes only the stated count; the resource directory's address and size are written
    // whatever it says.
    std::uint32_t rvaCount = 16;
    std::optional<std::uint32_t> resourceRVA;
    std::optional<std::uint32_t> resourceSize;
    ResourceNode root;

    static constexpr std::uint32_t kPE = 0x40;
    static constexpr std::uint32_t kHeaders = 0x400;
    static constexpr std::uint32_t kSectionRVA = 0x1000;

    // Little-endian: 0x1234 becomes 34 12. Bits above the low 16 are dropped, and `out` must
    // already reach past `at + 1`.
    static void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
        out[at] = static_cast<std::uint8_t>(value);
        out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    static void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
        put16(out, at, value & 0xFFFF);
        put16(out, at + 2, value >> 16);
    }

    // A group icon directory listing (resource id, stated size) pairs.
    static std::vector<std::uint8_t> groupIcon(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& images) {
        // A 6-byte header and 14 bytes per image, so two images take 34 bytes.
        std::vector<std::uint8_t> out(6 + 14 * images.size(), 0);
        put16(out, 2, 1);
        put16(out, 4, static_cast<std::uint32_t>(images.size()));
        for (std::size_t index = 0; index < images.size(); ++index) {
            const std::size_t at = 6 + 14 * index;
            out[at] = 32;
            out[at + 1] = 32;
            put16(out, at + 4, 1);
            put16(out, at + 6, 32);
            // The size is the caller's word and is not compared with the icon's data, so a test
            // can state a wrong one.
            put32(out, at + 8, images[index].second);
            put16(out, at + 12, images[index].first);
        }
        return out;
    }

    // Type 14 with one group (id 1, language 1033) and type 3 with the icons given by id.
    static ResourceNode iconTree(const std::vector<std::uint8_t>& group,
                                 const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& icons) {
        ResourceNode root;
        ResourceNode iconType{3, {}, {}};
        for (const auto& [id, bytes] : icons) {
            // Resources nest as type, then id, then language, and the data hangs on the language
            // node.
            iconType.children.push_back({id, {ResourceNode{1033, {}, bytes}}, {}});
        }
        // Type 3 goes in before type 14 because the format wants identifiers ascending and
        // writeDirectory keeps the order it is given.
        root.children.push_back(std::move(iconType));
        root.children.push_back({14, {ResourceNode{1, {ResourceNode{1033, {}, group}}, {}}}, {}});
        return root;
    }

    std::vector<std::uint8_t> resources() const {
        std::vector<std::uint8_t> out;
        std::vector<std::pair<std::size_t, const ResourceNode*>> leaves;
        writeDirectory(out, root, leaves);
        for (const auto& [entry, leaf] : leaves) {
            const std::size_t at = out.size();
            // Fills the offset that writeDirectory left at zero. With a single leaf right under
            // the root, the directory takes 24 bytes, so the data entry is at 24, its bytes at 40,
            // and the RVA stored is 0x1028.
            put32(out, entry, static_cast<std::uint32_t>(at));
            out.resize(at + 16, 0);
            put32(out, at, kSectionRVA + static_cast<std::uint32_t>(at + 16));
            put32(out, at + 4, static_cast<std::uint32_t>(leaf->data.size()));
            out.insert(out.end(), leaf->data.begin(), leaf->data.end());
        }
        return out;
    }

    std::vector<std::uint8_t> build() const {
        const std::vector<std::uint8_t> section = resources();
        const std::uint16_t optionalSize = optionalHeaderSize.value_or(plus ? 240 : 224);
        std::vector<std::uint8_t> out(kHeaders, 0);
        out[0] = 'M';
        out[1] = 'Z';
        put32(out, 0x3C, kPE);
        out[kPE] = 'P';
        out[kPE + 1] = 'E';
        put16(out, kPE + 6, sectionCount);
        put16(out, kPE + 20, optionalSize);
        put16(out, kPE + 24, plus ? 0x20B : 0x10B);
        put32(out, kPE + 84, kHeaders);
        // The data directories start 96 bytes into the optional header, or 112 with `plus`, after
        // the 24 bytes of signature and file header. Resources are the third 8-byte slot, hence
        // the 16 added below.
        const std::size_t directory = kPE + (plus ? 136 : 120);
        put32(out, kPE + (plus ? 132 : 116), rvaCount);
        put32(out, directory + 16, resourceRVA.value_or(kSectionRVA));
        put32(out, directory + 20, resourceSize.value_or(static_cast<std::uint32_t>(section.size())));
        const std::size_t table = kPE + 24 + optionalSize;
        // Many sections can outgrow the 0x400 header bytes: with the 224-byte optional header the
        // table starts at 312, so 17 entries fit and an 18th needs 1032 bytes.
        out.resize(std::max<std::size_t>(out.size(), table + 40 * sectionCount), 0);
        for (std::size_t index = 0; index < sectionCount; ++index) {
            const std::size_t header = table + 40 * index;
            // Further sections sit 0x100000 apart, the second at 0x101000, and have no bytes in
            // the file; only the first holds the resources.
            const std::uint32_t address = kSectionRVA + static_cast<std::uint32_t>(index) * 0x100000;
            put32(out, header + 8, static_cast<std::uint32_t>(section.size()));
            put32(out, header + 12, address);
            put32(out, header + 16, index == 0 ? static_cast<std::uint32_t>(section.size()) : 0);
            put32(out, header + 20, static_cast<std::uint32_t>(out.size()));
        }
        put32(out, table + 20, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), section.begin(), section.end());
        return out;
    }

private:
    // Appends one directory and, recursively, those below it. Positions are kept as offsets
    // because `out` may reallocate as it grows.
    static void writeDirectory(std::vector<std::uint8_t>& out, const ResourceNode& node,
                               std::vector<std::pair<std::size_t, const ResourceNode*>>& leaves) {
        const std::size_t at = out.size();
        // Room for all the entries is taken before any child is written, so they stay together
        // behind the 16-byte header.
        out.resize(at + 16 + 8 * node.children.size(), 0);
        std::uint32_t named = 0;
        for (const ResourceNode& child : node.children) {
            named += child.identifier ? 0 : 1;
        }
        put16(out, at + 12, named);
        put16(out, at + 14, static_cast<std::uint32_t>(node.children.size()) - named);
        for (std::size_t index = 0; index < node.children.size(); ++index) {
            const ResourceNode& child = node.children[index];
            const std::size_t entry = at + 16 + 8 * index;
            // The high bit marks an entry as named; no name string is written for it.
            put32(out, entry, child.identifier ? *child.identifier : 0x8000'0000U);
            if (child.isDirectory()) {
                const std::size_t offset = out.size();
                writeDirectory(out, child, leaves);
                // Here the high bit marks a subdirectory. A root with two directories takes 32
                // bytes, so its first child starts at 32 and the entry holds 0x80000020.
                put32(out, entry + 4, 0x8000'0000U | static_cast<std::uint32_t>(offset));
            } else {
                leaves.emplace_back(entry + 4, &child);
            }
        }
    }
};

} // namespace zelmar::test_support
