#pragma once

// ItemImageProduction: the image of any cell at a point size and scale, once the lookup has decided
// to draw its preferred icon. Every size is drawn at max(1, size); the scale is the share of the
// square the artwork fills (1, or 207/256 for cells whose existing icon is drawn at the squircle
// scale); the fast flag draws straight from the source, without keyed caches. Main thread only.
//
// - A special provider's icon comes first; then a pinned file, folder or volume's icon, the Trash,
//   a Shortcut (at 207/256 of the scale), an application's native icon (the generic application
//   icon while it loads, neither cached nor kept as its completed icon), a minimized window's
//   image, and an empty image for dividers and spacers.
// - `applicationIconRequest` keeps the application icon records: a native request belongs to the
//   sources of at most one record, and moves to another when its application does.
// - `completedApplicationIcon` is the lookup's quick way to an application icon already drawn at
//   the size and scale.

#include "icons/cache/native/native_icon_lookups.h"
#include "icons/cache/sources/built_in_icons.h"
#include "icons/cache/sources/path_source_icons.h"
#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class ItemImageProduction {
public:
    ItemImageProduction(IconCacheState& state, NativeIconLookups& native, PathSourceIcons& paths, BuiltInIcons& builtIn)
        : state_(state), native_(native), paths_(paths), builtIn_(builtIn) {}

    Image itemIconImage(const PalettePresentationItem& cell, bool usesFastRendering, double size, double scale);
    std::optional<ApplicationIconRequest> applicationIconRequest(const PalettePresentationItem& cell);
    std::optional<Image> providedApplicationIconImage(const ApplicationIconRequest& request, bool usesFastRendering,
                                                      double size, double scale);
    Image applicationIconImage(const NativeIconRequest& request, double size, double scale, bool usesFastRendering);
    Image fileIconImage(const ResolvedItem& resolved, bool usesFastRendering, std::optional<FolderLabelColor> label,
                        double size, double scale);
    Image trashIconImage(bool usesFastRendering, double size, double scale);
    std::optional<Image> completedApplicationIcon(const PalettePresentationItem& cell,
                                                  ItemCustomizationAppearance appearance, double size);
    // A minimized window's icon: its current image (kept as its completed icon), else the completed
    // icon, else an empty image of the size.
    Image minimizedWindowIcon(const PalettePresentationItem& cell, double size);

private:
    // The drawing of `source` at d and k, or the prepared largest image unchanged when it already
    // is exactly d by d and k is 1; cached under `base` when `cacheable`.
    Image drawSource(const Image& source, const std::optional<Image>& preparedLargest, bool isApplication,
                     const std::string& base, double d, double scale, bool cacheable);

    IconCacheState& state_;
    NativeIconLookups& native_;
    PathSourceIcons& paths_;
    BuiltInIcons& builtIn_;
};

// The squircle scale of a cell's existing icon for an appearance: 207/256 when its customization
// says so, else 1.
double existingIconScale(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance);

} // namespace zelmar
