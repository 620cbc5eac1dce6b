/*
 * Turns the target of an item action into a URL that may be used, or into the error that says why
 * not. accessURL is the main path: it sends an unmounted volume to mountVolumeForAccess, asks
 * authorizedTargetItem about the rest, and hands a missing item with a known volume to
 * remountMissingItem. Alias resolution and drop work claim access around the call that touches the
 * file. The coroutines take the context by value, so it stays valid while they are suspended.
 */
#include "items/interaction/item_action_access.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"
#include "items/volumes/volume_access_mounter.h"
#include "model/items/errors/cancellation_error.h"

namespace zelmar {

namespace {

using Status = ResolvedItem::Status;

Error failure(ItemActionError error) {
    return toError(error);
}

Task<Expected<Url, Error>> mountVolumeForAccess(ResolvedItem item, FileOperations operations) {
    if (!operations.mountVolumeItemForAccess) {
        co_return unexpected(failure(ItemActionError::volumeMountFailed));
    }
    Expected<Url, Error> mounted = co_await operations.mountVolumeItemForAccess(*item.item);
    // A mount that succeeds after the task was cancelled is reported as cancelled, so the caller
    // does not go on to open anything. The volume itself stays mounted.
    if (mounted && currentTaskIsCancelled()) {
        mounted = unexpected(Error::cancelled());
    }
    if (mounted) {
        co_return mounted;
    }
    const Error& error = mounted.error();
    if (isCancellationError(error)) {
        Loggers::items.info("Mount cancelled for volume %{public}s: %{public}@", item.item->path, error);
        co_return mounted;
    }
    if (itemActionError(error) == ItemActionError::authorizationRequired) {
        Loggers::items.info("Restoring access is required for mounted volume %{public}s: %{public}@", item.item->path,
                            error);
        co_return mounted;
    }
    Loggers::items.error("Could not mount volume %{public}s for access: %{public}@", item.item->path, error);
    co_return unexpected(failure(ItemActionError::volumeMountFailed));
}

// The missing item's own location once the volume that held it is back.
Task<Expected<Url, Error>> remountMissingItem(ResolvedItem item, ItemActionContext context) {
    const Url remount = *item.volumeRemountURL;
    const FileOperations& operations = context.fileOperations;
    // Starts as an error so that an unset mount operation takes the same path as a failed mount:
    // operationUnavailable shows up in the log and the caller gets volumeMountFailed.
    Expected<void, Error> mounted = unexpected(failure(ItemActionError::operationUnavailable));
    if (operations.mountVolume) {
        mounted = co_await operations.mountVolume(remount);
    }
    if (!mounted) {
        const Error error = mounted.error();
        if (isCancellationError(error)) {
            Loggers::items.info("Mount cancelled for %{public}s on %{public}s: %{public}@", item.item->path,
                                remount.absoluteString(), error);
            co_return unexpected(error);
        }
        Loggers::items.error("Could not mount %{public}s for %{public}s: %{public}@", remount.absoluteString(),
                             item.item->path, error);
        co_return unexpected(failure(ItemActionError::volumeMountFailed));
    }
    // The bookmark goes first because it can follow an item that was moved or renamed on its
    // volume. A bookmark that fails to resolve is not an error yet; the recorded path is tried
    // next.
    if (item.item->bookmark && context.bookmarks.resolve) {
        if (Expected<platform::BookmarkResolution, Error> resolved = context.bookmarks.resolve(*item.item->bookmark)) {
            co_return resolved->url;
        }
    }
    // A file at the old path is not proof enough, since another volume may now be mounted there.
    // The volume at that path must also have the remount URL that was just mounted, or the result
    // is volumeMountFailed.
    if (operations.fileExists && operations.fileExists(item.url) && operations.volumeRemountURL &&
        operations.volumeRemountURL(item.url) == remount) {
        co_return item.url;
    }
    co_return unexpected(failure(ItemActionError::volumeMountFailed));
}

// Compares standardized paths alone; other parts of the two URLs play no role.
bool sameFileSystemItem(const Url& a, const Url& b) {
    return a.standardized().path() == b.standardized().path();
}

// Runs `work` on `url` with access claimed, giving it back afterwards, also on failure.
Expected<std::optional<bool>, Error> whileAccessing(const ItemActionContext& context, const Url& url,
                                                    const DropDestinationWork& work) {
    // Empty until the callback has run. Reading it below relies on the access object calling the
    // closure once, before it returns.
    std::optional<Expected<bool, Error>> outcome;
    context.access.whileAccessing(url, [&] { outcome = work(url); });
    // Tests for an error, not for the work's answer: work that returned false still comes back as
    // a value holding false.
    if (!*outcome) {
        return unexpected(std::move(*outcome).error());
    }
    return std::optional<bool>(**outcome);
}

// The shared body of the two drop-destination calls; `authorized` adds the authorization check and
// the bookmark rules of folder aliases.
Expected<std::optional<bool>, Error> runWithDropDestination(const ItemActionContext& context,
                                                            const DropDestinationWork& work, bool authorized) {
    // The result has three forms: an error from the authorization check or the work, an empty
    // value when the work never ran, and the work's own bool. A missing item or folder is ruled
    // out before authorization, so it gives the empty value even in the authorized form.
    Expected<ResolvedItem, Error> found = targetItem(context);
    if (!found) {
        return std::optional<bool>();
    }
    const ResolvedItem& item = *found;
    const std::optional<Url> destination = item.folderContentsURL();
    if (!destination) {
        return std::optional<bool>();
    }
    if (authorized) {
        if (Expected<ResolvedItem, Error> checked = authorizedTargetItem(context); !checked) {
            return unexpected(std::move(checked).error());
        }
    }
    Expected<std::optional<bool>, Error> outcome = std::optional<bool>();
    // The claim on the item spans the whole closure, because the alias file has to be readable
    // while it is resolved. The claim on the real destination is nested inside it and ends first.
    // Each early return leaves the outcome empty.
    context.access.whileAccessing(item.url, [&] {
        if (!item.folderAliasTarget) {
            outcome = whileAccessing(context, *destination, work);
            return;
        }
        if (!context.fileOperations.resolveAliasFileWithoutMounting) {
            return;
        }
        const AliasFileResolution resolution = context.fileOperations.resolveAliasFileWithoutMounting(item.url);
        if (!resolution.targetURL()) {
            return;
        }
        const Url& target = *resolution.targetURL();
        // The authorized form prefers the URL that came from the target's bookmark, since
        // security-scoped access belongs to that URL and not to an equal path. It is used only
        // while it names the folder the alias leads to now: with a bookmark for /A/Old and an
        // alias resolving to /A/New, the work runs on /A/New if paths are accessible without
        // bookmarks, and otherwise not at all.
        if (!authorized) {
            outcome = whileAccessing(context, target, work);
        } else if (item.folderAliasTargetBookmarkURL &&
                   sameFileSystemItem(*item.folderAliasTargetBookmarkURL, target)) {
            outcome = whileAccessing(context, *item.folderAliasTargetBookmarkURL, work);
        } else if (context.bookmarks.canAccessPathsWithoutBookmarks) {
            outcome = whileAccessing(context, target, work);
        }
    });
    return outcome;
}

} // namespace

Expected<ResolvedItem, Error> targetItem(const ItemActionContext& context) {
    if (const ResolvedItem* item = context.target.resolvedItem()) {
        return *item;
    }
    return unexpected(failure(ItemActionError::itemMissing));
}

// A status of authorizationRequired refuses the item even where paths need no bookmark. Otherwise
// having a bookmark is enough; it is not resolved here, so a stale one passes.
Expected<ResolvedItem, Error> authorizedTargetItem(const ItemActionContext& context) {
    Expected<ResolvedItem, Error> item = targetItem(context);
    if (!item) {
        return item;
    }
    if (item->status == Status::authorizationRequired) {
        return unexpected(failure(ItemActionError::authorizationRequired));
    }
    if (item->item->bookmark || context.bookmarks.canAccessPathsWithoutBookmarks) {
        return item;
    }
    return unexpected(failure(ItemActionError::authorizationRequired));
}

bool isActionableTarget(const ItemActionContext& context) {
    return isActionableItem(context.target.resolvedItem(), context.bookmarks.canAccessPathsWithoutBookmarks);
}

bool isActionableTarget(const PalettePresentationItem& cell) {
    return isActionableItem(cell.resolvedItem(), true);
}

bool isActionableItem(const ResolvedItem* item, bool canAccessPathsWithoutBookmarks) {
    if (item == nullptr || item->status == Status::authorizationRequired) {
        return false;
    }
    if (item->status == Status::resolved) {
        return true;
    }
    // Items other than volumes count when unmounted, or when missing with a remount URL to bring
    // them back. A volume item that is missing never counts, and an unmounted one needs a source
    // to mount from.
    if (item->item->kind != PaletteItemKind::volume) {
        return item->status == Status::unmounted ||
               (item->status == Status::missing && item->volumeRemountURL.has_value());
    }
    return item->status == Status::unmounted && hasVolumeMountSource(*item->item, canAccessPathsWithoutBookmarks);
}

ItemDropOperation dropOperation(const std::vector<Url>& urls, bool forceCopy, const Url& destination,
                                const FileOperations& operations) {
    if (urls.empty()) {
        return ItemDropOperation::move;
    }
    if (forceCopy || !operations.volumeIdentifier) {
        return ItemDropOperation::copy;
    }
    // One operation covers the whole drop: files from volumes A and B dropped on A are all copied,
    // because the loop stops at B. An unknown destination volume already decides for copy at the
    // first file.
    const std::optional<std::string> destinationVolume = operations.volumeIdentifier(destination);
    for (const Url& url : urls) {
        const std::optional<std::string> volume = operations.volumeIdentifier(url);
        if (!volume || !destinationVolume || *volume != *destinationVolume) {
            return ItemDropOperation::copy;
        }
    }
    return ItemDropOperation::move;
}

Task<Expected<Url, Error>> accessURL(ItemActionContext context) {
    Expected<ResolvedItem, Error> found = targetItem(context);
    if (!found) {
        co_return unexpected(std::move(found).error());
    }
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    const ResolvedItem item = std::move(*found);
    // Comes before the authorization check, which would refuse a volume without a bookmark before
    // its mount had a chance to run.
    if (item.item->kind == PaletteItemKind::volume && item.status == Status::unmounted) {
        co_return co_await mountVolumeForAccess(item, context.fileOperations);
    }
    if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
        co_return unexpected(std::move(authorized).error());
    }
    // Covers resolved items and also unmounted ones that are not volumes: they get their recorded
    // URL and nothing is mounted for them.
    if (item.status != Status::missing) {
        co_return item.url;
    }
    if (!item.volumeRemountURL) {
        co_return unexpected(failure(ItemActionError::itemMissing));
    }
    co_return co_await remountMissingItem(item, std::move(context));
}

