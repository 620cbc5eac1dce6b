#pragma once

// FolderContentsIconKind: what an entry of the folder-contents popup is, for its icon; its
// description (`rawValue`) is the case name.

#include "foundation/coding/raw_value.h"

#include <span>

namespace zelmar {

enum class FolderContentsIconKind { document, application, volume, folder };

inline constexpr RawValueCase<FolderContentsIconKind> kFolderContentsIconKindRawValues[] = {
    {FolderContentsIconKind::document, "document"},
    {FolderContentsIconKind::application, "application"},
    {FolderContentsIconKind::volume, "volume"},
    {FolderContentsIconKind::folder, "folder"}};
constexpr std::span<const RawValueCase<FolderContentsIconKind>> rawValueTable(FolderContentsIconKind) {
    return kFolderContentsIconKindRawValues;
}

} // namespace zelmar
