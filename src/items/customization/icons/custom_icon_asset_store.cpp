/*
 * Runs the icon folder's operations in two layers. The task-returning methods bind their arguments
 * into a lambda and hand it, with a copy of the store, to onContext; the real work is in the
 * synchronous methods that the lambda calls on the store's executor. An import stages, validates
 * and then renames, a lookup walks candidate rendering folders until one reads back whole, and a
 * sweep judges one directory listing against the paths it must keep. Entry names tie these
 * together: the prefixes, ids and version folders written by one method are what the others
 * recognise.
 */
#include "items/customization/icons/custom_icon_asset_store.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "items/customization/icons/custom_icon_asset_archiver.h"
#include "items/customization/templates/palette_template_document_error.h"

#include <algorithm>
#include <charconv>
#include <sys/stat.h>
#include <vector>

namespace zelmar {

namespace {

// importAssetOnContext builds its staging names from this prefix and the sweep finds leftovers by
// it. If the text changes, entries left under the old prefix are no longer recognised as staging.
constexpr std::string_view kImportStagingPrefix = ".import-";
constexpr std::string_view kTransferStagingPrefix = ".transfer-";

// Looks at the prefix alone, so ".import-notes" counts as staging just as ".import-" followed by a
// UUID does.
bool isStagingName(std::string_view name) {
    return name.starts_with(kImportStagingPrefix) || name.starts_with(kTransferStagingPrefix);
}

bool isRenderingSetName(std::string_view name) {
    return name == kPortableRenderingFolderName || renderingFolderVersion(name).has_value();
}

// What the sweep must never remove: each referenced asset and, for Icon Composer assets, its
// rendering folder, compared by path without regard to letter case or to what kind of item holds
// the name on disk.
class ProtectedPaths {
public:
    // insert and contains must normalise in the same way or a referenced asset would miss its
    // match and be swept. Rendering folders are inserted as directory URLs while the sweep asks
    // with non-directory ones, so the match relies on path() giving the same text for both.
    void insert(const Url& url) { paths_.push_back(lowercased(url.standardized().path())); }
    bool contains(const Url& url) const {
        return std::find(paths_.begin(), paths_.end(), lowercased(url.standardized().path())) != paths_.end();
    }

private:
    std::vector<std::string> paths_;
};

// The OS version a rendering folder's name gives after "macOS", when it gives one.
std::optional<std::int64_t> renderingFolderNameVersion(std::string_view name) {
    // Five is the length of "macOS"; the prefix itself is not checked. The size test comes first
    // because substr throws when the start lies beyond the end of a shorter name.
    const std::string_view text = name.size() > 5 ? name.substr(5) : std::string_view();
    std::int64_t version = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), version);
    // The whole rest of the name must be the number: "macOS15" gives 15, while "macOS" has no
    // digits, "macOS15b" stops before the end, and a number too large for 64 bits fails in
    // from_chars.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return version;
}

} // namespace

// The root is standardised once here, so the URLs built from it share one spelling, which the
// exact path comparison in isDisposableEntry needs. The three shared pointers are used without
// null checks and must be set; the access callbacks may be empty.
CustomIconAssetStore::CustomIconAssetStore(const Url& rootDirectoryURL, SecurityScopedResourceAccess access,
                                           std::shared_ptr<platform::FileSystem> fileSystem,
                                           std::shared_ptr<const platform::ImageCodec> imageCodec,
                                           std::shared_ptr<Executor> context)
    : rootDirectoryURL_(rootDirectoryURL.standardized()), access_(std::move(access)),
      fileSystem_(std::move(fileSystem)), imageCodec_(std::move(imageCodec)), context_(std::move(context)) {}

std::unique_ptr<CustomIconAssetStore> CustomIconAssetStore::makeForApplication(const platform::Host& host,
                                                                               std::shared_ptr<Executor> context) {
    const std::string bundleIdentifier = host.systemInfo->mainBundle().identifierOrDevelopment();
    return std::make_unique<CustomIconAssetStore>(customIconStorageDirectory(bundleIdentifier, *host.systemInfo),
                                                  SecurityScopedResourceAccess::system(host.securityScopedAccess),
                                                  host.fileSystem, host.imageCodec, std::move(context));
}

Url CustomIconAssetStore::assetURL(const CustomIconAssetReference& reference) const {
    return customIconAssetURL(reference, rootDirectoryURL_);
}

