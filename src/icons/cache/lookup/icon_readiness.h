#pragma once

// IconReadiness: whether a cell's preferred icon can be drawn now, for one appearance. It never
// waits: it starts every load that is missing (custom icon files, native icons, special
// application icons, folder artwork) and records every source it consulted as a dependency of the
// cell's presentation for that appearance, rebuilt from empty by each check. Main thread only.
//
// - A custom icon still rendering keeps the cell not ready; one that is unavailable or cannot be
//   produced is skipped, and with no usable candidate the regular icon decides.
// - A special provider that cannot prepare the cell's application keeps it not ready; one that
//   prepared it with no icon lets the regular icon decide.
// - A folder the folder provider has not prepared keeps the cell not ready; volumes never wait for
//   their artwork.
// - An application whose native icon is unavailable waits only for the generic application icon.
// - `prepareFolderIcons` starts the artwork of folder-like resolved items under security-scoped
//   access and answers whether all of it is prepared; a key already prepared is not asked again.

#include "icons/cache/custom/custom_icon_images.h"
#include "icons/cache/native/native_icon_lookups.h"
#include "icons/cache/production/item_image_production.h"
#include "icons/cache/sources/path_source_icons.h"
#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class IconReadiness {
public:
    IconReadiness(IconCacheState& state, NativeIconLookups& native, PathSourceIcons& paths, CustomIconImages& custom,
                  ItemImageProduction& production)
        : state_(state), native_(native), paths_(paths), custom_(custom), production_(production) {}

    bool isIconReady(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance);
    bool prepareFolderIcons(const std::vector<const ResolvedItem*>& items, std::optional<FolderLabelColor> label);

private:
    bool checkReadiness(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance);

    IconCacheState& state_;
    NativeIconLookups& native_;
    PathSourceIcons& paths_;
    CustomIconImages& custom_;
    ItemImageProduction& production_;
};

} // namespace zelmar
