/*
 * The icon cache's services are assembled from the facilities at hand, each optional one being
 * left out where it is missing. `folderContentsIconServices` makes one workspace loader, which
 * supplies the placeholders and is either the loader itself or, where a metadata reader exists,
 * the base of a decorated chain. `loaderServices` gathers what the folder loader needs besides
 * that chain. The factories run after this code has returned, so they capture shared pointers and
 * values rather than the `services` reference.
 */
#include "icons/folder_contents/folder_contents_icon_services.h"

#include "icons/folder_contents/quick_look_folder_contents_icon_loader.h"
#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"
#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/rendering/quick_look_folder_icon_renderer.h"
#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"
#include "icons/sources/tags/icloud_folder_labels.h"

namespace zelmar {

namespace {

WorkspaceArtwork artworkOf(FolderContentsIconKind kind) {
    switch (kind) {
    case FolderContentsIconKind::application:
        return WorkspaceArtwork::application;
    case FolderContentsIconKind::volume:
        return WorkspaceArtwork::volume;
    case FolderContentsIconKind::folder:
        return WorkspaceArtwork::folder;
    case FolderContentsIconKind::document:
        break;
    }
    // Reached by `document`, and by any value outside the listed kinds.
    return WorkspaceArtwork::document;
}

// The loader's environment: the Finder's tags, the configuration read on the loader's own queue,
// and the folders the system's icon frameworks draw: labelled, symbolled and tagged ones, and empty
// ones (QuickLook behind them).
ZelmarVekFolderContentsIconLoader::Services loaderServices(const ItemIconCacheServices& services,
                                                           std::shared_ptr<const FolderIconMetadataReader> metadata,
                                                           Executor& loaderQueue) {
    ZelmarVekFolderContentsIconLoader::Services loader;
    // Stays an empty function when there is no system information or the home directory cannot be
    // found; the configuration reader is handed it in that state.
    std::function<bool(const Url&)> isICloudItem;
    if (services.sharedFileLists) {
        loader.makeRegistry = finderTagRegistryFactory(services.sharedFileLists);
    }
    if (services.systemInfo) {
        if (Expected<std::filesystem::path, Error> home = services.systemInfo->homeDirectory()) {
            // The home path is looked up once and captured as a string, so later calls of the test
            // do not ask the system again.
            isICloudItem = [home = home->string()](const Url& url) {
                return ZelmarVekICloudFolderLabels::isICloudItem(url, home);
            };
        }
    }
    loader.readConfiguration = ZelmarVekFolderContentsIconLoader::readConfigurationWith(
        std::move(metadata), services.extendedAttributes, std::move(isICloudItem));
    loader.resourceAccess = services.resourceAccess;
    std::shared_ptr<FolderIconRendering> quickLook;
    if (services.quickLook) {
        quickLook = std::make_shared<QuickLookFolderIconRenderer>(QuickLookFolderIconRenderer::Services{
            services.quickLook, services.folderIconTemplates, services.mainExecutor});
    }
    // Its iCloud labels tell nobody of their changes: the loader follows the tag colours itself.
    std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels =
        loader.makeRegistry ? ZelmarVekICloudFolderLabels::create(loader.makeRegistry) : nullptr;
    std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> artwork =
        services.iconServices ? std::make_shared<ZelmarVekIconServicesFolderIconLoader>(
                                    services.iconServices,
                                    services.systemInfo ? FolderIconTypeResolver::standard(*services.systemInfo)
                                                        : FolderIconTypeResolver(),
                                    *services.mainExecutor)
                              : nullptr;
    // The renderer is created even when artwork, labels and QuickLook are all null. `mainExecutor`
    // is dereferenced here in every case, so it must be set.
    loader.forcedRenderer = ZelmarVekObservedFolderIconRenderer::create(std::move(artwork), std::move(iCloudLabels),
                                                                        std::move(quickLook), *services.mainExecutor);
    // A second instance, separate from the one given to the renderer. Without icon services
    // `bitmapLoader` stays unset.
    if (services.iconServices) {
        loader.bitmapLoader = std::make_shared<ZelmarVekIconServicesFolderIconLoader>(
            services.iconServices,
            services.systemInfo ? FolderIconTypeResolver::standard(*services.systemInfo) : FolderIconTypeResolver(),
            *services.mainExecutor);
    }
    // Kept as a bare pointer: nothing here owns the queue, so it has to outlive whatever loads
    // through these services.
    loader.workQueue = &loaderQueue;
    loader.main = services.mainExecutor;
    return loader;
}

} // namespace

FolderContentsIconCache::Services folderContentsIconServices(const ItemIconCacheServices& services,
                                                             Executor& loaderQueue) {
    FolderContentsIconCache::Services cache;
    // Shared by everything below, so it must stay unmodified; the chain decorates a copy.
    const std::shared_ptr<WorkspaceNativeIconLoader> workspace = workspaceNativeIconLoader(services, nullptr);
    const std::shared_ptr<const FolderIconMetadataReader> metadata = folderIconMetadataReader(services);
    Executor* workQueue = services.workQueue;
    MainExecutor* main = services.mainExecutor;
    // Builds one chain per call: the decoration, with its default symbol colour, is worked out
    // afresh each time, while the workspace and the metadata reader are reused. It dereferences
    // `metadata`, which holds because it is used just in the branch where that is not null.
    const auto makeFallback = [workspace, metadata, workQueue, main, quickLook = services.quickLook,
                               resourceAccess = services.resourceAccess,
                               symbols = services.folderSymbolImage]() -> std::shared_ptr<NativeIconLoading> {
        FolderContentsDecoration decoration;
        decoration.defaultSymbolColor = folderSymbolColor(std::nullopt);
        decoration.symbolImage = symbols;
        // A copy, because setting `folderIconTransform` on the shared loader would change it for
        // its other users too.
        auto decorated = std::make_shared<WorkspaceNativeIconLoader>(*workspace);
        // The generic artwork a symbol is drawn on is the plain folder's at the icon's own size.
        decorated->folderIconTransform = [decoration, metadata, icons = workspace->icons](
                                             const Image& icon, const Url& folder, std::int64_t pixels,
                                             const std::optional<FolderContentsIconMetadata>& known) {
            // The artwork depends on the pixel size of each call, so it goes into a copy and the
            // captured decoration stays as it was. If no artwork can be had, the decoration goes
            // on without one.
            FolderContentsDecoration sized = decoration;
            std::optional<WorkspaceIcon> generic = icons->artwork(WorkspaceArtwork::folder, static_cast<int>(pixels));
            sized.genericArtwork = generic ? std::optional(generic->image) : std::nullopt;
            return decorateFolderContentsIcon(icon, folder, pixels, known, sized, *metadata);
        };
        if (!quickLook) {
            return decorated;
        }
        // The fallback's transform captured its own `decoration`, so setting `labelOnly` on this
        // copy leaves the fallback decorating in full. QuickLook's bitmaps get the label alone.
        FolderContentsDecoration labelOnly = decoration;
        labelOnly.labelOnly = true;
        QuickLookFolderContentsIconLoader::Services chain;
        chain.fallback = decorated;
        chain.resourceAccess = resourceAccess;
        chain.transform = [labelOnly, metadata](const Image& icon, const Url& folder, std::int64_t pixels,
                                                const std::optional<FolderContentsIconMetadata>& known) {
            return decorateFolderContentsIcon(icon, folder, pixels, known, labelOnly, *metadata);
        };
        chain.generate = QuickLookFolderContentsIconLoader::generateWith(quickLook);
        chain.main = main;
        chain.workQueue = workQueue;
        return std::make_shared<QuickLookFolderContentsIconLoader>(std::move(chain));
    };
    // Without a metadata reader there is nothing to decorate from, so each call returns the same
    // plain workspace loader.
    if (!metadata) {
        cache.makeLoader = [workspace]() -> std::shared_ptr<NativeIconLoading> { return workspace; };
    } else {
        // Held by shared pointer so that all calls, and all copies of the `makeLoader` function,
        // work on one holder. `loaderServices` runs once, in the capture below, so its renderer
        // and bitmap loader also serve every later call.
        auto holder = std::make_shared<ZelmarVekFolderContentsIconLoader::Holder>();
        cache.makeLoader = [makeFallback, holder, loader = loaderServices(services, metadata, loaderQueue)] {
            return ZelmarVekFolderContentsIconLoader::loaderSource(makeFallback, *holder, loader);
        };
    }
    // Drawn from the undecorated workspace icons. With no artwork the result is empty, and
    // `placeholderIcon` then logs and returns nothing.
    cache.genericIcon = [icons = workspace->icons](FolderContentsIconKind kind, int pixels) -> std::optional<Image> {
        std::optional<WorkspaceIcon> icon = icons->artwork(artworkOf(kind), pixels);
        return icon ? std::optional(icon->image) : std::nullopt;
    };
    cache.makeFolderColorObservation = folderColorObservations(services.notifications);
    cache.main = services.mainExecutor;
    cache.clock = services.clock;
    // `byteLimit` and `observesMemoryPressure` are not set here, so their defaults hold:
    // 134,217,728 bytes, with pressure observed.
    cache.memoryPressure = services.memoryPressure;
    return cache;
}

} // namespace zelmar
