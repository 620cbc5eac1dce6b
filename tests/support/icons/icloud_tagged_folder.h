#pragma once

// A folder in the user's iCloud Drive carrying one Finder tag, for tests of tag colours. Nothing when
// the disk under the simulated Mac keeps no extended attributes (tests skip then).

#include "foundation/plist/property_list.h"

#include <sys/xattr.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zelmar::test_support {

inline std::optional<std::filesystem::path> makeTaggedICloudFolder(const std::filesystem::path& home,
                                                                   const std::string& name, const std::string& tag) {
    const std::filesystem::path folder = home / "Library/Mobile Documents/com~apple~CloudDocs" / name;
    std::filesystem::create_directories(folder);
    if (::setxattr(folder.c_str(), "user.probe", "1", 1, 0) != 0) {
        return std::nullopt;
    }
    const Bytes bytes = *writePlist(PlistValue::array({PlistValue(tag)}), PlistFormat::binary);
    if (::setxattr(folder.c_str(), "user.com.apple.metadata:_kMDItemUserTags", bytes.data(), bytes.size(), 0) != 0) {
        return std::nullopt;
    }
    return folder;
}

} // namespace zelmar::test_support
