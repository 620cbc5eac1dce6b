#pragma once

// ResolvedCellIcons: the icon the strip resolved for each cell, kept between paints. A cell draws
// its kept image while its item, icon revision, rendering and preparation sizes, appearance, fast
// rendering and readiness are those it was resolved for, and the cache's generation is unchanged
// (a source change there can give a waiting cell another fallback without revising it); anything
// else asks the cache again. Cells that prefer cached artwork (a launch not ready yet) always ask.
// The revision is read by the caller inside its observation, for every cell, so a revised icon
// still draws the cell again; `revision` reads it through the cell's kept presentation record.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "foundation/image/image.h"
#include "icons/cache/item_icon_cache.h"
#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class ResolvedCellIcons {
public:
    struct Request {
        double renderingSize = 0;
        double preparationSize = 0;
        ItemCustomizationAppearance appearance = ItemCustomizationAppearance::light;
        bool usesFastRendering = false;
        bool prefersCachedArtwork = false;

        bool operator==(const Request&) const = default;
    };

    // The icon revision (observed) of the cell at `index` showing `item`.
    std::uint64_t revision(ItemIconCache& cache, std::size_t index, const PalettePresentationItem& item);
    // The icon of the cell at `index` showing `item`, whose icon revision the caller read as
    // `revision`.
    Image icon(ItemIconCache& cache, std::size_t index, const PalettePresentationItem& item, std::uint64_t revision,
               const Request& request);
    // The strip now has `count` cells: what lay beyond goes.
    void keepCells(std::size_t count);
    // The identities of the images the cells were resolved to.
    std::unordered_set<const void*> shownImages() const;
    // Cache lookups made since this was made (a kept image is not one).
    std::size_t lookupCount() const { return lookups_; }

private:
    struct Entry {
        PalettePresentationItem item;
        std::uint64_t revision = 0;
        std::uint64_t generation = 0;
        Request request;
        Image image;
    };

    struct Revision {
        PalettePresentationItem item;
        ItemIconCache::RevisionHint hint;
    };

    std::vector<std::optional<Entry>> entries_;
    std::vector<std::optional<Revision>> revisions_;
    std::size_t lookups_ = 0;
};

} // namespace zelmar
