/*
 * Turns stored icon assets into in-memory archive values and archive values back into stored
 * assets. On the way out, references are sorted by id text and each asset is validated on disk
 * before its bytes are read. On the way in, the bytes are written to a staging folder under the
 * store's root and imported by the store from there. Icon packages also carry a render set, which
 * is written beside the staged package and moved into the store only after the import has produced
 * a reference. Both directions stop at the first failure, and the list import then removes the
 * assets it had already made.
 */
#include "items/customization/icons/custom_icon_asset_archiver.h"

#include "foundation/logging/loggers.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace zelmar {

namespace {

// An icon archived into a template file is read back from it, and one restored from there is read
// back from its asset file: each reader takes the largest icon the other's writer passes.
static_assert(PaletteTemplateZIP::Limits{}.entryBytes == kMaxCustomIconFileSize);

// A random UUID follows this prefix, so two imports do not share a folder. The folder sits
// directly under the store's root, and the renderings are later renamed out of it, which a rename
// can do only within one volume.
constexpr std::string_view kArchiveStagingPrefix = ".import-";
// Stands next to the staged "Icon.icon" folder, not inside it, so the renderings do not become
// part of the package that the store imports.
constexpr std::string_view kPortableStagingName = "portable";

Error invalidArchive(std::string text) {
    return CustomIconAssetStoreError{CustomIconAssetStoreError::Kind::invalidArchive, std::move(text)}.error();
}

// Writes a file that must not exist yet; archived names never replace anything.
Expected<void, Error> writeNewFile(platform::FileSystem& fileSystem, const std::string& path, const Bytes& bytes) {
    // Not following links makes a dangling link count as an existing item too. On a volume that
    // ignores case, archived names "A.png" and "a.png" meet here, and the second fails with EEXIST
    // where it would otherwise replace the first.
    if (fileSystem.stat(path, platform::StatLinks::noFollow)) {
        return unexpected(platform::posixError(EEXIST));
    }
    return fileSystem.writeAtomically(path, bytes);
}

std::string parentPath(const std::string& path) {
    // "/a/b/c" gives "/a/b". Without any slash, rfind returns npos and the whole text comes back,
    // so callers pass paths that contain one.
    return path.substr(0, path.rfind('/'));
}

// Removes an archive import's staging folder with everything in it; a failure is logged only.
void removeArchiveStaging(platform::FileSystem& fileSystem, const Url& staging) {
    if (auto removed = fileSystem.removeItem(staging.path()); !removed) {
        Loggers::storage.error("Could not remove icon archive staging %{public}s: %{public}@", staging.path(),
                               removed.error());
    }
}

} // namespace

// The file system and codec are the store's own, so what is staged here is seen by the store's
// import through the same objects.
CustomIconAssetArchiver::CustomIconAssetArchiver(CustomIconAssetStore& store)
    : store_(store), fileSystem_(store.fileSystem()), imageCodec_(store.imageCodec()) {}

Expected<std::vector<CustomIconArchiveAsset>, Error>
CustomIconAssetArchiver::archiveAssets(const References& references, int osMajorVersion) const {
    std::vector<CustomIconAssetReference> ordered(references.begin(), references.end());
    // Sorting by id text keeps the result independent of the set's own order. It also puts
    // references with equal ids side by side, and archiveAsset then skips or refuses the later
    // ones.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& left, const auto& right) { return left.id.uuidString() < right.id.uuidString(); });
    std::vector<CustomIconArchiveAsset> collected;
    for (const auto& reference : ordered) {
        auto asset = archiveAsset(reference, osMajorVersion, collected);
        if (!asset) {
            Loggers::storage.error("Could not archive custom-icon assets: %{public}@", asset.error());
            return unexpected(asset.error());
        }
        // An empty optional is a success with nothing to add: this id is already in the collected
        // list.
        if (*asset) {
            collected.push_back(std::move(**asset));
        }
    }
    return collected;
}

