#include "icons/folder_contents/folder_contents_icon_services.h"

#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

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
    cache.makeLoader = [workspace, metadata, workQueue,
                        symbols = services.folderSymbolImage]() -> std::shared_ptr<NativeIconLoading> {
        if (!metadata) {
            return workspace;
        }
        auto genericArtwork = [icons = workspace->icons](std::int64_t pixels) -> std::optional<Image> {
            std::optional<WorkspaceIcon> icon = icons->artwork(WorkspaceArtwork::folder, static_cast<int>(pixels));
            return icon ? std::optional(icon->image) : std::nullopt;
        };
        return std::make_shared<ZelmarVekFolderContentsIconLoader>(workspace, metadata, *workQueue,
                                                                   std::move(genericArtwork), symbols);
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
