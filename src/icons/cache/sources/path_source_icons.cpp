/*
 * Finds the base icon for a path or for the generic folder, and turns it into a sized image for
 * lists. A request records what it depends on, tries the shared source cache and only then asks
 * the folder provider, the native lookups or the system folder. Icons that are found go into that
 * cache through one helper, while placeholders come back marked as not final and stay out of it.
 * The pixel size wanted is read from the shared preparation state, so it has to be set before a
 * source is requested.
 */
#include "icons/cache/sources/path_source_icons.h"

#include "icons/cache/sources/icon_image_sizing.h"
#include "icons/cache/sources/rendering_keys.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/coding/raw_value.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

constexpr std::size_t kPathSourceKeyMemos = 512;
constexpr std::int64_t kRecoloredFolderPixels = 512;

} // namespace

std::string PathSourceIcons::pathSourceKey(const std::optional<std::string>& path,
                                           std::optional<FolderLabelColor> label, FolderIconStyle style) {
    if (path) {
        const std::string memo = *path + "#label:" + labelName(label) + "#style:" + std::string(rawValue(style));
        if (const auto found = state_.pathSourceKeys.find(memo); found != state_.pathSourceKeys.end()) {
            return found->second;
        }
        std::string key = FolderIconRequest::forFolder(*path, label, style).cacheKey();
        // Making room before inserting keeps the table at 512 entries at most. The entry dropped
        // is whichever the table lists first, not necessarily the least used; losing one only
        // means its key is worked out again.
        if (state_.pathSourceKeys.size() >= kPathSourceKeyMemos) {
            state_.pathSourceKeys.erase(state_.pathSourceKeys.begin());
        }
        state_.pathSourceKeys.emplace(memo, key);
        return key;
    }
    if (style != FolderIconStyle::automatic) {
        return FolderIconRequest::generic(label, style).cacheKey();
    }
    return "#genericFolder:" + labelName(label);
}

SourceIconResult PathSourceIcons::pathSourceIcon(const std::optional<std::string>& path, const std::string& sourceKey,
                                                 const std::optional<Url>& accessURL,
                                                 std::optional<FolderLabelColor> label, FolderIconStyle style,
                                                 bool shouldPrepare, bool isApplication) {
    if (path) {
        // The dependency leaves out the label and style, so one revision of the path reaches its
        // icon in every label and style.
        state_.recordDependency(IconDependency::path(pathSourceKey(path, std::nullopt, FolderIconStyle::automatic)));
        if (shouldPrepare && state_.folderIconProvider) {
            state_.folderIconProvider->preparePixelDimension(state_.preparationPixelDimension(),
                                                             FolderIconRequest::forFolder(*path, label, style));
        }
    } else if (style != FolderIconStyle::automatic) {
        state_.recordDependency(IconDependency::genericFolder());
        if (state_.folderIconProvider) {
            state_.folderIconProvider->preparePixelDimension(state_.preparationPixelDimension(),
                                                             FolderIconRequest::generic(label, style));
        }
    }
    if (const std::shared_ptr<const CachedSourceIcon> cached = state_.sourceCache().object(sourceKey)) {
        // A source without a pixel dimension serves any size. One loaded at 64 pixels does for a
        // 32 point cell with no larger ceiling, but a 48 point cell needs 96 and loads it again.
        bool reusable = !cached->pixelDimension || *cached->pixelDimension >= state_.preparationPixelDimension();
        // A recorded largest-representation choice has to match the current setting for an
        // application; any other path takes only sources loaded without it.
        if (reusable && cached->prefersLargestRepresentation) {
            reusable = isApplication ? *cached->prefersLargestRepresentation == state_.chooseLargestAppIconImage.get()
                                     : !*cached->prefersLargestRepresentation;
        }
        if (reusable) {
            return {cached->image,
                    true,
                    cached->requiresDirectRendering,
                    true,
                    cached->renderingKey,
                    cached->preparedLargestImage};
        }
    }
    if (path) {
        return loadPathSourceIcon(*path, sourceKey, label, style, accessURL, shouldPrepare, isApplication);
    }
    if (style != FolderIconStyle::automatic && state_.folderIconProvider) {
        const FolderIconRequest request = FolderIconRequest::generic(label, style);
        const std::optional<FolderIconLookup> answer = state_.folderIconProvider->iconForRequest(request, nullptr);
        if (const ProvidedFolderIcon* icon = answer ? answer->icon() : nullptr) {
            return stored(sourceKey, CachedSourceIcon{icon->image, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, icon->requiresDirectRendering});
        }
        // Nothing is stored here, so the next request asks the provider again. Until then the
        // plain folder stands in, cacheable only if the provider reports the request as settled.
        return {state_.system.folderIcon(),
                false,
                false,
                state_.folderIconProvider->isIconSettledForRequest(request, nullptr),
                std::nullopt,
                std::nullopt};
    }
    // Reached with the automatic style, or with any style when there is no folder provider. A
    // failed recolouring is stored too, so it is not retried while the entry lives.
    Image folder = state_.system.folderIcon();
    if (label) {
        if (std::optional<Image> tinted =
                recolorFolderArtwork(folder, finderLabelColor(*label), kRecoloredFolderPixels)) {
            folder = std::move(*tinted);
        } else {
            Loggers::items.error("Could not recolor generic folder artwork for custom label %{public}s",
                                 labelName(label));
        }
    }
    return stored(sourceKey,
                  CachedSourceIcon{std::move(folder), std::nullopt, std::nullopt, std::nullopt, std::nullopt, false});
}