Task<Expected<AliasFileResolution, Error>> aliasResolution(Url alias, bool allowsMounting, ItemActionContext context) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    if (!context.fileOperations.resolveAliasFileForOpening) {
        co_return AliasFileResolution::notAnAlias();
    }
    // Captures copies because it may run on the background queue. Access is claimed inside the
    // closure, so it is held just while the alias is being resolved.
    std::function<Expected<AliasFileResolution, Error>()> resolve = [alias, allowsMounting, access = context.access,
                                                                     operations = context.fileOperations] {
        std::optional<Expected<AliasFileResolution, Error>> resolution;
        access.whileAccessing(alias,
                              [&] { resolution = operations.resolveAliasFileForOpening(alias, allowsMounting); });
        return std::move(*resolution);
    };
    std::optional<Expected<AliasFileResolution, Error>> resolution;
    if (context.queues.background != nullptr) {
        resolution = co_await performOnQueue(context.queues.background, resolve);
    } else {
        resolution = resolve();
    }
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return std::move(*resolution);
}

// An empty result means that this route gave no target and the caller may try another; that
// includes a mount that failed. Errors are left for a cancelled mount and for a failed alias
// resolution.
Task<Expected<std::optional<Url>, Error>> mountedAliasTargetURL(Url alias, ItemActionContext context) {
    const ResolvedItem* item = context.target.resolvedItem();
    if (item == nullptr || !item->item->aliasTargetRemountURLString || !context.fileOperations.mountVolume) {
        co_return std::optional<Url>();
    }
    Expected<Url, UrlParseError> remount = Url::parse(*item->item->aliasTargetRemountURLString);
    if (!remount) {
        co_return std::optional<Url>();
    }
    const std::string path = item->item->path;
    Expected<void, Error> mounted = co_await context.fileOperations.mountVolume(*remount);
    if (!mounted) {
        Loggers::items.error("Could not mount %{public}s for the alias target of %{public}s: %{public}@",
                             remount->absoluteString(), path, mounted.error());
        if (isCancellationError(mounted.error())) {
            co_return unexpected(std::move(mounted).error());
        }
        co_return std::optional<Url>();
    }
    // Mounting is off because the recorded volume has just been mounted. The context is given away
    // here, so item, which points into it, must not be used afterwards.
    Expected<AliasFileResolution, Error> resolution = co_await aliasResolution(alias, false, std::move(context));
    if (!resolution) {
        co_return unexpected(std::move(resolution).error());
    }
    co_return resolution->targetURL();
}

// Skips the authorization and bookmark rules, so an alias target is used as it resolves.
Expected<std::optional<bool>, Error> withDropDestination(const ItemActionContext& context,
                                                         const DropDestinationWork& work) {
    return runWithDropDestination(context, work, false);
}

Expected<std::optional<bool>, Error> withAuthorizedDropDestination(const ItemActionContext& context,
                                                                   const DropDestinationWork& work) {
    return runWithDropDestination(context, work, true);
}

} // namespace zelmar
