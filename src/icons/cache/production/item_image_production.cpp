/*
 * Produces the image of a palette item at a given size and scale, choosing the source from the
 * item's content. An application icon provider, if set, is asked first; otherwise the item goes to
 * the file, trash, shortcut, window or native application route. File and native application
 * sources meet in drawSource, which draws them and shares the result through the rendered cache,
 * while fast rendering skips that cache. Ready native application icons are also stored as
 * completed icons, which completedApplicationIcon can return later without drawing, provided both
 * sides build the same key.
 */
#include "icons/cache/production/item_image_production.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/sources/icon_image_sizing.h"
#include "icons/cache/sources/rendering_keys.h"
#include "icons/sources/drawing/icon_drawing.h"

#include "model/items/icon_image_helpers.h"

#include <string_view>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

// The drawing of `image` at d and k straight from it, for fast rendering and direct sources.
Image directImage(const Image& image, double d, double scale, ImageInterpolation interpolation) {
    // At scale 1 the image is only given a new size; any other scale needs a real drawing.
    return scale == 1 ? image.withSize({d, d}) : scaledIconDrawing(image, d, scale, interpolation);
}

// The hash of the icon data is part of the key, so a shortcut whose icon changes gets a new key
// although its id stays. Without icon data the hash is 0: id "a" gives "shortcut:a:0", and no
// shortcut at all gives "shortcut:missing:0".
std::string shortcutKey(const SharedOptional<ShortcutReference>& shortcut) {
    std::size_t hash = 0;
    if (shortcut && shortcut->iconData) {
        const Bytes& data = *shortcut->iconData;
        hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    return "shortcut:" + (shortcut ? shortcut->id : std::string("missing")) + ":" + std::to_string(hash);
}

} // namespace

// Gives 1.0 for an item without customization. completedApplicationIcon builds its key with this
// scale, so it finds only icons that were drawn at the same one.
double existingIconScale(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance) {
    const ItemCustomization* customization = customizationOf(cell);
    return customization && customization->existingIconSquircleScale(appearance) ? kSquircleScale : 1.0;
}

Image ItemImageProduction::itemIconImage(const PalettePresentationItem& cell, bool usesFastRendering, double size,
                                         double scale) {
    // Comes before the content is examined, so a provided icon wins for any item that has a native
    // application request. When the provider has nothing, the item continues below as if there
    // were no provider.
    if (const std::optional<ApplicationIconRequest> request = applicationIconRequest(cell)) {
        if (std::optional<Image> provided = providedApplicationIconImage(*request, usesFastRendering, size, scale)) {
            return *provided;
        }
    }
    const double d = iconSide(size);
    const Cell::Content& content = cell.content.value();
    if (const auto* file = std::get_if<Cell::File>(&content)) {
        const ItemCustomization* customization = customizationOf(cell);
        return fileIconImage(file->resolved, usesFastRendering,
                             customization ? customization->customLabel : std::nullopt, size, scale);
    }
    if (std::holds_alternative<Cell::Trash>(content)) {
        return trashIconImage(usesFastRendering, size, scale);
    }
    if (const auto* shortcut = std::get_if<Cell::Shortcut>(&content)) {
        // The caller's scale multiplies the squircle scale instead of replacing it.
        return builtIn_.renderedShortcutIcon(shortcutKey(shortcut->item->shortcut), usesFastRendering,
                                             shortcut->item->shortcut, size, scale * kSquircleScale);
    }
    // A running application without a backing item fails this test and goes on to the native
    // application request further down.
    if (const auto* running = std::get_if<Cell::RunningApplication>(&content); running && running->backingItem) {
        return fileIconImage(*running->backingItem, usesFastRendering, std::nullopt, size, scale);
    }
    if (std::holds_alternative<Cell::MinimizedWindow>(content)) {
        // Window images are returned as their source gives them; scale and fast rendering play no
        // part.
        return minimizedWindowIcon(cell, size);
    }
    if (const std::optional<NativeIconRequest> request = nativeApplicationRequest(cell)) {
        return applicationIconImage(*request, size, scale, usesFastRendering);
    }
    // Even with nothing to show, the image has the expected side, so callers can lay it out like
    // any other.
    return Image::empty({d, d});
}

