#pragma once

// FolderContentsEntry: one entry of a folder as the folder-contents popup lists it. A plain value;
// its identity is `url`, equality compares every field. The appearance hints travel with the
// entry to the icon request of its row, so that an icon is drawn from the facts read with the
// listing instead of asking the file system again.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/url.h"
#include "model/items/folder_contents_icon_kind.h"

namespace zelmar {

struct FolderEntryAppearanceHints {
    // The Finder label number.
    std::optional<int> labelNumber = std::nullopt;
    std::optional<bool> mayHaveExtendedAttributes = std::nullopt;
    // When the folder was read: the monotonic clock's reading (uptime).
    std::optional<std::chrono::nanoseconds> capturedAt = std::nullopt;

    bool operator==(const FolderEntryAppearanceHints&) const = default;
};

struct FolderContentsEntry {
    Url url;
    // The displayed name.
    std::string name = {};
    // True only for a directory that is not a package.
    bool isDirectory = false;
    // Bytes; absent for directories (packages too) and when the system gives none.
    std::optional<std::int64_t> size = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateAdded = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateModified = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateCreated = std::nullopt;
    // The localized type description.
    std::optional<std::string> kind = std::nullopt;
    FolderContentsIconKind iconKind = FolderContentsIconKind::document;
    std::optional<std::chrono::system_clock::time_point> dateAttributesModified = std::nullopt;
    FolderEntryAppearanceHints appearanceHints = {};

    bool operator==(const FolderContentsEntry&) const = default;
};

} // namespace zelmar
