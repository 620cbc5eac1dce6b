#include "icons/folder_contents/folder_contents_icon_services.h"

#include "icons/folder_contents/quick_look_folder_contents_icon_loader.h"
#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"
#include "icons/sources/drawing/icon_drawing.h"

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
    return WorkspaceArtwork::document;
}

} // namespace

FolderContentsIconCache::Services folderContentsIconServices(const ItemIconCacheServices& services) {
    FolderContentsIconCache::Services cache;
    const std::shared_ptr<WorkspaceNativeIconLoader> workspace = workspaceNativeIconLoader(services, nullptr);
    const std::shared_ptr<const FolderIconMetadataReader> metadata = folderIconMetadataReader(services);
    Executor* workQueue = services.workQueue;
    MainExecutor* main = services.mainExecutor;
    cache.makeLoader = [workspace, metadata, workQueue, main, quickLook = services.quickLook,
                        resourceAccess = services.resourceAccess,
                        symbols = services.folderSymbolImage]() -> std::shared_ptr<NativeIconLoading> {
        if (!metadata) {
            return workspace;
        }
        FolderContentsDecoration decoration;
        decoration.defaultSymbolColor = folderSymbolColor(std::nullopt);
        decoration.symbolImage = symbols;
        auto decorated = std::make_shared<WorkspaceNativeIconLoader>(*workspace);
        // The generic artwork a symbol is drawn on is the plain folder's at the icon's own size.
        decorated->folderIconTransform = [decoration, metadata, icons = workspace->icons](
                                             const Image& icon, const Url& folder, std::int64_t pixels,
                                             const std::optional<FolderContentsIconMetadata>& known) {
            FolderContentsDecoration sized = decoration;
            std::optional<WorkspaceIcon> generic = icons->artwork(WorkspaceArtwork::folder, static_cast<int>(pixels));
            sized.genericArtwork = generic ? std::optional(generic->image) : std::nullopt;
            return decorateFolderContentsIcon(icon, folder, pixels, known, sized, *metadata);
        };
        std::shared_ptr<NativeIconLoading> fallback = decorated;
        if (quickLook) {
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
            fallback = std::make_shared<QuickLookFolderContentsIconLoader>(std::move(chain));
        }
        return std::make_shared<ZelmarVekFolderContentsIconLoader>(std::move(fallback), metadata, *workQueue);
    };
    cache.genericIcon = [icons = workspace->icons](FolderContentsIconKind kind, int pixels) -> std::optional<Image> {
        std::optional<WorkspaceIcon> icon = icons->artwork(artworkOf(kind), pixels);
        return icon ? std::optional(icon->image) : std::nullopt;
    };
    cache.makeFolderColorObservation = folderColorObservations(services.notifications);
    cache.main = services.mainExecutor;
    cache.clock = services.clock;
    return cache;
}

} // namespace zelmar