std::optional<ApplicationIconRequest> ItemImageProduction::applicationIconRequest(const PalettePresentationItem& cell) {
    if (!state_.applicationIconProvider) {
        return std::nullopt;
    }
    const std::optional<NativeIconRequest> native = nativeApplicationRequest(cell);
    if (!native) {
        return std::nullopt;
    }
    ApplicationIconRequest answer = native->asApplication()->request;
    // The bundle URL is settled before the lookup, because the request as a whole is the key of
    // the records.
    answer.bundleURL = native_.applicationBundleURL(cell, answer.bundleURL);
    const auto found = state_.applicationIcons.find(answer);
    // Keeps each native request filed under one answer. If its bundle URL changes from A to B, it
    // is taken out of A's sources and added to B's, whose record is created if needed. Only the
    // sets inside the records shrink in the loop, so the map's iterators stay valid.
    if (found == state_.applicationIcons.end() || !found->second.sources.contains(*native)) {
        for (auto& [request, record] : state_.applicationIcons) {
            if (!(request == answer)) {
                record.sources.erase(*native);
            }
        }
        state_.applicationIcons[answer].sources.insert(*native);
    }
    // Recorded on each call that gets this far, whether or not the provider turns out to have an
    // icon, so that the item also depends on one that may come later.
    state_.recordDependency(IconDependency::application(answer));
    return answer;
}

std::optional<Image> ItemImageProduction::providedApplicationIconImage(const ApplicationIconRequest& request,
                                                                       bool usesFastRendering, double size,
                                                                       double scale) {
    if (!state_.applicationIconProvider) {
        return std::nullopt;
    }
    std::optional<ProvidedApplicationIcon> provided;
    // A prepared record is used as it stands and spares a call to the provider; an unprepared one
    // does not count as an answer.
    if (const auto record = state_.applicationIcons.find(request);
        record != state_.applicationIcons.end() && record->second.isPrepared) {
        provided = record->second.icon;
    } else {
        provided = state_.applicationIconProvider->icon(request);
    }
    if (!provided) {
        return std::nullopt;
    }
    const double d = iconSide(size);
    // Returns before the cache is touched, so a quick drawing is never stored where a full one is
    // expected.
    if (usesFastRendering) {
        return directImage(provided->image, d, scale, ImageInterpolation::platformDefault);
    }
    const bool largest = state_.chooseLargestAppIconImage.get();
    // Everything that affects the drawing goes into the key: the icon's identity and rendering
    // token, the side, the choice of the largest representation and the scale. Leaving one out
    // would return a drawing made for other settings.
    const std::string base = provided->cacheIdentity.customApplicationKey() +
                             renderingTokenComponent(renderingToken(state_, provided->cacheIdentity));
    const std::string key = renderedKey(base, d, largest, scale);
    if (std::optional<Image> cached = state_.renderedCache().object(key)) {
        return *cached;
    }
    const Image drawn =
        largest ? makeImageFromLargestRepresentation(provided->image).value_or(provided->image) : provided->image;
    Image image = scale != 1 ? makeScaledIconImage(drawn, d, scale) : twoScaleIconImage(drawn, d);
    state_.renderedCache().setObject(image, key);
    return image;
}

