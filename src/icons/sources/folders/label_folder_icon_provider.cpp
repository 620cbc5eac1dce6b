/*
 * Answers requests for labelled folders from a map with one tinted image per label, filled on
 * first use and shared by the folders with that label.
 */
#include "icons/sources/folders/label_folder_icon_provider.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

namespace zelmar {

namespace {

constexpr std::int64_t kTintedPixels = 512;

} // namespace

std::optional<FolderIconLookup> LabelFolderIconProvider::iconForRequest(const FolderIconRequest& request,
                                                                        const FolderIconLease&) {
    if (request.isGeneric || !request.customLabel) {
        return std::nullopt;
    }
    auto found = tinted_.find(*request.customLabel);
    if (found == tinted_.end()) {
        std::optional<Image> tinted =
            recolorFolderArtwork(folderArtwork_(), finderLabelColor(*request.customLabel), kTintedPixels);
        // A failed tint is not stored, so the next request for this label tries again.
        if (!tinted) {
            return FolderIconLookup::Standard{false};
        }
        found = tinted_.emplace(*request.customLabel, std::move(*tinted)).first;
    }
    return FolderIconLookup::Artwork{ProvidedFolderIcon{found->second, false}};
}

void LabelFolderIconProvider::retainIcons(const std::unordered_set<FolderIconRequest>& requests) {
    // An image stays while at least one request carries its label. A request without a label
    // matches none, since an empty optional never equals a value.
    std::erase_if(tinted_, [&](const auto& entry) {
        return std::none_of(requests.begin(), requests.end(),
                            [&](const FolderIconRequest& request) { return request.customLabel == entry.first; });
    });
}

} // namespace zelmar