// One reference's archived form, or nothing when the same asset was collected already.
Expected<std::optional<CustomIconArchiveAsset>, Error>
CustomIconAssetArchiver::archiveAsset(const CustomIconAssetReference& reference, int osMajorVersion,
                                      const std::vector<CustomIconArchiveAsset>& collected) const {
    const auto earlier =
        std::find_if(collected.begin(), collected.end(), [&](const auto& asset) { return asset.id == reference.id; });
    if (earlier != collected.end()) {
        // An asset's file name is made from id and format alone, so references that differ only in
        // squircleScale mean the same file and are archived once.
        if (earlier->format == reference.format) {
            return std::nullopt;
        }
        // One id in two formats would give two archive entries with the same id, and
        // importArchivedAssets refuses such a list.
        return unexpected(invalidArchive(reference.id.uuidString()));
    }
    const Url file = store_.assetURL(reference);
    // The outcome has two layers: an error means the check could not be carried out and is passed
    // on as it is, while false means the content does not fit the format and becomes
    // invalidArchive.
    auto valid = isValidCustomIconAsset(file, reference.format, fileSystem_, imageCodec_);
    if (!valid) {
        return unexpected(valid.error());
    }
    if (!*valid) {
        return unexpected(invalidArchive(file.path()));
    }
    CustomIconArchiveAsset asset{reference.id, reference.format, {}, std::nullopt};
    if (reference.format == CustomIconAssetFormat::icon) {
        auto files = packageFiles(file);
        if (!files) {
            return unexpected(files.error());
        }
        auto renderings = store_.findRenderingsOnContext(reference, osMajorVersion);
        // A package without renderings has to fail here, because importArchivedPackage refuses an
        // archived package that lacks them.
        if (!renderings) {
            return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
        }
        asset.files = std::move(*files);
        asset.renderings = std::move(renderings->renderSet);
    } else {
        auto bytes = fileSystem_.readFile(file.path(), kMaxCustomIconFileSize);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        // An image is one file under a fixed key. importFromStaging looks it up by the same key,
        // so the two must change together.
        asset.files.emplace("", std::move(*bytes));
    }
    return asset;
}

// Each level returns keys relative to its own folder, and the caller puts the folder's name in
// front: "a.png" from the inner call becomes "Assets/a.png" in the outer map. A folder without
// files adds no key, so empty folders are not archived.
Expected<std::map<std::string, Bytes>, Error> CustomIconAssetArchiver::packageFiles(const Url& folder) const {
    auto names = fileSystem_.listDirectory(folder.path());
    if (!names) {
        return unexpected(names.error());
    }
    std::map<std::string, Bytes> files;
    for (const auto& name : *names) {
        const std::string path = folder.path() + "/" + name;
        // Links are examined as links and end in the last branch, so content from outside the
        // package is not pulled into the archive.
        auto status = fileSystem_.stat(path, platform::StatLinks::noFollow);
        if (!status) {
            return unexpected(status.error());
        }
        const auto type = status->mode & S_IFMT;
        if (type == S_IFDIR) {
            auto nested = packageFiles(Url::fileURL(path, DirectoryHint::isDirectory));
            if (!nested) {
                return unexpected(nested.error());
            }
            for (auto& [key, bytes] : *nested) {
                files.emplace(name + "/" + key, std::move(bytes));
            }
        } else if (type == S_IFREG) {
            // The limit holds for each file by itself, not for the sum of the package's files.
            auto bytes = fileSystem_.readFile(path, kMaxCustomIconFileSize);
            if (!bytes) {
                return unexpected(bytes.error());
            }
            files.emplace(name, std::move(*bytes));
        } else {
            return unexpected(invalidArchive(path));
        }
    }
    return files;
}

Expected<std::map<Uuid, CustomIconAssetReference>, Error>
CustomIconAssetArchiver::importArchivedAssets(const std::vector<CustomIconArchiveAsset>& assets,
                                              const std::function<bool()>& isCancelled) {
    std::map<Uuid, CustomIconAssetReference> imported;
    std::optional<Error> failure;
    for (const auto& asset : assets) {
        // Asked before each asset but not after the last one, so a cancellation that arrives
        // during the final import no longer undoes the list.
        if (isCancelled()) {
            failure = Error::cancelled();
        } else if (imported.contains(asset.id) || !asset.hasValidFileLayout()) {
            // The result is keyed by archived id and can hold one reference for each, so a
            // repeated id fails the whole list.
            failure = invalidArchive(asset.id.uuidString());
        } else if (auto reference = importArchivedAsset(asset); !reference) {
            failure = reference.error();
        } else {
            imported.emplace(asset.id, *reference);
            continue;
        }
        // Every failing branch falls through to this break, while success continues above. That
        // leaves one place after the loop for rollback and logging.
        break;
    }
    if (!failure) {
        return imported;
    }
    rollBack(imported);
    Loggers::storage.error("Could not import archived custom-icon assets: %{public}@", *failure);
    return unexpected(*failure);
}

