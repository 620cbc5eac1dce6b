#pragma once

// CustomIconImages: a custom icon asset's image at a rendering size. Main thread only.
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

#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class CustomIconImages {
public:
    explicit CustomIconImages(IconCacheState& state) : state_(state) {}

    std::optional<Image> customIconImage(const CustomIconAssetReference& reference, bool usesFastRendering,
                                         double renderingSize);

private:
    std::optional<Image> icnsCustomIconImage(const CustomIconAssetReference& reference, const Url& fileURL,
                                             bool usesFastRendering, double renderingSize);
    std::optional<std::string> activeKey() const;
    void markFailed(const CustomIconAssetReference& reference);

    IconCacheState& state_;
};

} // namespace zelmar
