#pragma once

// FolderIconChange: what about a watched folder may have changed (metadata 1, contents 2,
// location 4, watch 8), and how one file-system event against one watched folder path contributes
// to it. Pure values and functions.
//
// - Dropped events and events of the watched roots count without looking at paths: a root change,
//   mount or unmount is everything (7), other dropped events metadata and contents (3), a lone
//   "history done" nothing.
// - The folder itself: a structural change (created, removed, renamed, cloned) is everything; a
//   mere content modification is contents; anything else metadata and contents.
// - Its icon files ("Icon\r", ".VolumeIcon.icns"): metadata, and watch as well when they appear,
//   go or are renamed, since the watched paths then change.
// - Other entries of the folder: contents when they appear, go or change their appearance.

#include <cstdint>
#include <set>
#include <string>

namespace zelmar {

struct FolderIconChange {
    std::int64_t rawValue = 0;

    static constexpr std::int64_t metadata = 1;
    static constexpr std::int64_t contents = 2;
    static constexpr std::int64_t location = 4;
    static constexpr std::int64_t watch = 8;

    bool contains(std::int64_t members) const { return (rawValue & members) == members; }
    bool isEmpty() const { return rawValue == 0; }
    void insert(std::int64_t members) { rawValue |= members; }
    void remove(std::int64_t members) { rawValue &= ~members; }
    bool operator==(const FolderIconChange&) const = default;
};

struct FolderIconFileSystemEvent {
    std::string path;
    std::string parentPath;
    bool hasIconFileName = false;
    std::uint32_t flags = 0;

    // From a reported path: standardized, with its parent and whether its name is an icon file's.
    static FolderIconFileSystemEvent make(const std::string& path, std::uint32_t flags);
};

FolderIconChange folderIconChange(const FolderIconFileSystemEvent& event, const std::string& folderPath,
                                  const std::set<std::string>& customIconPaths);

} // namespace zelmar
