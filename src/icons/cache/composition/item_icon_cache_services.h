#pragma once

// The environment of an item icon cache over this system's facilities: native icons read from the
// workspace on the work queue (256 images, 32 MiB), folders drawn from their state on disk (their
// Finder or custom label, followed while they change) and volumes with their own icons, custom
// icon assets read from the asset store's files, and the program's bundled artwork standing in for
// the system's named images and symbols ("trash", "trash.fill", "externaldrive",
// "square.stack.3d.up.fill"), decoded once per pixel size. Icon data (a Shortcut's, a volume's) is
// decoded through the codec's bounded icon decode. The Trash is drawn from the system artwork
// bundles (system_artwork_bundles.h), dark while the system's appearance is dark. Separate
// instances (the application list of the settings windows) are made without the folder provider.

#include "icons/cache/native/native_icon_loading.h"
#include "icons/cache/state/icon_cache_state.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/folders/rendering/folder_artwork_painter.h"
#include "icons/sources/folders/rendering/folder_icon_rendering.h"
#include "icons/sources/folders/rendering/folder_icon_template.h"

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "platform/apps/process_control.h"
#include "platform/apps/workspace.h"
#include "platform/files/bundles.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_events.h"
#include "platform/files/file_metadata.h"
#include "platform/files/file_system.h"
#include "platform/system/distributed_notifications.h"
#include "platform/system/icon_services.h"
#include "platform/system/image_codec.h"
#include "platform/system/quick_look.h"
#include "platform/system/shared_file_lists.h"
#include "platform/system/system_appearance.h"
#include "platform/system/system_info.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

struct ItemIconCacheServices {
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::Bundles> bundles;
    std::shared_ptr<const platform::ImageCodec> imageCodec;
    // Where applications are installed; may be null.
    std::shared_ptr<const platform::Workspace> workspace;
    // Where the system artwork bundles are; null: none, the Trash is drawn from the bundled artwork.
    std::shared_ptr<const platform::SystemInfo> systemInfo;
    // The icon appearance follows its light or dark appearance, and folder colours its colours;
    // null: always light, and folder colours never change.
    std::shared_ptr<platform::SystemAppearance> systemAppearance;
    // A new observer of the system's icon appearance for each cache (theme and tint as well); when
    // unset the icon appearance follows the light or dark appearance alone.
    std::function<IconAppearanceSource()> makeIconAppearance;
    // The bytes of one bundled artwork file; nothing when it cannot be read. Safe from any thread.
    std::function<std::optional<Bytes>(const std::string& fileName)> readArtwork;
    // Where icons are read and decoded, never the main thread. Outlives the cache.
    Executor* workQueue = nullptr;
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    SecurityScopedResourceAccess resourceAccess;
    // The file of a custom icon asset; none while custom icons are not drawn.
    std::function<std::optional<Url>(const CustomIconAssetReference&)> customIconAssetURL;
    // Where a custom icon asset's image is and whether it is ready; when set, it answers in place of
    // `customIconAssetURL` (icon documents, whose images are renderings).
    std::function<CustomIconAssetState(const CustomIconAssetReference&)> customIconAssetState;
    // What folders are drawn from: their kind, their Finder attributes and their changes on disk
    // (without `fileEvents`, folders are read but not watched). The state queue reads folders, two at
    // a time; without it (or the attributes or metadata) folders get the system's icon.
    std::shared_ptr<const platform::ExtendedAttributes> extendedAttributes;
    std::shared_ptr<const platform::FileMetadata> fileMetadata;
    std::shared_ptr<platform::FileEvents> fileEvents;
    Executor* folderStateQueue = nullptr;
    // The Finder's tag definitions, which colour iCloud folders by their tags; null: tags colour
    // nothing.
    std::shared_ptr<platform::SharedFileLists> sharedFileLists;
    // The centres where the system announces a new icon appearance; without them folder colours
    // are never drawn again.
    std::shared_ptr<platform::DistributedNotifications> notifications;
    // The system's private icon frameworks, which draw palette folders' artwork; null: palette
    // folders keep the standard folder icon.
    std::shared_ptr<platform::IconServices> iconServices;
    // The system symbols drawn onto folders that carry a Finder folder symbol; none: folders are
    // drawn without their symbols. Safe from any thread.
    decltype(FolderArtworkPainterServices::symbolImage) folderSymbolImage;
    // The emoji drawn onto folders that carry one; none: folders are drawn without their emoji.
    decltype(FolderArtworkPainterServices::emojiImage) folderEmojiImage;
    // The thumbnails folders fall back to where their own artwork cannot be drawn, and that the rows
    // of the folder-contents popup show for folders; none: folders go without them.
    std::shared_ptr<platform::QuickLook> quickLook;
    // Where the folder templates QuickLook draws forced styles from are made, and the queue they
    // are made and removed on; without its files, attributes or queue forced styles fall back to
    // the folder itself.
    FolderIconTemplate::Services folderIconTemplates;
    bool supportsFolderIconState = true;
    // The system's memory-pressure reports the caches' budgets follow; none: they never hear any.
    platform::MemoryPressure* memoryPressure = nullptr;
    // The shared instance's providers; separate instances go without.
    bool hasSpecialProviders = true;
    // Whose Dock-tile service draws the live tiles of the special providers: the main bundle's
    // identifier and its XPC services folder.
    std::optional<std::string> mainBundleIdentifier;
    std::filesystem::path xpcServicesFolder;
    // Draws the live tiles in place of that service; none: the service draws them.
    std::shared_ptr<ZelmarVekDockTileIconRendering> dockTileRenderer;
    // The processes the special providers inspect for programs run under Wine, and the shared
    // concurrent queue those inspections run on; without both, no Wine program shows its own icon.
    std::shared_ptr<const platform::ProcessControl> processControl;
    Executor* processInspectionQueue = nullptr;