void CustomIconAssetArchiver::rollBack(const std::map<Uuid, CustomIconAssetReference>& imported) {
    for (const auto& [id, reference] : imported) {
        // The map's key is the archived id; the asset to remove is the new one named by the
        // reference. A failed removal does not end the loop, so the remaining assets are still
        // removed.
        if (auto removed = store_.removeAssetOnContext(reference); !removed) {
            Loggers::storage.error("Could not roll back imported icon %{public}s: %{public}@",
                                   reference.id.uuidString(), removed.error());
        }
    }
}

Expected<CustomIconAssetReference, Error>
CustomIconAssetArchiver::importArchivedAsset(const CustomIconArchiveAsset& asset) {
    // The list import checks this too; a single asset must not write outside its staging folder
    // either.
    if (!asset.hasValidFileLayout()) {
        return unexpected(invalidArchive(asset.id.uuidString()));
    }
    const Url staging = store_.rootDirectoryURL().appendingPathComponent(
        std::string(kArchiveStagingPrefix) + Uuid::random().uuidString(), DirectoryHint::isDirectory);
    if (auto created = fileSystem_.makeDirectories(staging.path()); !created) {
        return unexpected(created.error());
    }
    // The result is held until the staging folder is gone, so success and failure take the same
    // way out. The removal has to come after the import, which reads its source from that folder.
    auto reference = importFromStaging(asset, staging.path());
    removeArchiveStaging(fileSystem_, staging);
    return reference;
}

Expected<CustomIconAssetReference, Error>
CustomIconAssetArchiver::importFromStaging(const CustomIconArchiveAsset& asset, const std::string& staging) {
    // An ICNS asset is staged as "Icon.icns". The extension matters because
    // detectCustomIconAssetFormat goes by it alone.
    const std::string source = staging + "/Icon." + std::string(rawValue(asset.format));
    if (asset.format == CustomIconAssetFormat::icon) {
        return importArchivedPackage(asset, staging, source);
    }
    const auto bytes = asset.files.find("");
    if (bytes == asset.files.end()) {
        return unexpected(invalidArchive(asset.id.uuidString()));
    }
    if (auto written = writeNewFile(fileSystem_, source, bytes->second); !written) {
        return unexpected(written.error());
    }
    return store_.importAssetOnContext(Url::fileURL(source, DirectoryHint::notDirectory), true);
}

Expected<CustomIconAssetReference, Error>
CustomIconAssetArchiver::importArchivedPackage(const CustomIconArchiveAsset& asset, const std::string& staging,
                                               const std::string& source) {
    if (auto created = fileSystem_.makeDirectories(source); !created) {
        return unexpected(created.error());
    }
    for (const auto& [relativePath, bytes] : asset.files) {
        const std::string target = source + "/" + relativePath;
        // Nested files need their folder first: "Assets/a.png" needs "Assets". The call repeats
        // for siblings, and for a top-level file it names the package folder itself, so it relies
        // on existing folders being accepted.
        if (auto created = fileSystem_.makeDirectories(parentPath(target)); !created) {
            return unexpected(created.error());
        }
        if (auto written = writeNewFile(fileSystem_, target, bytes); !written) {
            return unexpected(written.error());
        }
    }
    // Checked before the store's import, so a package without renderings fails while there is no
    // asset to take back.
    if (!asset.renderings) {
        return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
    }
    const std::string portable = staging + "/" + std::string(kPortableStagingName);
    // The render set is written in full under staging first. A failed write therefore touches
    // nothing in the store, and only a rename is left once the asset exists.
    if (auto written = asset.renderings->write(portable, fileSystem_, imageCodec_); !written) {
        return unexpected(written.error());
    }
    auto reference = store_.importAssetOnContext(Url::fileURL(source, DirectoryHint::isDirectory), true);
    if (!reference) {
        return reference;
    }
    const std::string destination = store_.portableRenderingDirectoryURL(*reference).path();
    auto moved = fileSystem_.makeDirectories(parentPath(destination));
    // The variable carries the outcome of both steps, so a failed folder creation skips the rename
    // and reaches the same rollback. The rename is exclusive and does not replace a rendering
    // folder that is already there.
    if (moved) {
        moved = fileSystem_.renameExclusive(portable, destination);
    }
    if (!moved) {
        // The asset exists by now but would be left without its archived renderings, so it is
        // removed again. The caller gets the error of the move, and a failed removal is only
        // logged.
        if (auto removed = store_.removeAssetOnContext(*reference); !removed) {
            Loggers::storage.error("Could not roll back portable icon %{public}s: %{public}@",
                                   reference->id.uuidString(), removed.error());
        }
        return unexpected(moved.error());
    }
    return reference;
}

} // namespace zelmar