// Depends on the id alone, not on the format or the disk, so the sweep can work out a package's
// rendering folder from the package's name.
Url CustomIconAssetStore::renderingFolderURL(const Uuid& id) const {
    return rootDirectoryURL_.appendingPathComponent(customIconAssetFileStem(id), DirectoryHint::isDirectory);
}

// Version 15 gives a last component of "macOS15". renderingFolderNameVersion skips exactly that
// five-letter prefix to get the number back, so the two must change together.
Url CustomIconAssetStore::renderingDirectoryURL(const CustomIconAssetReference& reference, int osMajorVersion) const {
    return renderingFolderURL(reference.id)
        .appendingPathComponent("macOS" + std::to_string(osMajorVersion), DirectoryHint::isDirectory);
}

Url CustomIconAssetStore::portableRenderingDirectoryURL(const CustomIconAssetReference& reference) const {
    return renderingFolderURL(reference.id)
        .appendingPathComponent(kPortableRenderingFolderName, DirectoryHint::isDirectory);
}

// Does not follow links, so a link whose target is gone still counts as present and can be
// removed. A stat that fails for whatever reason reads as absent.
bool CustomIconAssetStore::exists(const Url& url) const {
    return fileSystem_->stat(url.path(), platform::StatLinks::noFollow).has_value();
}

Task<Expected<CustomIconAssetReference, Error>> CustomIconAssetStore::importAsset(Url source, bool allowIconComposer) {
    // onContext takes the store and the work by value into its coroutine frame. The lambda must
    // own its arguments for the same reason: a captured reference to a parameter would dangle once
    // this function has returned its task.
    return onContext<Expected<CustomIconAssetReference, Error>>(
        *this, [source = std::move(source), allowIconComposer](CustomIconAssetStore& store) {
            return store.importAssetOnContext(source, allowIconComposer);
        });
}

Task<std::optional<IconComposerRenderings>> CustomIconAssetStore::findRenderings(CustomIconAssetReference reference,
                                                                                 int osMajorVersion) {
    return onContext<std::optional<IconComposerRenderings>>(
        *this, [reference, osMajorVersion](CustomIconAssetStore& store) {
            return store.findRenderingsOnContext(reference, osMajorVersion);
        });
}

Task<Expected<void, Error>> CustomIconAssetStore::removeAsset(CustomIconAssetReference reference) {
    return onContext<Expected<void, Error>>(
        *this, [reference](CustomIconAssetStore& store) { return store.removeAssetOnContext(reference); });
}

Task<Expected<void, Error>> CustomIconAssetStore::cleanUpAssets(References referenced) {
    return onContext<Expected<void, Error>>(*this, [referenced = std::move(referenced)](CustomIconAssetStore& store) {
        return store.sweepAssetDirectory(referenced);
    });
}

Task<Expected<std::vector<CustomIconArchiveAsset>, Error>> CustomIconAssetStore::archiveAssets(References references,
                                                                                               int osMajorVersion) {
    // The archiver is built inside the work, over the task's own copy of the store, and so runs on
    // the store's context like the other operations.
    return onContext<Expected<std::vector<CustomIconArchiveAsset>, Error>>(
        *this, [references = std::move(references), osMajorVersion](CustomIconAssetStore& store) {
            return CustomIconAssetArchiver(store).archiveAssets(references, osMajorVersion);
        });
}

Task<Expected<std::map<Uuid, CustomIconAssetReference>, Error>>
CustomIconAssetStore::importArchivedAssets(std::vector<CustomIconArchiveAsset> assets) {
    return onContext<Expected<std::map<Uuid, CustomIconAssetReference>, Error>>(
        *this, [assets = std::move(assets)](CustomIconAssetStore& store) {
            // Cancellation is passed as a callable rather than a value, so that each check asks
            // again while the restore is under way.
            return CustomIconAssetArchiver(store).importArchivedAssets(assets, [] { return currentTaskIsCancelled(); });
        });
}

