#pragma once

// FolderIconRequest: what a folder icon lookup asks for: a folder, the label colour its item's
// customization chose, the item's folder icon style, and whether it is the generic folder icon
// (which belongs to no folder: its URL is "/" and its path the literal "#genericFolder").
//
// - Equality and hashing use `path`, `customLabel` and `style` only.
// - `cacheKey`: the path; with a custom label "#folderLabel:" + the label's name + ":" + the path;
//   with a style other than automatic that is preceded by "#folderStyle:" + "full" or "empty" + ":".
// - `forFolder` builds the request of a folder path: its file URL (directory-ness inferred from the
//   path) and its standardized path; `generic` the generic request.

#include "foundation/url.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/folder_label_color.h"

#include <optional>
#include <string>

namespace zelmar {

inline constexpr const char* kGenericFolderPath = "#genericFolder";

struct FolderIconRequest {
    Url folderURL;
    std::optional<FolderLabelColor> customLabel;
    FolderIconStyle style = FolderIconStyle::automatic;
    bool isGeneric = false;
    std::string path;

    static FolderIconRequest forFolder(const std::string& path, std::optional<FolderLabelColor> label,
                                       FolderIconStyle style);
    static FolderIconRequest generic(std::optional<FolderLabelColor> label, FolderIconStyle style);

    std::string cacheKey() const;
    bool operator==(const FolderIconRequest& other) const {
        return path == other.path && customLabel == other.customLabel && style == other.style;
    }
    std::size_t hash() const;
};

// "red", "orange", … or "none".
std::string labelName(const std::optional<FolderLabelColor>& label);

} // namespace zelmar

template <> struct std::hash<zelmar::FolderIconRequest> {
    std::size_t operator()(const zelmar::FolderIconRequest& request) const noexcept { return request.hash(); }
};
