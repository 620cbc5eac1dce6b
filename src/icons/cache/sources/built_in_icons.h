#pragma once

// BuiltInIcons: the Trash, Shortcut and saved volume icons. Each always answers an image; every
// failure ends in a system symbol ("trash", "trash.fill", "square.stack.3d.up.fill",
// "externaldrive") or an empty image of the size. Main thread only.
//
// - The Trash and a Shortcut are rendered once per size, largest flag and scale, and their most
//   recent rendering per largest flag and scale is kept as their source: fast requests only resize
//   that, never draw.
// - The Trash artwork: the dark variant from the Dock's resources ("s-trashfull2" or "trashfull2",
//   "s-trashempty2" or "trashempty2"), else the standard artwork of the system artwork bundle
//   ("FullTrashIcon" or "TrashIcon"), else the system's named Trash image. A missing dark variant
//   logs "Could not load dark Trash artwork %{public}s from %{public}s, using standard artwork".
// - A Shortcut's icon data that cannot be decoded logs "Could not decode icon for shortcut
//   %{public}s"; a volume's saved icon data that cannot be, "Could not decode saved volume icon for
//   %{public}s". A volume's decoded icon is kept with the data it came from, so undecodable data is
//   logged once while its entry lives.

#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class BuiltInIcons {
public:
    explicit BuiltInIcons(IconCacheState& state) : state_(state) {}

    Image renderedTrashIcon(const std::string& sourceKey, bool usesFastRendering, TrashState trash, double size,
                            double scale);
    Image renderedShortcutIcon(const std::string& sourceKey, bool usesFastRendering,
                               const SharedOptional<ShortcutReference>& shortcut, double size, double scale);
    Image savedVolumeIcon(const ResolvedItem& resolved, bool usesFastRendering, double size, double scale);
    std::optional<Url> trashArtworkURL(bool isFull);
    Image trashArtwork(bool isFull, bool usesDarkVariant);

private:
    Image rendered(const std::string& sourceKey, bool usesFastRendering, double size, double scale,
                   const std::function<Image(double)>& loadSource);
    Image trashSourceImage(TrashState trash, double size);
    Image shortcutSourceImage(const SharedOptional<ShortcutReference>& shortcut, double size);
    Image symbolOrEmpty(const std::string& name, double size);

    IconCacheState& state_;
};

} // namespace zelmar