Expected<CustomIconAssetReference, Error> CustomIconAssetStore::importAssetOnContext(const Url& source,
                                                                                     bool allowIconComposer) {
    // Comes before any staging entry is made, so a refused source returns at once with nothing to
    // clear up.
    auto format = detectCustomIconAssetFormat(source, allowIconComposer);
    if (!format) {
        return unexpected(format.error());
    }
    const CustomIconAssetReference reference{Uuid::random(), *format, false};
    const Url destination = assetURL(reference);
    // The staging entry has its own random UUID, distinct from the asset's id, and sits in the
    // same folder as the destination, so the final step is a rename within one directory and not a
    // copy. An Icon Composer source is staged as a directory, the others as files.
    const Url staging =
        rootDirectoryURL_.appendingPathComponent(std::string(kImportStagingPrefix) + Uuid::random().uuidString(),
                                                 directoryHint(*format == CustomIconAssetFormat::icon));

    // stageAndMove returns from several points without clearing up; the removal below serves them
    // all.
    auto imported = stageAndMove(source, reference, staging, destination);
    if (imported) {
        return imported;
    }
    // The import may have failed before staging began, for instance when the root could not be
    // created, so there may be nothing to remove.
    if (exists(staging)) {
        // A failed clean-up is logged but does not replace the import's own error, which is what
        // the caller gets. The leftover keeps its prefix, so a later sweep can take it.
        if (auto removed = fileSystem_->removeItem(staging.path()); !removed) {
            Loggers::storage.error("Could not remove failed custom-icon import staging file %{public}s: %{public}@",
                                   staging.path(), removed.error());
        }
    }
    Loggers::storage.error("Could not import custom-icon asset from %{public}s to %{public}s: %{public}@",
                           source.path(), destination.path(), imported.error());
    return imported;
}

// Creates the root, copies and checks the source, then renames. On failure the staging entry may
// still be there, and the caller has to remove it.
Expected<CustomIconAssetReference, Error> CustomIconAssetStore::stageAndMove(const Url& source,
                                                                             const CustomIconAssetReference& reference,
                                                                             const Url& staging,
                                                                             const Url& destination) {
    if (auto created = fileSystem_->makeDirectories(rootDirectoryURL_.path()); !created) {
        return unexpected(created.error());
    }
    const CustomIconAssetFormat format = reference.format;
    // A false answer from start is not treated as an error: the copy is tried anyway and its
    // result decides. The answer is kept because stop may be called only to balance a start that
    // succeeded.
    const bool started = access_.start && access_.start(source);
    auto valid = stageImportedAsset(source, staging, format, *fileSystem_, *imageCodec_);
    // Access ends after the source has been read and before the result is examined, so the error
    // returns below cannot leave it open.
    if (started && access_.stop) {
        access_.stop(source);
    }
    if (!valid) {
        return unexpected(valid.error());
    }
    // The outer result says whether staging could be carried out, the inner bool whether the
    // content passed. Only the second case becomes a store error, which names the user's source
    // and not the staging copy.
    if (!*valid) {
        const auto kind = format == CustomIconAssetFormat::icon ? CustomIconAssetStoreError::Kind::invalidIconPackage
                                                                : CustomIconAssetStoreError::Kind::invalidImage;
        return unexpected(CustomIconAssetStoreError{kind, source.path()}.error());
    }
    // The destination's id is fresh, so the name is free; an exclusive rename still never
    // replaces anything that took it meanwhile.
    if (auto moved = fileSystem_->renameExclusive(staging.path(), destination.path()); !moved) {
        return unexpected(moved.error());
    }
    return reference;
}

std::optional<IconComposerRenderings>
CustomIconAssetStore::findRenderingsOnContext(const CustomIconAssetReference& reference, int osMajorVersion) const {
    const Url folder = renderingFolderURL(reference.id);
    // An asset without a rendering folder is an ordinary case and answers nothing without a log
    // line, unlike a folder that exists but cannot be listed.
    if (!fileSystem_->stat(folder.path(), platform::StatLinks::follow)) {
        return std::nullopt;
    }
    auto names = fileSystem_->listDirectory(folder.path());
    if (!names) {
        Loggers::storage.error("Could not inspect icon renderings at %{public}s: %{public}@", folder.path(),
                               names.error());
        return std::nullopt;
    }
    for (const Url& candidate : renderingFoldersToTry(reference, osMajorVersion, *names)) {
        // The first two candidates are built from names, not taken from the listing, so they may
        // not exist. Skipping them here keeps a merely absent folder out of the log.
        if (!fileSystem_->stat(candidate.path(), platform::StatLinks::follow)) {
            continue;
        }
        // Loads and validates the complete set, so a damaged folder only moves the search on to
        // the next candidate.
        auto renderSet = readRenderings(candidate);
        if (!renderSet) {
            Loggers::storage.error("Ignoring incomplete icon renderings at %{public}s: %{public}@", candidate.path(),
                                   renderSet.error());
            continue;
        }
        return IconComposerRenderings{candidate, std::move(*renderSet)};
    }
    return std::nullopt;
}

