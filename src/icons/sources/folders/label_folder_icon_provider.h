#pragma once

// LabelFolderIconProvider: the folder icon provider of this system until folders' own artwork
// (Finder tags, symbols, special folder types) is read: a folder whose item's customization chose
// a label colour gets the folder artwork tinted with that label's colour, drawn once per label at
// 512 pixels; every other folder, and the generic folder, is left to the system's icon. Its
// answers never change, so every request is settled and no change handler is ever called. Main
// thread only.

#include "icons/sources/folders/folder_icon_providing.h"

#include <functional>
#include <map>

namespace zelmar {

class LabelFolderIconProvider final : public FolderIconProviding {
public:
    // `folderArtwork` answers the system's folder icon.
    explicit LabelFolderIconProvider(std::function<Image()> folderArtwork) : folderArtwork_(std::move(folderArtwork)) {}

    std::optional<FolderIconLookup> iconForRequest(const FolderIconRequest& request,
                                                   const FolderIconLease& access) override;
    bool isIconSettledForRequest(const FolderIconRequest&, const FolderIconLease&) override { return true; }
    void preparePixelDimension(std::int64_t, const FolderIconRequest&) override {}
    void observeFolder(const Url&, const FolderIconLease&) override {}
    std::set<std::string> invalidateSystemColorFolders() override { return {}; }
    void invalidateFolder(const std::string&) override {}
    void retainIcons(const std::unordered_set<FolderIconRequest>& requests) override;
    void removeAllIcons() override { tinted_.clear(); }

private:
    std::function<Image()> folderArtwork_;
    std::map<FolderLabelColor, Image> tinted_;
};

} // namespace zelmar
