#pragma once

// CustomIconAssetStore: owns the custom icon folder, where every custom icon lives as a copy named
// by a fresh id (custom_icon_asset_files.h gives the names). It imports PNG, ICNS and Icon
// Composer sources, removes assets, finds the renderings of Icon Composer assets and sweeps the
// folder of what nothing refers to.
//
// - Crash safety: an import copies its source to a ".import-<UUID>" staging entry, checks the copy
//   and only then renames it to the asset's name, so no reader ever sees a half-written asset. A
//   failed import removes its staging entry; one cut short by a crash leaves it for the next sweep.
// - The sweep never removes a referenced asset or its rendering folder, whatever the letter case
//   of their names on disk, and leaves alone anything it does not recognise.
// - Every operation runs on the store's own serial context (`context`), one at a time; the async
//   forms hop there and the caller resumes on its own executor. The `…OnContext` forms are for code
//   already running there. `rootDirectoryURL` and the URL helpers are pure and may be used from any
//   thread. The store's fields never change after creation, so a task works on a copy of them
//   and may outlive the store.
// - Archiving turns assets into self-contained values for a template file; restoring makes a new
//   asset for each archived one, all or nothing (CustomIconAssetArchiver does both).
// - Failures of the file system pass through unchanged; every failure is logged on the storage
//   logger with the lines callers and support rely on.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/customization/icons/custom_icon_archive_asset.h"
#include "items/customization/icons/custom_icon_asset_files.h"
#include "items/customization/icons/icon_composer_render_set.h"
#include "model/customization/item_customization.h"
#include "platform/files/file_system.h"
#include "platform/files/security_scoped_resource_access.h"
#include "platform/host.h"
#include "platform/system/image_codec.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

// A complete render set of an Icon Composer asset and the folder it was read from.
struct IconComposerRenderings {
    Url folder;
    IconComposerRenderSet renderSet;
};

class CustomIconAssetStore {
public:
    using References = std::set<CustomIconAssetReference>;

    CustomIconAssetStore(const Url& rootDirectoryURL, SecurityScopedResourceAccess access,
                         std::shared_ptr<platform::FileSystem> fileSystem,
                         std::shared_ptr<const platform::ImageCodec> imageCodec, std::shared_ptr<Executor> context);

    // The application's store: the custom icon folder of the main bundle's identifier (the
    // development one when it has none) in the app group's Application Support folder, or the
    // user's when the group has no container, over the host's files, images and access.
    static std::unique_ptr<CustomIconAssetStore> makeForApplication(const platform::Host& host,
                                                                    std::shared_ptr<Executor> context);

    const Url& rootDirectoryURL() const { return rootDirectoryURL_; }
    Executor& context() const { return *context_; }
    const platform::ImageCodec& imageCodec() const { return *imageCodec_; }
    platform::FileSystem& fileSystem() const { return *fileSystem_; }

    Url assetURL(const CustomIconAssetReference& reference) const;
    // root/<id>/macOS<N>/: the renderings made on that OS major version.
    Url renderingDirectoryURL(const CustomIconAssetReference& reference, int osMajorVersion) const;
    // root/<id>/portable/: the renderings that came with a template.
    Url portableRenderingDirectoryURL(const CustomIconAssetReference& reference) const;

    // Copies the source into the folder under a new id; fails with unsupportedFormat, invalidImage
    // or invalidIconPackage (the source path), or the file system's error.
    Task<Expected<CustomIconAssetReference, Error>> importAsset(Url source, bool allowIconComposer);
    // The first complete render set of the asset: the one made on `osMajorVersion`, then the
    // portable one, then the others from the newest OS version down. Folders that are incomplete
    // or damaged are logged and passed over; none at all answers nothing.
    Task<std::optional<IconComposerRenderings>> findRenderings(CustomIconAssetReference reference, int osMajorVersion);
    // Removes the asset and, for Icon Composer assets, its rendering folder; what is gone already
    // is fine.
    Task<Expected<void, Error>> removeAsset(CustomIconAssetReference reference);
    // Removes staging leftovers and every asset and rendering folder outside `referenced`.
    Task<Expected<void, Error>> cleanUpAssets(References referenced);

    // The assets, ordered by id text, with their bytes and, for Icon Composer assets, the complete
    // render set that `findRenderings` finds for `osMajorVersion` (invalidRenderings when none).
    Task<Expected<std::vector<CustomIconArchiveAsset>, Error>> archiveAssets(References references, int osMajorVersion);
    // A new asset for each archived one, keyed by the archived id. Any failure, the calling task's
    // cancellation (checked before each asset) included, removes the assets already made.
    Task<Expected<std::map<Uuid, CustomIconAssetReference>, Error>>
    importArchivedAssets(std::vector<CustomIconArchiveAsset> assets);

    Expected<CustomIconAssetReference, Error> importAssetOnContext(const Url& source, bool allowIconComposer);
    std::optional<IconComposerRenderings> findRenderingsOnContext(const CustomIconAssetReference& reference,
                                                                  int osMajorVersion) const;
    Expected<void, Error> removeAssetOnContext(const CustomIconAssetReference& reference);
    Expected<void, Error> sweepAssetDirectory(const References& referenced);
    // Whether a folder found in the sweep holds renderings only: it is named by a UUID and holds
    // nothing but "portable" and "macOS<N>" entries, or is empty beside its Icon Composer package.
    Expected<bool, Error> isDisposableRenderingDirectory(const Url& folder, bool hasIconPackage) const;

private:
    template <typename T>
    static Task<T> onContext(CustomIconAssetStore store, std::function<T(CustomIconAssetStore&)> work) {
        co_await resumeOn(*store.context_);
        co_return work(store);
    }

    Expected<CustomIconAssetReference, Error> stageAndMove(const Url& source, const CustomIconAssetReference& reference,
                                                           const Url& staging, const Url& destination);
    bool exists(const Url& url) const;
    // The rendering folders of the Icon Composer packages among `names`.
    std::vector<std::string> iconPackageRenderingFolders(const std::vector<std::string>& names) const;
    // Whether the sweep removes the unreferenced entry `name`; one that cannot be inspected stays.
    Expected<bool, Error> isDisposableEntry(const std::string& name, const std::vector<std::string>& iconFolders) const;
    // The rendering folders of an asset in the order they are tried.
    std::vector<Url> renderingFoldersToTry(const CustomIconAssetReference& reference, int osMajorVersion,
                                           const std::vector<std::string>& names) const;
    Expected<IconComposerRenderSet, Error> readRenderings(const Url& folder) const;
    // The folder of an asset's renderings: root/<id>/.
    Url renderingFolderURL(const Uuid& id) const;

    Url rootDirectoryURL_;
    SecurityScopedResourceAccess access_;
    std::shared_ptr<platform::FileSystem> fileSystem_;
    std::shared_ptr<const platform::ImageCodec> imageCodec_;
    std::shared_ptr<Executor> context_;
};

} // namespace zelmar
