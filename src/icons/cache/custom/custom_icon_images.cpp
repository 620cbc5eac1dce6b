/*
 * Answers a request for a custom icon from the caches where it can, and otherwise starts a decode
 * whose finish fills the caches and revises the icons that depend on the asset. Whole images and
 * icns files take separate paths: a whole image is cached already scaled, with its squircle inset
 * drawn in, while an icns keeps its raw representation and is scaled for each display size. Both
 * try the active entry of the presentation being prepared before the shared source cache. A
 * failure is remembered, so that drawing again does not start the same decode over and over.
 */
#include "icons/cache/custom/custom_icon_images.h"

#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/sources/icon_image_sizing.h"
#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/observation/observation_tracking.h"

#include <cmath>

namespace zelmar {

namespace {

double squircleScaleOf(const CustomIconAssetReference& reference) {
    return reference.squircleScale ? kSquircleScale : 1.0;
}

// The smallest power of two from 16 at least twice the size (the ceiling when larger).
std::int64_t icnsPixelDimension(double renderingSize, std::optional<double> ceiling) {
    // A size that is not finite counts as 1 point, which keeps the conversion to an integer below
    // defined.
    double points = std::isfinite(renderingSize) ? renderingSize : 1;
    if (ceiling) {
        points = std::max(points, *ceiling);
    }
    points = iconSide(std::max(points, 0.0));
    const auto needed = static_cast<std::int64_t>(std::ceil(points * 2));
    // A side of 48 points needs 96 pixels and gives 128; a side of 64 needs exactly 128 and gives
    // 128 as well; anything up to 8 points stays at 16.
    std::int64_t dimension = 16;
    while (dimension < needed) {
        dimension *= 2;
    }
    return dimension;
}

// Whole images pass no pixel dimension; icns representations pass the one they were loaded for,
// which later requests compare with the one they need. The set of failed dimensions starts empty.
std::shared_ptr<const PreparedCustomIcon> prepared(std::string sourceKey, std::uint64_t revision, Image image,
                                                   std::optional<std::int64_t> pixelDimension) {
    return std::make_shared<const PreparedCustomIcon>(
        PreparedCustomIcon{std::move(sourceKey), revision, std::move(image), pixelDimension, {}});
}

} // namespace

CustomIconImages::CustomIconImages(IconCacheState& state, Executor* work)
    : state_(state), decodes_(CustomIconDecodes::create(state.customIconImages, state.mainExecutor,
                                                        work ? *work : state.mainExecutor)) {}

void CustomIconImages::didDecode(const CustomIconAssetReference& reference) {
    state_.reviseIcons(IconDependency::customIcon(reference));
}

// Outside the preparation of a presentation there is no key, and the callers then neither read nor
// write the active cache.
std::optional<std::string> CustomIconImages::activeKey() const {
    if (!state_.preparingPresentation) {
        return std::nullopt;
    }
    return activeCustomIconKey(state_.preparingPresentation->key, state_.preparingAppearance);
}

void CustomIconImages::markFailed(const CustomIconAssetReference& reference) {
    // Changing the set also touches its tracked value, so tracking is off here to keep a caller
    // from becoming an observer of what it changes.
    withoutObservationTracking([&] {
        state_.failedCustomIconAssets.modify(
            [&](std::set<CustomIconAssetReference>& failed) { failed.insert(reference); });
    });
}

std::optional<Image> CustomIconImages::customIconImage(const CustomIconAssetReference& reference,
                                                       bool usesFastRendering, double renderingSize) {
    const CustomIconAssetState asset =
        state_.customIconAssetState ? state_.customIconAssetState(reference) : CustomIconAssetState::unavailable();
    if (asset.kind != CustomIconAssetState::Kind::ready || !asset.url) {
        return std::nullopt;
    }
    // Recorded before any cache or decode is tried, because `didDecode` revises icons through this
    // dependency. Without it, an icon that got nothing while its decode ran would not be drawn
    // again.
    state_.recordDependency(IconDependency::customIcon(reference));
    if (reference.format == CustomIconAssetFormat::icns) {
        return icnsCustomIconImage(reference, *asset.url, usesFastRendering, renderingSize);
    }
    const std::optional<double> ceiling = finiteCeiling(state_.preparingIconCeiling);
    const double displaySize = iconSide(renderingSize);
    // With a display size of 32 and a ceiling of 64 the image is made at 64 and copied down to 32;
    // a ceiling of 16 is ignored and the target stays 32.
    const double targetSize = ceiling && iconSide(*ceiling) > displaySize ? iconSide(*ceiling) : displaySize;
    // The squircle flag belongs in this key because the cached source has the inset drawn into it.
    // The icns path leaves it out of its source key, since it caches the representation unscaled.
    const std::string sourceKey =
        customIconAssetKey(reference, *asset.url) + "#squircle:" + flagComponent(reference.squircleScale);
    const std::string rendered = sourceKey + "#" + sizeComponent(targetSize);
    const std::optional<std::string> active = activeKey();
    const std::uint64_t generation = withoutObservationTracking([&] { return state_.appearanceGeneration.get(); });
    const auto displayCopy = [&](const Image& image) { return squareImage(image, displaySize, usesFastRendering); };
    // Fast rendering takes any size. Otherwise a ceiling accepts images at least as wide as the
    // target, and without one the width must match exactly: for a target of 32, a cached 64 is
    // refused.
    const auto fits = [&](const Image& image) {
        return usesFastRendering || (ceiling ? image.size().width >= targetSize : image.size().width == targetSize);
    };
    const auto activate = [&](const Image& image) {
        if (active) {
            state_.activeCustomIcons().setObject(prepared(sourceKey, generation, image, std::nullopt), *active);
        }
    };
    if (active) {
        // The active key names the presentation and appearance, not the asset, so the source key
        // must be compared as well: the presentation may have been given another icon since. The
        // generation test turns away entries from before an appearance change.
        if (const auto icon = state_.activeCustomIcons().object(*active);
            icon && icon->sourceKey == sourceKey && icon->revision == generation && fits(icon->image)) {
            return displayCopy(icon->image);
        }
    }
    // Without a ceiling, a full-quality request skips this source even when it is large enough,
    // and relies on the rendering of its exact target size below.
    if (const auto source = state_.customIconSourceCache().object(sourceKey);
        source && (usesFastRendering || (ceiling && source->image.size().width >= targetSize))) {
        activate(source->image);
        return displayCopy(source->image);
    }
    if (std::optional<Image> image = state_.customIconRenderedCache().object(rendered)) {
        activate(*image);
        return displayCopy(*image);
    }
    // Tested after the caches, so an image that is already cached is still served for an asset
    // marked as failed.
    if (state_.failedCustomIconAssets.get().contains(reference)) {
        return std::nullopt;
    }
    // The finish runs only while the decodes live, and they die with this object.
    const auto finish = [this, reference, sourceKey, rendered, targetSize](std::optional<Image> decoded) {
        if (decoded) {
            const Image scaled = makeScaledIconImage(*decoded, targetSize, squircleScaleOf(reference));
            // Read again here rather than captured with the request, since the appearance may have
            // changed while the decode ran.
            const std::uint64_t revision =
                withoutObservationTracking([&] { return state_.appearanceGeneration.get(); });
            state_.customIconSourceCache().setObject(prepared(sourceKey, revision, scaled, std::nullopt), sourceKey);
            state_.customIconRenderedCache().setObject(scaled, rendered);
        } else {
            markFailed(reference);
        }
        // Comes last, so that an icon drawn again because of it already finds the caches filled or
        // the asset marked as failed.
        didDecode(reference);
    };
    // Two pixels per point: a target of 64 asks for an image of at most 128 pixels a side.
    decodes_->start(reference, *asset.url, CustomIconDecodes::Kind::wholeImage,
                    static_cast<int>(std::ceil(targetSize * 2)), finish);
    return std::nullopt;
}

std::optional<Image> CustomIconImages::icnsCustomIconImage(const CustomIconAssetReference& reference,
                                                           const Url& fileURL, bool usesFastRendering,
                                                           double renderingSize) {
    const std::string sourceKey = customIconAssetKey(reference, fileURL);
    const std::optional<std::string> active = activeKey();
    const std::optional<double> ceiling = finiteCeiling(state_.preparingIconCeiling);
    const std::int64_t required =
        icnsPixelDimension(renderingSize, ceiling ? std::optional(iconSide(*ceiling)) : std::nullopt);
    const std::uint64_t generation = withoutObservationTracking([&] { return state_.appearanceGeneration.get(); });
    std::shared_ptr<const PreparedCustomIcon> candidate;
    if (active) {
        if (const auto icon = state_.activeCustomIcons().object(*active);
            icon && icon->sourceKey == sourceKey && icon->revision == generation) {
            candidate = icon;
        }
    }
    if (!candidate) {
        candidate = state_.customIconSourceCache().object(sourceKey);
    }
    // With 128 pixels required, a stored 256 serves fast rendering only, and a stored 64 serves
    // neither kind. A dimension that has already failed makes whatever is stored usable, which
    // stops it from being requested again.
    const bool usable =
        candidate && ((candidate->pixelDimension && (*candidate->pixelDimension == required ||
                                                     (usesFastRendering && *candidate->pixelDimension > required))) ||
                      candidate->failedPixelDimensions.contains(required));
    if (!usable) {
        if (!state_.failedCustomIconAssets.get().contains(reference)) {
            const auto finish = [this, reference, sourceKey, required](std::optional<Image> loaded) {
                const std::shared_ptr<const PreparedCustomIcon> stored =
                    state_.customIconSourceCache().object(sourceKey);
                if (loaded) {
                    const std::uint64_t revision =
                        withoutObservationTracking([&] { return state_.appearanceGeneration.get(); });
                    state_.customIconSourceCache().setObject(
                        prepared(sourceKey, revision, std::move(*loaded), required), sourceKey);
                } else if (stored) {
                    // Only this dimension is given up while another representation is stored; the
                    // whole asset is marked as failed just when there is nothing to fall back on.
                    stored->failedPixelDimensions.insert(required);
                } else {
                    markFailed(reference);
                }
                didDecode(reference);
            };
            decodes_->start(reference, fileURL, CustomIconDecodes::Kind::representation, static_cast<int>(required),
                            finish);
            // The representation it has stands in while the one needed is decoded.
            if (!candidate) {
                return std::nullopt;
            }
        } else if (!candidate) {
            return std::nullopt;
        } else {
            // The asset is marked as failed but a representation is at hand, so noting the
            // dimension lets later requests accept that representation directly.
            candidate->failedPixelDimensions.insert(required);
        }
    }
    // The entry is shared with the source cache and stamped in place, so one loaded under an
    // earlier generation passes the generation test when it is next looked up as the active icon.
    candidate->revision = generation;
    if (active) {
        state_.activeCustomIcons().setObject(candidate, *active);
    }
    const double displaySize = iconSide(renderingSize);
    const double scale = squircleScaleOf(reference);
    // Fast rendering bypasses the rendered cache altogether: the squircle inset needs a drawing,
    // while an image without it merely takes on the display size.
    if (usesFastRendering) {
        if (scale != 1) {
            return scaledIconDrawing(candidate->image, displaySize, scale, ImageInterpolation::platformDefault);
        }
        return candidate->image.withSize({displaySize, displaySize});
    }
    const std::string rendered = sourceKey + "#pixels:" + std::to_string(candidate->pixelDimension.value_or(required)) +
                                 "#squircle:" + flagComponent(reference.squircleScale) + "#" +
                                 sizeComponent(displaySize);
    if (std::optional<Image> image = state_.customIconRenderedCache().object(rendered)) {
        return *image;
    }
    Image scaled = makeScaledIconImage(candidate->image, displaySize, scale);
    state_.customIconRenderedCache().setObject(scaled, rendered);
    return scaled;
}

} // namespace zelmar
