/*
 * Works out which parts of a folder's icon state a file system event may have altered. Paths are
 * standardized once when the event is made, and the classification then compares plain strings, so
 * the folder path and custom icon paths passed in must be standardized too. The first matching
 * test decides, in this order: low flag bits, the folder itself, its icon file, a custom icon
 * path, then another direct child. An event that matches none gives an empty change.
 */
#include "icons/sources/folders/observation/folder_icon_change.h"

#include "icons/sources/standardized_path.h"

#include "platform/files/file_events.h"

namespace zelmar {

namespace {

namespace F = platform::FileEventFlag;

constexpr std::uint32_t kLowFlags = 0xFF;
constexpr std::uint32_t kRootFlags = F::rootChanged | F::mount | F::unmount;
constexpr std::uint32_t kStructuralFlags = F::created | F::removed | F::renamed | F::cloned;
constexpr std::uint32_t kAppearanceFlags =
    F::created | F::removed | F::inodeMetaMod | F::renamed | F::finderInfoMod | F::xattrMod | F::cloned;
// What makes a modification more than one of contents.
constexpr std::uint32_t kNotContentOnly = F::inodeMetaMod | F::finderInfoMod | F::changeOwner | F::xattrMod |
                                          F::isFile | F::isSymlink | F::isHardlink | F::isLastHardlink |
                                          ~((F::cloned << 1) - 1);

// The mask also holds the bits above cloned, so an event with a higher flag is not content only.
// Structural flags are not named in it, as folderIconChange has dealt with them before asking.
bool isContentOnly(std::uint32_t flags) {
    return (flags & F::modified) != 0 && (flags & kNotContentOnly) == 0;
}

FolderIconChange change(std::int64_t members) {
    return FolderIconChange{members};
}

} // namespace

FolderIconFileSystemEvent FolderIconFileSystemEvent::make(const std::string& path, std::uint32_t flags) {
    const Url url = Url::fileURL(path).standardized();
    const std::string name = url.lastPathComponent();
    return {standardizedPath(url), standardizedPath(url.deletingLastPathComponent()),
            name == "Icon\r" || name == ".VolumeIcon.icns", flags};
}

FolderIconChange folderIconChange(const FolderIconFileSystemEvent& event, const std::string& folderPath,
                                  const std::set<std::string>& customIconPaths) {
    using C = FolderIconChange;
    const std::uint32_t flags = event.flags;
    if ((flags & kLowFlags) != 0) {
        // Equality, not a bit test: historyDone together with another low bit still counts as a
        // change.
        if ((flags & kLowFlags) == F::historyDone) {
            return {};
        }
        return (flags & kRootFlags) != 0 ? change(C::metadata | C::contents | C::location)
                                         : change(C::metadata | C::contents);
    }
    const bool structural = (flags & kStructuralFlags) != 0;
    if (event.path == folderPath) {
        if (structural) {
            return change(C::metadata | C::contents | C::location);
        }
        if (customIconPaths.contains(event.path)) {
            return change(C::metadata | C::contents);
        }
        return isContentOnly(flags) ? change(C::contents) : change(C::metadata | C::contents);
    }
    // Stands before the custom icon check so that a created, removed, renamed or cloned icon file
    // also reports watch, even when its path is in customIconPaths.
    if (event.parentPath == folderPath && event.hasIconFileName) {
        return structural ? change(C::metadata | C::watch) : change(C::metadata);
    }
    if (customIconPaths.contains(event.path)) {
        return change(C::metadata);
    }
    // A child that was only modified changes nothing, because that flag is not among the
    // appearance ones.
    if (event.parentPath == folderPath) {
        return (flags & kAppearanceFlags) != 0 ? change(C::contents) : C{};
    }
    return {};
}

} // namespace zelmar