    // Files, bundles and artwork only: no registry of applications, no custom icons.
    static ItemIconCacheServices local(std::shared_ptr<const platform::FileSystem> fileSystem,
                                       std::shared_ptr<const platform::Bundles> bundles,
                                       std::shared_ptr<const platform::ImageCodec> imageCodec,
                                       std::function<std::optional<Bytes>(const std::string&)> readArtwork,
                                       Executor& workQueue, MainExecutor& mainExecutor, Clock& clock);
};

inline constexpr std::int64_t kNativeIconImageLimit = 256;
inline constexpr std::int64_t kNativeIconByteLimit = 32 * 1024 * 1024;

ItemIconCacheEnvironment itemIconCacheEnvironment(const ItemIconCacheServices& services);
// The inspector of applications' own icon files, over the services' files, bundles and codec.
std::shared_ptr<ApplicationIconInspector> applicationIconInspector(const ItemIconCacheServices& services);
// The pieces of that environment that other icon caches share: the workspace's native icon loader,
// the folders' metadata reader (none without the attributes, the metadata or the state queue) and
// the folder colour observation (none without the system appearance).
std::shared_ptr<WorkspaceNativeIconLoader>
workspaceNativeIconLoader(const ItemIconCacheServices& services, std::shared_ptr<ApplicationIconInspector> inspector);
std::shared_ptr<const FolderIconMetadataReader> folderIconMetadataReader(const ItemIconCacheServices& services);
// How this system's icon frameworks draw folders: the bundled folder artwork with the services'
// symbols and emoji, and the folders' own attributes and contents (folder_artwork_painter.h).
FolderArtworkPainter folderArtworkPainter(const ItemIconCacheServices& services);
// The observation each icon cache makes of the folder colours: the workspace's centre, then the
// process's default centre. None without the centres.
std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)>
folderColorObservations(std::shared_ptr<platform::DistributedNotifications> notifications);
// The icon appearance over the system's: dark exactly while the system's appearance is.
IconAppearanceSource systemIconAppearance(std::shared_ptr<platform::SystemAppearance> appearance);

} // namespace zelmar