// With osMajorVersion 15 and a listing of macOS14, portable, macOS26 and macOS15, the ranks sort
// to 26, 15, 14, 0. The result is macOS15, portable, macOS26, macOS14: the first two are placed up
// front and their listed twins are dropped.
std::vector<Url> CustomIconAssetStore::renderingFoldersToTry(const CustomIconAssetReference& reference,
                                                             int osMajorVersion,
                                                             const std::vector<std::string>& names) const {
    std::vector<std::pair<int, std::string>> candidates;
    for (const auto& name : names) {
        if (name == kPortableRenderingFolderName) {
            candidates.emplace_back(0, name);
        } else if (const auto version = renderingFolderVersion(name)) {
            candidates.emplace_back(*version, name);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& left, const auto& right) { return left.first > right.first; });
    std::vector<Url> folders{renderingDirectoryURL(reference, osMajorVersion),
                             portableRenderingDirectoryURL(reference)};
    // Fixed before the loop so that the duplicate search covers just the two folders placed first;
    // names within one listing do not repeat. The iterators are taken afresh on each pass because
    // push_back may reallocate.
    const std::size_t preferred = folders.size();
    for (const auto& [version, name] : candidates) {
        Url url = renderingFolderURL(reference.id).appendingPathComponent(name, DirectoryHint::isDirectory);
        if (std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(preferred), url) ==
            folders.begin() + static_cast<std::ptrdiff_t>(preferred)) {
            folders.push_back(std::move(url));
        }
    }
    return folders;
}

Expected<IconComposerRenderSet, Error> CustomIconAssetStore::readRenderings(const Url& folder) const {
    // The tree is checked before any file in it is read, so a folder that fails the check is
    // refused without opening its contents.
    auto tree = containsOnlyFilesAndDirectories(folder, *fileSystem_);
    if (!tree) {
        return unexpected(tree.error());
    }
    if (!*tree) {
        return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
    }
    const std::string name = folder.lastPathComponent();
    // The version chooses how the set is read: "portable" passes none and is read through its
    // metadata file, while "macOS15" passes 15 and is read through the manifest, which does not
    // record a version itself.
    const auto version = name == kPortableRenderingFolderName ? std::nullopt : renderingFolderNameVersion(name);
    return IconComposerRenderSet::read(folder.path(), version, *fileSystem_, *imageCodec_);
}

// Stops at the first removal that fails. If the asset went but its rendering folder did not, a
// repeated call skips the missing asset and tries the folder again.
Expected<void, Error> CustomIconAssetStore::removeAssetOnContext(const CustomIconAssetReference& reference) {
    std::vector<Url> targets{assetURL(reference)};
    if (reference.format == CustomIconAssetFormat::icon) {
        targets.push_back(renderingFolderURL(reference.id));
    }
    for (const Url& target : targets) {
        if (!exists(target)) {
            continue;
        }
        if (auto removed = fileSystem_->removeItem(target.path()); !removed) {
            Loggers::storage.error("Could not remove custom-icon asset %{public}s: %{public}@", target.path(),
                                   removed.error());
            return removed;
        }
    }
    return {};
}

