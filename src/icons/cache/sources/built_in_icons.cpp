/*
 * Draws the Trash, shortcut and saved volume icons. Trash and shortcut icons go through
 * `rendered`, which asks its callback for source artwork only when the caches miss, then stores
 * the drawn result for later calls. Volume icons bypass it and keep one decoded image per item.
 * Source lookups fall from the preferred artwork to a symbol and then to an empty image, so a
 * failed load still yields something to return.
 */
#include "icons/cache/sources/built_in_icons.h"

#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/sources/icon_image_sizing.h"
#include "icons/cache/sources/rendering_keys.h"
#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/logging/loggers.h"
#include "model/items/icon_image_helpers.h"

#include <cmath>

namespace zelmar {

namespace {

int pixelsFor(double size) {
    // Two pixels per point, rounded up: a side of 16.3 gives 32.6 and so 33 pixels.
    return static_cast<int>(std::ceil(iconSide(size) * 2));
}

} // namespace

// The cache keys add only the size, the largest-image setting and the scale to `sourceKey`, so
// anything else that changes the artwork has to be reflected in `sourceKey` or followed by
// clearing the caches.
Image BuiltInIcons::rendered(const std::string& sourceKey, bool usesFastRendering, double size, double scale,
                             const std::function<Image(double)>& loadSource) {
    const double d = iconSide(size);
    bool largest = state_.chooseLargestAppIconImage.get();
    // This key has no size: a fast call takes whatever size was stored last and only relabels it,
    // so an image drawn at 64 serves a request for 48. The scale is part of the key because the
    // stored image already has it applied.
    const std::string sourceLevelKey =
        sourceKey + "#largest:" + flagComponent(largest) + "#scale:" + scaleComponent(scale);
    if (usesFastRendering) {
        if (const std::shared_ptr<const CachedSourceIcon> source = state_.sourceCache().object(sourceLevelKey)) {
            return source->image.withSize({d, d});
        }
    }
    if (std::optional<Image> cached = state_.renderedCache().object(renderedKey(sourceKey, d, largest, scale))) {
        return usesFastRendering ? cached->withSize({d, d}) : *cached;
    }
    const Image source = loadSource(d);
    // Read again after loading, so that the key and the drawing below use the same value even if
    // the setting changed meanwhile. The second cache lookup is for that possibly different key.
    largest = state_.chooseLargestAppIconImage.get();
    const std::string key = renderedKey(sourceKey, d, largest, scale);
    Image image = source;
    if (std::optional<Image> cached = state_.renderedCache().object(key)) {
        image = *cached;
    } else {
        Image drawn = source;
        if (largest) {
            // Falls back to the source as loaded when no image can be made from its largest
            // representation.
            drawn = makeImageFromLargestRepresentation(source).value_or(source);
        }
        image = scale != 1 ? makeScaledIconImage(drawn, d, scale) : twoScaleIconImage(drawn, d);
        state_.renderedCache().setObject(image, key);
    }
    // Stores the drawn image, not the raw source, which lets the fast path return it without
    // drawing.
    state_.sourceCache().setObject(std::make_shared<const CachedSourceIcon>(
                                       CachedSourceIcon{image, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
                                   sourceKey + "#largest:" + flagComponent(largest) +
                                       "#scale:" + scaleComponent(scale));
    return usesFastRendering ? image.withSize({d, d}) : image;
}

Image BuiltInIcons::renderedTrashIcon(const std::string& sourceKey, bool usesFastRendering, TrashState trash,
                                      double size, double scale) {
    return rendered(sourceKey, usesFastRendering, size, scale, [&](double d) { return trashSourceImage(trash, d); });
}

Image BuiltInIcons::renderedShortcutIcon(const std::string& sourceKey, bool usesFastRendering,
                                         const SharedOptional<ShortcutReference>& shortcut, double size, double scale) {
    return rendered(sourceKey, usesFastRendering, size, scale,
                    [&](double d) { return shortcutSourceImage(shortcut, d); });
}

Image BuiltInIcons::symbolOrEmpty(const std::string& name, double size) {
    if (state_.system.symbolImage) {
        if (std::optional<Image> symbol = state_.system.symbolImage(name)) {
            return *symbol;
        }
    }
    const double d = iconSide(size);
    return Image::empty({d, d});
}

Image BuiltInIcons::trashSourceImage(TrashState trash, double size) {
    // The appearance is read at load time, so an image already cached under the same key is
    // returned without consulting it.
    const bool dark = state_.trashUsesDarkAppearance.get();
    const Image artwork = trashArtwork(trash == TrashState::full, dark);
    if (artwork.isValid()) {
        return artwork;
    }
    return symbolOrEmpty(trash == TrashState::full ? "trash.fill" : "trash", size);
}

Image BuiltInIcons::shortcutSourceImage(const SharedOptional<ShortcutReference>& shortcut, double size) {
    // A shortcut without icon data gets the symbol silently; data that cannot be decoded, or has
    // no decoder, is logged first.
    if (shortcut && shortcut->iconData) {
        if (state_.system.decodeIconData) {
            if (std::optional<Image> image = state_.system.decodeIconData(*shortcut->iconData, pixelsFor(size));
                image && image->isValid()) {
                return *image;
            }
        }
        Loggers::items.error("Could not decode icon for shortcut %{public}s", shortcut->id);
    }
    return symbolOrEmpty("square.stack.3d.up.fill", size);
}

Image BuiltInIcons::savedVolumeIcon(const ResolvedItem& resolved, bool usesFastRendering, double size, double scale) {
    const std::string key = resolved.item->id.uuidString();
    // `saved` refers to this empty value when the item has no volume, so it has to live as long as
    // `saved`.
    const std::optional<Bytes> none;
    const std::optional<Bytes>& saved = resolved.item->volume ? resolved.item->volume->iconData : none;
    const double d = iconSide(size);
    std::shared_ptr<const CachedVolumeIcon> volume = state_.volumeSourceCache().object(key);
    // The entry is reused while the item's saved data is equal, including when both are absent. A
    // failed decode is cached as well, with the symbol as its image, so the same bad data is
    // neither decoded nor logged again while the entry stays cached.
    if (!volume || volume->data != saved) {
        std::optional<Image> image;
        if (saved) {
            if (state_.system.decodeIconData) {
                image = state_.system.decodeIconData(*saved, pixelsFor(d));
            }
            if (!image || !image->isValid()) {
                // An invalid image is dropped here so that the choice below takes the symbol
                // instead.
                image.reset();
                Loggers::items.error("Could not decode saved volume icon for %{public}s", resolved.item->path);
            }
        }
        volume = std::make_shared<const CachedVolumeIcon>(
            CachedVolumeIcon{saved, image ? std::move(*image) : symbolOrEmpty("externaldrive", d)});
        state_.volumeSourceCache().setObject(volume, key);
    }
    // The scaled drawing is not stored, so each call with a scale other than 1 draws again from
    // the cached image; at scale 1 only the size is set.
    if (scale != 1) {
        return scaledIconDrawing(volume->image, d, scale,
                                 usesFastRendering ? ImageInterpolation::platformDefault : ImageInterpolation::high);
    }
    return volume->image.withSize({d, d});
}

std::optional<Url> BuiltInIcons::trashArtworkURL(bool isFull) {
    const std::optional<SystemArtworkBundle>& bundle = state_.systemArtworkBundle();
    if (!bundle || !bundle->urlForResource) {
        return std::nullopt;
    }
    return bundle->urlForResource(isFull ? "FullTrashIcon" : "TrashIcon", "icns");
}

// Tries the dark Dock artwork if asked, then the system icon file, then the named image, and ends
// with an empty 1 by 1 image. A dark request that finds nothing is logged and continues with the
// standard artwork.
Image BuiltInIcons::trashArtwork(bool isFull, bool usesDarkVariant) {
    const int pixels = static_cast<int>(state_.preparationPixelDimension());
    if (usesDarkVariant) {
        const std::vector<std::string> names = isFull ? std::vector<std::string>{"s-trashfull2", "trashfull2"}
                                                      : std::vector<std::string>{"s-trashempty2", "trashempty2"};
        const std::optional<SystemArtworkBundle>& dock = state_.dockApplicationBundle();
        // Order matters: the first name that yields a valid image wins.
        for (const std::string& name : names) {
            if (dock && dock->imageResource) {
                if (std::optional<Image> image = dock->imageResource(name, pixels); image && image->isValid()) {
                    return *image;
                }
            }
        }
        Loggers::items.error("Could not load dark Trash artwork %{public}s from %{public}s, using standard artwork",
                             names[0] + ", " + names[1],
                             dock ? dock->url.path() : std::string("unavailable Dock bundle"));
    }
    if (const std::optional<Url> url = trashArtworkURL(isFull); url && state_.system.readIconFile) {
        if (std::optional<Image> image = state_.system.readIconFile(*url, pixels); image && image->isValid()) {
            return *image;
        }
    }
    if (state_.system.namedTrashImage) {
        if (std::optional<Image> named = state_.system.namedTrashImage(isFull)) {
            return *named;
        }
    }
    return Image::empty({1, 1});
}

} // namespace zelmar