// Draws a source for the file and native application routes. `base` must identify the artwork
// itself, since the side, largest choice and scale are added here.
Image ItemImageProduction::drawSource(const Image& source, const std::optional<Image>& preparedLargest,
                                      bool isApplication, const std::string& base, double d, double scale,
                                      bool cacheable) {
    Image drawn = source;
    bool largest = false;
    if (isApplication && state_.chooseLargestAppIconImage.get()) {
        largest = true;
        if (preparedLargest) {
            // Already the wanted image: with d = 64, a prepared image of 64 by 64 at scale 1 is
            // returned without drawing or caching.
            if (scale == 1 && preparedLargest->size() == Size{d, d}) {
                return *preparedLargest;
            }
            drawn = *preparedLargest;
        } else {
            // `largest` stays true even when this falls back to the source, because the key
            // records the setting in force and not whether a larger representation was found.
            drawn = makeImageFromLargestRepresentation(source).value_or(source);
        }
    }
    const std::string key = renderedKey(base, d, largest, scale);
    // A source that may still change is neither looked up nor stored, so its temporary drawing
    // cannot linger under the key.
    if (cacheable) {
        if (std::optional<Image> cached = state_.renderedCache().object(key)) {
            return *cached;
        }
    }
    Image image = scale != 1 ? makeScaledIconImage(drawn, d, scale) : twoScaleIconImage(drawn, d);
    if (cacheable) {
        state_.renderedCache().setObject(image, key);
    }
    return image;
}

Image ItemImageProduction::applicationIconImage(const NativeIconRequest& request, double size, double scale,
                                                bool usesFastRendering) {
    const NativeIconState state = native_.nativeIconState(request, false);
    Image source = state_.pendingNativeIcon;
    std::optional<Image> preparedLargest;
    std::string base;
    bool cacheable = false;
    if (state.isReady()) {
        source = state.result().image;
        preparedLargest = state.result().preparedLargestImage;
        base = state.result().renderingKey;
        cacheable = true;
    } else {
        const NativeIconLookups::GenericIcon generic = native_.genericNativeIcon(NativeGenericIconKind::application);
        source = generic.image;
        base = generic.renderingKey;
        // The generic icon is cached only when it is final: the lookup has ended as unavailable
        // and the generic artwork is settled. While the real icon is loading, or the generic one
        // is unsettled, it is drawn anew each time.
        cacheable = state.kind() == NativeIconState::Kind::unavailable && generic.isSettled;
    }
    const double d = iconSide(size);
    if (usesFastRendering) {
        return directImage(source, d, scale, ImageInterpolation::platformDefault);
    }
    Image image = drawSource(source, preparedLargest, true, base, d, scale, cacheable);
    // Only the real icon counts as completed. Generic icons are kept out by this test, and fast
    // drawings have already returned above.
    if (state.isReady()) {
        const ApplicationIconRequest& application = request.asApplication()->request;
        if (const std::optional<std::string> key =
                applicationRenderedKey(state_, application.bundleURL, application.executableURL, size, scale)) {
            state_.completedApplicationIcons().setObject(image, *key);
        }
    }
    return image;
}

Image ItemImageProduction::fileIconImage(const ResolvedItem& resolved, bool usesFastRendering,
                                         std::optional<FolderLabelColor> label, double size, double scale) {
    std::optional<std::string> path = resolved.url.path();
    // An icon source replaces the item's own path. If it holds something other than a string there
    // is no path at all, and the later steps must accept an empty one.
    if (resolved.iconSource) {
        const std::string* source = std::get_if<std::string>(&*resolved.iconSource);
        path = source ? std::optional(*source) : std::nullopt;
    }
    if (resolved.item->kind == PaletteItemKind::volume) {
        return builtIn_.savedVolumeIcon(resolved, usesFastRendering, size, scale);
    }
    const std::optional<Url> accessURL = path ? NativeIconLookups::resourceAccessURL(*path, resolved) : std::nullopt;
    const bool isApplication = resolved.item->kind == PaletteItemKind::app;
    const bool isFolderLike = resolved.isFolderLike();
    // A label on an item that is not folder-like is dropped here, so it cannot lead to separate
    // keys for identical icons.
    const std::optional<FolderLabelColor> appliedLabel = isFolderLike ? label : std::nullopt;
    const FolderIconStyle style = state_.effectiveFolderIconStyle(resolved);
    // The size is passed to the path sources through shared state, so it must be set before both
    // calls below and put back afterwards; otherwise an enclosing preparation would continue with
    // this item's size.
    const double savedSize = state_.preparingIconSize;
    state_.preparingIconSize = size;
    const std::string key = paths_.pathSourceKey(path, appliedLabel, style);
    const SourceIconResult source =
        paths_.pathSourceIcon(path, key, accessURL, appliedLabel, style, isFolderLike, isApplication);
    state_.preparingIconSize = savedSize;
    const double d = iconSide(size);
    // Sources that require direct rendering take this way even when speed is not asked for, and
    // then use high interpolation instead of the platform's default.
    if (usesFastRendering || source.requiresDirectRendering) {
        return directImage(source.image, d, scale,
                           usesFastRendering ? ImageInterpolation::platformDefault : ImageInterpolation::high);
    }
    // The source's own key goes first, so that paths showing the same shared artwork also share
    // its drawings; the path's key serves only sources without one.
    const std::string base = source.renderingKey.value_or(paths_.pathRenderingKey(path, key));
    return drawSource(source.image, source.preparedLargestImage, isApplication, base, d, scale, source.isCacheable);
}