SourceIconResult PathSourceIcons::stored(const std::string& sourceKey, CachedSourceIcon source) {
    auto cached = std::make_shared<const CachedSourceIcon>(std::move(source));
    state_.sourceCache().setObject(cached, sourceKey);
    return {
        cached->image, true, cached->requiresDirectRendering, true, cached->renderingKey, cached->preparedLargestImage};
}

// `isFolderLike` receives the caller's `shouldPrepare`, so that flag also decides whether the
// folder provider is asked. With the automatic style, a folder the provider has no icon for goes
// on to the native file icon.
SourceIconResult PathSourceIcons::loadPathSourceIcon(const std::string& path, const std::string& sourceKey,
                                                     std::optional<FolderLabelColor> label, FolderIconStyle style,
                                                     const std::optional<Url>& accessURL, bool isFolderLike,
                                                     bool isApplication) {
    const Url url = Url::fileURL(path);
    if (isFolderLike && state_.folderIconProvider) {
        const FolderIconLease lease =
            accessURL ? SecurityScopedResourceAccessLease::make(state_.resourceAccess, *accessURL) : nullptr;
        const FolderIconRequest request = FolderIconRequest::forFolder(path, label, style);
        const std::optional<FolderIconLookup> answer = state_.folderIconProvider->iconForRequest(request, lease);
        if (const ProvidedFolderIcon* icon = answer ? answer->icon() : nullptr) {
            return stored(sourceKey, CachedSourceIcon{icon->image, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, icon->requiresDirectRendering});
        }
        if (style != FolderIconStyle::automatic) {
            // Once the request is settled without an icon, the generic folder in the same style is
            // the answer, looked up under the generic key and not this path's. Until then a plain
            // folder is a placeholder, neither final nor cacheable.
            if (state_.folderIconProvider->isIconSettledForRequest(request, nullptr)) {
                return genericFolderSource(label, style);
            }
            return {state_.system.folderIcon(), false, false, false, std::nullopt, std::nullopt};
        }
    } else if (isFolderLike && style != FolderIconStyle::automatic) {
        return genericFolderSource(label, style);
    }
    const NativeIconState state = native_.nativeIconState(NativeIconRequest::file(url, accessURL), isApplication);
    if (state.isReady()) {
        const NativeIconResult& result = state.result();
        return stored(sourceKey, CachedSourceIcon{result.image, result.preparedLargestImage, result.pixelDimension,
                                                  result.prefersLargestRepresentation, result.renderingKey, false});
    }
    const NativeIconLookups::GenericIcon generic = native_.genericNativeIcon(NativeGenericIconKind::document);
    // While the native icon loads, the document icon is only a placeholder. In any other state
    // that is not ready it becomes the final answer if it is settled itself, and brings its own
    // rendering key.
    if (state.kind() == NativeIconState::Kind::loading) {
        return {generic.image, false, false, false, std::nullopt, std::nullopt};
    }
    return {generic.image, generic.isSettled, false, generic.isSettled, generic.renderingKey, std::nullopt};
}

// Goes back through `pathSourceIcon` without a path. The callers pass a non-automatic style, so
// this ends in the generic branches and cannot come back here.
SourceIconResult PathSourceIcons::genericFolderSource(std::optional<FolderLabelColor> label, FolderIconStyle style) {
    return pathSourceIcon(std::nullopt, pathSourceKey(std::nullopt, label, style), std::nullopt, label, style, true,
                          false);
}

std::string PathSourceIcons::pathRenderingKey(const std::optional<std::string>& path, const std::string& sourceKey) {
    if (!path) {
        return sourceKey;
    }
    return sourceKey + renderingTokenComponent(renderingToken(state_, *path));
}

Image PathSourceIcons::iconForPath(const std::string& path, bool usesFastRendering, double size) {
    // `preparationPixelDimension` reads the size from the shared state, so it is set for this
    // lookup and put back afterwards, leaving an enclosing preparation its own size.
    const double saved = state_.preparingIconSize;
    state_.preparingIconSize = size;
    const std::string key = pathSourceKey(path, std::nullopt, FolderIconStyle::automatic);
    const SourceIconResult source =
        pathSourceIcon(path, key, std::nullopt, std::nullopt, FolderIconStyle::automatic, true, false);
    state_.preparingIconSize = saved;
    const double d = iconSide(size);
    if (usesFastRendering || source.requiresDirectRendering) {
        return source.image.withSize({d, d});
    }
    // A placeholder is drawn but not cached; under this path's key it would hide the real icon
    // when that arrives.
    if (!source.isFinal) {
        return twoScaleIconImage(source.image, d);
    }
    // The drawn image can hold both 1x and 2x bitmaps, so the scale in the key is fixed at 1 and
    // one entry serves either screen.
    const std::string rendered = renderedKey(source.renderingKey.value_or(pathRenderingKey(path, key)), d, false, 1);
    if (std::optional<Image> cached = state_.renderedCache().object(rendered)) {
        return *cached;
    }
    Image image = twoScaleIconImage(source.image, d);
    state_.renderedCache().setObject(image, rendered);
    return image;
}

} // namespace zelmar
