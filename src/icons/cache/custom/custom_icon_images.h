#pragma once

// CustomIconImages: a custom icon asset's image at a rendering size. Main thread only; asset files
// are read and decoded on the work queue (custom_icon_decodes.h), never here.
//
// An asset is decoded once per size class and kept in three budgeted caches: the scaled source per
// source key (png and icon documents, at the target size: the preparation ceiling when larger
// than the display size), the rendered image per exact size, and, for the presentation being
// prepared, its active icon per appearance (protected, so the icons of shown cells survive memory
// pressure). An icns asset keeps the representation loaded per pixel dimension (the smallest power
// of two from 16 at least twice the size) and loads again only for a larger one; a dimension whose
// loading failed is served from what it has. An asset whose image is loading or unavailable gives
// nothing; one whose decoding fails is marked failed (a tracked change) and not decoded again until
// custom icons are invalidated. Active entries are tied to one appearance generation.
//
// An image not decoded yet gives nothing at once while its decode runs (`isDecoding`); the
// decoded image lands in the caches, and the icons that asked for the asset (the `customIcon`
// dependency, recorded on every request) are revised, so they are drawn again.

#include "icons/cache/custom/custom_icon_decodes.h"
#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class CustomIconImages {
public:
    // `work` is where asset files are decoded; the main executor when none is given.
    CustomIconImages(IconCacheState& state, Executor* work);

    std::optional<Image> customIconImage(const CustomIconAssetReference& reference, bool usesFastRendering,
                                         double renderingSize);
    bool isDecoding(const CustomIconAssetReference& reference) const { return decodes_->isDecoding(reference); }
    // Drops the decodes under way: what they would bring is stale.
    void cancelDecodes() { decodes_->cancelAll(); }

private:
    std::optional<Image> icnsCustomIconImage(const CustomIconAssetReference& reference, const Url& fileURL,
                                             bool usesFastRendering, double renderingSize);
    std::optional<std::string> activeKey() const;
    void markFailed(const CustomIconAssetReference& reference);
    // The decoded image reached the main thread: what asked for it is drawn again.
    void didDecode(const CustomIconAssetReference& reference);

    IconCacheState& state_;
    std::shared_ptr<CustomIconDecodes> decodes_;
};

} // namespace zelmar