Image ItemImageProduction::trashIconImage(bool usesFastRendering, double size, double scale) {
    const bool showsEmpty = state_.neverShowFullTrash.get();
    // With the setting on, the real state is not consulted, and the key below follows the state
    // shown: a full trash then uses the empty trash's key.
    const TrashState trash = showsEmpty ? TrashState::empty : state_.trashState.get();
    const bool dark = state_.trashUsesDarkAppearance.get();
    return builtIn_.renderedTrashIcon(trashArtworkKey(trash == TrashState::full, dark), usesFastRendering, trash, size,
                                      scale);
}

// Looks up a finished icon and draws nothing; an empty answer means the caller has to produce the
// image in the usual way.
std::optional<Image> ItemImageProduction::completedApplicationIcon(const PalettePresentationItem& cell,
                                                                   ItemCustomizationAppearance appearance,
                                                                   double size) {
    // An item with custom icon candidates may show one of those, so the application's own icon
    // would be the wrong answer.
    if (!customIconCandidates(customizationOf(cell), appearance).empty()) {
        return std::nullopt;
    }
    const std::optional<NativeIconRequest> request = standaloneApplicationRequest(cell);
    if (!request) {
        return std::nullopt;
    }
    const ApplicationIconRequest& application = request->asApplication()->request;
    // Must use the same parts as the key in applicationIconImage: both URLs, the size before
    // iconSide, and the scale. A difference in any of them is simply a miss.
    const std::optional<std::string> key = applicationRenderedKey(
        state_, application.bundleURL, application.executableURL, size, existingIconScale(cell, appearance));
    return key ? state_.completedApplicationIcons().object(*key) : std::nullopt;
}

Image ItemImageProduction::minimizedWindowIcon(const PalettePresentationItem& cell, double size) {
    const std::string key = state_.presentationRecord(cell)->key;
    const std::shared_ptr<const CompletedPresentationIcon> completed = state_.completedPresentationIcons().object(key);
    const auto* window = std::get_if<Cell::MinimizedWindow>(&cell.content.value());
    // The source is held weakly and may be gone; locking it keeps it alive until this call ends.
    const std::shared_ptr<const MinimizedWindowImageSource> images = state_.minimizedWindowImageSource.lock();
    if (window && images) {
        if (std::optional<Image> image = images->imageForWindow(window->descriptor.id)) {
            // The same image is not stored again, so an unchanged window leaves its completed icon
            // as it is.
            if (completed && completed->image.isSameImage(*image)) {
                return completed->image;
            }
            state_.storeCompletedIcon(key, std::make_shared<const CompletedPresentationIcon>(
                                               CompletedPresentationIcon{*image, std::nullopt}));
            return *image;
        }
    }
    // Without a current image from the source, the last completed one is shown; the empty image is
    // left for windows that never had one or whose entry is gone.
    if (completed) {
        return completed->image;
    }
    const double d = iconSide(size);
    return Image::empty({d, d});
}

} // namespace zelmar