// `referenced` must be complete, since a recognised asset missing from it is deleted. An empty set
// removes every recognised asset.
Expected<void, Error> CustomIconAssetStore::sweepAssetDirectory(const References& referenced) {
    const std::string rootPath = rootDirectoryURL_.path();
    // A root that does not exist yet, as before the first import, has nothing to sweep and counts
    // as success.
    if (!fileSystem_->stat(rootPath, platform::StatLinks::follow)) {
        return {};
    }
    auto names = fileSystem_->listDirectory(rootPath);
    if (!names) {
        Loggers::storage.error("Could not enumerate custom-icon asset directory %{public}s: %{public}@", rootPath,
                               names.error());
        return unexpected(names.error());
    }
    ProtectedPaths protectedPaths;
    for (const auto& reference : referenced) {
        protectedPaths.insert(assetURL(reference));
        if (reference.format == CustomIconAssetFormat::icon) {
            protectedPaths.insert(renderingFolderURL(reference.id));
        }
    }
    // Taken from the listing before anything is removed. The loop may delete an icon package
    // before it reaches that package's empty rendering folder, and the folder is disposable only
    // if the package is known to have been there.
    const std::vector<std::string> iconFolders = iconPackageRenderingFolders(*names);
    for (const auto& name : *names) {
        const Url child = rootDirectoryURL_.appendingPathComponent(name, DirectoryHint::notDirectory);
        // Protection is tested before the entry is inspected, so a referenced entry stays whatever
        // its kind or state on disk.
        if (protectedPaths.contains(child)) {
            continue;
        }
        auto disposable = isDisposableEntry(name, iconFolders);
        // An error here ends the sweep, and what was removed so far stays removed. An entry that
        // merely cannot be inspected comes back as false and the sweep goes on.
        if (!disposable) {
            return unexpected(disposable.error());
        }
        if (!*disposable) {
            continue;
        }
        if (auto removed = fileSystem_->removeItem(child.path()); !removed) {
            Loggers::storage.error("Could not remove unreferenced custom-icon asset %{public}s: %{public}@",
                                   child.path(), removed.error());
            return removed;
        }
    }
    return {};
}

std::vector<std::string>
CustomIconAssetStore::iconPackageRenderingFolders(const std::vector<std::string>& names) const {
    std::vector<std::string> iconFolders;
    for (const auto& name : names) {
        // Judges by name alone, without touching the disk; names that are not those of assets give
        // no reference and drop out.
        const auto reference =
            referenceForAssetFile(rootDirectoryURL_.appendingPathComponent(name, DirectoryHint::notDirectory));
        if (reference && reference->format == CustomIconAssetFormat::icon) {
            iconFolders.push_back(renderingFolderURL(reference->id).path());
        }
    }
    return iconFolders;
}

Expected<bool, Error> CustomIconAssetStore::isDisposableEntry(const std::string& name,
                                                              const std::vector<std::string>& iconFolders) const {
    const Url child = rootDirectoryURL_.appendingPathComponent(name, DirectoryHint::notDirectory);
    // Links are not followed, so a link is judged as a non-directory and its target's kind plays
    // no part.
    auto status = fileSystem_->stat(child.path(), platform::StatLinks::noFollow);
    if (!status) {
        Loggers::storage.error("Could not inspect custom-icon cleanup candidate %{public}s: %{public}@", child.path(),
                               status.error());
        return false;
    }
    const bool isDirectory = (status->mode & S_IFMT) == S_IFDIR;
    const auto reference = referenceForAssetFile(child);
    // Staging names go whatever their kind. An asset name goes if the entry is not a directory, or
    // if it is a directory and the format is the Icon Composer one, whose packages are
    // directories. A directory bearing an image asset's name falls through to the folder test.
    if (isStagingName(name) || (reference && (!isDirectory || reference->format == CustomIconAssetFormat::icon))) {
        return true;
    }
    if (!isDirectory) {
        return false;
    }
    // An exact comparison, unlike the one in ProtectedPaths. A folder spelled differently counts
    // as having no package, which matters only when it is empty and then keeps it.
    const bool hasIconPackage = std::find(iconFolders.begin(), iconFolders.end(), child.path()) != iconFolders.end();
    return isDisposableRenderingDirectory(child, hasIconPackage);
}

Expected<bool, Error> CustomIconAssetStore::isDisposableRenderingDirectory(const Url& folder,
                                                                           bool hasIconPackage) const {
    // The UUID name is the first condition; a folder with another name is left alone without being
    // listed.
    if (!Uuid::fromString(folder.lastPathComponent())) {
        return false;
    }
    auto children = fileSystem_->listDirectory(folder.path());
    if (!children) {
        Loggers::storage.error("Could not inspect custom-icon render cleanup directory %{public}s: %{public}@",
                               folder.path(), children.error());
        return unexpected(children.error());
    }
    // Needs its own branch because all_of is true for an empty range, which would make every empty
    // UUID-named folder disposable.
    if (children->empty()) {
        return hasIconPackage;
    }
    // One unfamiliar name keeps the whole folder: "portable" beside "macOS15" may go, "portable"
    // beside "notes.txt" stays. Only the names are tested, not what the entries hold.
    return std::all_of(children->begin(), children->end(), isRenderingSetName);
}

} // namespace zelmar
