#pragma once

// Stored-settings fixtures shared by the benchmarks, so every figure is measured on the same
// kind of palette.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/uuid.h"
#include "model/items/palette_item.h"

namespace zelmar::bench {

// A fixed identifier per (group, number), so runs are repeatable and ids never collide.
inline Uuid numberedUuid(int group, int number) {
    Uuid::ByteArray bytes{};
    bytes[0] = static_cast<std::uint8_t>(group);
    bytes[14] = static_cast<std::uint8_t>(number >> 8);
    bytes[15] = static_cast<std::uint8_t>(number);
    return Uuid(bytes);
}

// A mix of applications, files, folders and dividers, with paths and bookmark-sized data.
inline PaletteItem makeItem(int palette, int index) {
    static constexpr std::string_view kinds[] = {PaletteItemKind::app, PaletteItemKind::file, PaletteItemKind::folder,
                                                 PaletteItemKind::app, PaletteItemKind::divider};
    PaletteItem item = PaletteItem::makeBareItem(numberedUuid(palette, index), PaletteItemKind(kinds[index % 5]));
    if (item.isFileSystemItem()) {
        item.path = "/Users/someone/Projects/Folder " + std::to_string(index) + "/Document " + std::to_string(index);
        item.bookmark = Bytes(600, static_cast<std::uint8_t>(index));
    }
    return item;
}

// The milliseconds `body` takes on the wall clock: one pass of a benchmark, as its counter.
template <class Body> double timedMilliseconds(Body&& body) {
    const auto started = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

} // namespace zelmar::bench
