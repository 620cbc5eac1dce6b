#include "icons/sources/folders/folder_icon_request.h"

#include "foundation/coding/raw_value.h"
#include "icons/sources/standardized_path.h"

namespace zelmar {

FolderIconRequest FolderIconRequest::forFolder(const std::string& path, std::optional<FolderLabelColor> label,
                                               FolderIconStyle style) {
    Url url = Url::fileURL(path);
    std::string standardized = standardizedPath(url);
    return FolderIconRequest{std::move(url), label, style, false, std::move(standardized)};
}

FolderIconRequest FolderIconRequest::generic(std::optional<FolderLabelColor> label, FolderIconStyle style) {
    return FolderIconRequest{Url::fileURL("/"), label, style, true, kGenericFolderPath};
}

std::string FolderIconRequest::cacheKey() const {
    std::string key = path;
    if (customLabel) {
        key = "#folderLabel:" + labelName(customLabel) + ":" + key;
    }
    if (style != FolderIconStyle::automatic) {
        key = "#folderStyle:" + std::string(rawValue(style)) + ":" + key;
    }
    return key;
}

std::size_t FolderIconRequest::hash() const {
    std::size_t seed = std::hash<std::string>{}(path);
    seed = seed * 31 + (customLabel ? static_cast<std::size_t>(*customLabel) + 1 : 0);
    return seed * 31 + static_cast<std::size_t>(style);
}

std::string labelName(const std::optional<FolderLabelColor>& label) {
    return label ? std::string(rawValue(*label)) : std::string("none");
}

} // namespace zelmar
