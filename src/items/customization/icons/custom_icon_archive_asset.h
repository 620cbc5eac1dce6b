#pragma once

// CustomIconArchiveAsset: one custom icon asset as a palette template document carries it, in
// memory: its id in the store that produced it, its format, its files by relative path and, for
// Icon Composer assets, the renderings that travel with it. A plain value; equality compares
// every field.
//
// `hasValidFileLayout` is the check every archived asset passes before anything is made from it:
// an image asset is exactly one file under the empty path; an Icon Composer package has at least
// one file and only paths that stay inside the package (no "..", no absolute or empty components,
// no two names that differ only by case or normalization, no name that is a folder of another).

#include "foundation/bytes.h"
#include "foundation/uuid.h"
#include "items/customization/icons/icon_composer_render_set.h"
#include "model/customization/item_customization.h"

#include <map>
#include <optional>
#include <string>

namespace zelmar {

struct CustomIconArchiveAsset {
    Uuid id;
    CustomIconAssetFormat format = CustomIconAssetFormat::png;
    // Relative path ("/" between components) → bytes; "" for the one file of an image asset.
    std::map<std::string, Bytes> files;
    std::optional<IconComposerRenderSet> renderings;

    bool hasValidFileLayout() const;
    bool operator==(const CustomIconArchiveAsset&) const = default;
};

} // namespace zelmar
