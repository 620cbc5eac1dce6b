#pragma once

// CustomIconAssetArchiver: turns the assets of a CustomIconAssetStore into self-contained values
// for a template file, and archived values back into new assets of that store.
//
// - Archiving lists the assets ordered by id text, each once, with its bytes and, for Icon Composer
//   assets, the complete render set the store finds (invalidRenderings when none). The same id
//   asked for in two formats fails with invalidArchive.
// - Restoring makes a new asset for each archived one, all or nothing: a list that fails part-way,
//   or whose caller is cancelled, removes the assets it already made. Archived file names never
//   reach outside their ".import-<UUID>" staging folder, which goes whatever happened.
// - Failures of the file system pass through unchanged; every failure is logged on the storage
//   logger with the lines callers and support rely on.
// It borrows the store, which must outlive it, and runs on the store's context like the store's
// own `…OnContext` forms; the store's `archiveAssets` and `importArchivedAssets` hop there for it.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "items/customization/icons/custom_icon_archive_asset.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "model/customization/item_customization.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class CustomIconAssetArchiver {
public:
    using References = CustomIconAssetStore::References;

    explicit CustomIconAssetArchiver(CustomIconAssetStore& store);

    Expected<std::vector<CustomIconArchiveAsset>, Error> archiveAssets(const References& references,
                                                                       int osMajorVersion) const;
    // The regular files under `folder`, by path relative to it ("/" between components); anything
    // but folders and regular files fails with invalidArchive (its path).
    Expected<std::map<std::string, Bytes>, Error> packageFiles(const Url& folder) const;

    // A new asset for each archived one, keyed by the archived id; `isCancelled` is asked before
    // each asset.
    Expected<std::map<Uuid, CustomIconAssetReference>, Error>
    importArchivedAssets(const std::vector<CustomIconArchiveAsset>& assets, const std::function<bool()>& isCancelled);
    // Writes the asset into a ".import-<UUID>" staging folder, imports it from there and removes
    // the staging folder whatever happened.
    Expected<CustomIconAssetReference, Error> importArchivedAsset(const CustomIconArchiveAsset& asset);

private:
    Expected<std::optional<CustomIconArchiveAsset>, Error>
    archiveAsset(const CustomIconAssetReference& reference, int osMajorVersion,
                 const std::vector<CustomIconArchiveAsset>& collected) const;
    Expected<CustomIconAssetReference, Error> importFromStaging(const CustomIconArchiveAsset& asset,
                                                                const std::string& staging);
    Expected<CustomIconAssetReference, Error>
    importArchivedPackage(const CustomIconArchiveAsset& asset, const std::string& staging, const std::string& source);
    // Removes what the list import made before it failed; a failure is logged only.
    void rollBack(const std::map<Uuid, CustomIconAssetReference>& imported);

    CustomIconAssetStore& store_;
    platform::FileSystem& fileSystem_;
    const platform::ImageCodec& imageCodec_;
};

} // namespace zelmar
