#pragma once

// FolderContentsEntry: one entry of a folder as the folder-contents popup loads it. A plain value;
// its identity is `url`. The fields here are the ones the sort order of folder entries compares.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/url.h"

namespace zelmar {

struct FolderContentsEntry {
    Url url;
    // The displayed name.
    std::string name = {};
    // True only for a directory that is not a package.
    bool isDirectory = false;
    // Bytes; absent for directories and when the system gives none.
    std::optional<std::int64_t> size = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateAdded = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateModified = std::nullopt;
    std::optional<std::chrono::system_clock::time_point> dateCreated = std::nullopt;
    // The localized type description.
    std::optional<std::string> kind = std::nullopt;

    bool operator==(const FolderContentsEntry&) const = default;
};

} // namespace zelmar
