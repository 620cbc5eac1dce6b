#pragma once

// The look of a folder entry in the folder-contents popup, read with as few file-system calls as
// the listing's hints allow, and the decoration of its row icon with it.
//
// - `readFolderContentsFolderAppearance`: an entry the hints show unlabelled and without extended
//   attributes is plain without any read (unless forced); otherwise what the hints leave unknown is
//   read (a missing label is 0, an unknown attribute state counts as possibly present). The symbol
//   attribute is read only when attributes may be present, the custom-icon flag only for a forced,
//   labelled or symbolled entry; a custom icon whose "Icon\r" file has a resource fork drops the
//   symbol and emoji. Failures come back through the metadata error log.
// - `decorateFolderContentsIcon`: a plain folder (no custom icon, no emoji) with a label or a
//   symbol gets the label's tint and the symbol (drawn on the generic folder artwork, in the
//   label's colour darkened, or the default colour without a label); `labelOnly` tints the icon
//   as it is. Anything else, and every failure, answers the icon it was given, with the failure
//   logged on the "items" logger.
// Both keep no state and run on whichever thread calls them.

#include "icons/folder_contents/folder_contents_icon_loading.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "foundation/color/color.h"
#include "foundation/image/image.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar {

Expected<FolderContentsFolderAppearance, FolderIconMetadataError>
readFolderContentsFolderAppearance(const Url& url, const FolderContentsAppearanceHints& hints, bool force,
                                   const FolderIconMetadataReader& metadata);

struct FolderContentsDecoration {
    // The plain folder's artwork at the icon's pixel size; none when there is none.
    std::optional<Image> genericArtwork;
    // The colour of symbols on unlabelled folders; none when it cannot be resolved.
    std::optional<Color> defaultSymbolColor;
    // The named system symbol drawn at a point size in one colour; none when there is no such symbol.
    std::function<std::optional<Image>(const std::string& name, double pointSize, Color color)> symbolImage;
    bool labelOnly = false;
};

Image decorateFolderContentsIcon(const Image& icon, const std::string& path, std::int64_t pixels,
                                 const FolderContentsFolderAppearance& appearance,
                                 const FolderContentsDecoration& decoration);

// The decoration from what a row knows of its entry: nothing for an ordinary entry, the look read
// from the hints (a failure logged unless the error log says otherwise, the icon kept) or the look
// given; without metadata the folder's whole look is read.
Image decorateFolderContentsIcon(const Image& icon, const Url& url, std::int64_t pixels,
                                 const std::optional<FolderContentsIconMetadata>& metadata,
                                 const FolderContentsDecoration& decoration, const FolderIconMetadataReader& reader);

} // namespace zelmar
