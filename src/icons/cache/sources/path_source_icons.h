#pragma once

// PathSourceIcons: the source icon of a file-system path, and of the generic folder. A source is
// found once per source key and then rendered at every size a cell needs. Main thread only.
//
// - `pathSourceKey`: a path's folder icon request key for a label and style, memoized (at most 512
//   memos); without a path, the generic folder request's key, or "#genericFolder:" + the label's
//   name for the automatic style.
// - `pathSourceIcon` records the dependency (the path, or the generic folder), asks the folder
//   provider to prepare artwork at the preparation pixel dimension, and answers the cached source
//   unless it was loaded for fewer pixels than are needed now or with another largest-representation
//   choice; else it produces it: from the folder provider (a folder-like path, or the generic
//   folder in a non-automatic style), the generic folder artwork (recoloured for a label), or the
//   native file icon, with the generic document icon while that loads.
// - `iconForPath`: the icon of any path at a size, as list views show it.
// A label that cannot be recoloured logs "Could not recolor generic folder artwork for custom label
// %{public}s" and keeps the plain folder icon.

#include "icons/cache/native/native_icon_lookups.h"
#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

struct SourceIconResult {
    Image image;
    bool isFinal = true;
    bool requiresDirectRendering = false;
    bool isCacheable = true;
    std::optional<std::string> renderingKey;
    std::optional<Image> preparedLargestImage;
};

class PathSourceIcons {
public:
    PathSourceIcons(IconCacheState& state, NativeIconLookups& native) : state_(state), native_(native) {}

    std::string pathSourceKey(const std::optional<std::string>& path, std::optional<FolderLabelColor> label,
                              FolderIconStyle style);
    SourceIconResult pathSourceIcon(const std::optional<std::string>& path, const std::string& sourceKey,
                                    const std::optional<Url>& accessURL, std::optional<FolderLabelColor> label,
                                    FolderIconStyle style, bool shouldPrepare, bool isApplication);
    std::string pathRenderingKey(const std::optional<std::string>& path, const std::string& sourceKey);
    Image iconForPath(const std::string& path, bool usesFastRendering, double size);

private:
    SourceIconResult loadPathSourceIcon(const std::string& path, const std::string& sourceKey,
                                        std::optional<FolderLabelColor> label, FolderIconStyle style,
                                        const std::optional<Url>& accessURL, bool isFolderLike, bool isApplication);
    SourceIconResult genericFolderSource(std::optional<FolderLabelColor> label, FolderIconStyle style);
    SourceIconResult stored(const std::string& sourceKey, CachedSourceIcon source);

    IconCacheState& state_;
    NativeIconLookups& native_;
};

} // namespace zelmar
