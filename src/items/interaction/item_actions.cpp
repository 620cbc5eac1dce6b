/*
 * Performs the actions on a pinned item or the Trash. Those that use the file get a URL from
 * accessURL, which may mount a volume first, then check authorization and claim access around the
 * operation itself. Opening a file adds alias resolution in between, with recoverAlias as the
 * fallback chain. Operations in the context are optional, and an action whose main operation is
 * unset fails with operationUnavailable.
 */
#include "items/interaction/item_actions.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"

namespace zelmar {

namespace {

using Status = ResolvedItem::Status;

Expected<void, Error> failure(ItemActionError error) {
    return unexpected(toError(error));
}

Expected<void, Error> cancelled() {
    return unexpected(Error::cancelled());
}

bool isFolderOrVolume(const ResolvedItem& item) {
    return item.item->kind == PaletteItemKind::folder || item.item->kind == PaletteItemKind::volume;
}

bool isTrashCell(const PalettePresentationItem& cell) {
    return std::holds_alternative<PalettePresentationItem::Trash>(cell.content.value());
}

// Whether an alias may mount volumes (and so ask the user) while it is resolved: only when the
// item records no place of its own to mount the target's volume from.
bool allowsMountingWhileResolving(const ResolvedItem& item) {
    // A recorded address that does not parse counts as none, since mountedAliasTargetURL could not
    // mount from it either. With a usable one the first resolution runs without mounting, and
    // recoverAlias allows it later if still needed.
    return !item.item->aliasTargetRemountURLString || !Url::parse(*item.item->aliasTargetRemountURLString);
}

// Opens `url` through the workspace while access to `accessed` is claimed.
Task<Expected<void, Error>> openUnderAccess(ItemActionContext context, Url url, Url accessed) {
    // Needed even after accessURL succeeded: that call lets an unmounted volume through without
    // asking for authorization, so for such an item this is the first check.
    if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
        co_return unexpected(std::move(authorized).error());
    }
    if (!context.fileOperations.open) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    // The claim lives in the coroutine frame, so it lasts until the awaited open has finished.
    // Returning the inner task without awaiting it would drop the access too early. The claimed
    // URL may differ from the opened one: an alias target opens under the claim of the pinned
    // item.
    const ScopedResourceAccess claim(context.access, accessed);
    co_return co_await context.fileOperations.open(std::move(url));
}

Expected<void, Error> revealUnderAccess(const ItemActionContext& context, const Url& url) {
    if (!context.fileOperations.revealInFinder) {
        return failure(ItemActionError::operationUnavailable);
    }
    context.access.whileAccessing(url, [&] { context.fileOperations.revealInFinder({url}); });
    return {};
}

void logRevealingAlias(const Url& alias) {
    Loggers::items.notice("Revealing %{public}s: its alias target is unreachable and the Finder Apple event was "
                          "unavailable or failed",
                          alias.path());
}

// An alias whose target could not be found: mount the target's recorded volume, resolve again
// with mounting allowed, then let the Finder try, and reveal the alias file as the last resort.
Task<Expected<void, Error>> recoverAlias(ItemActionContext context, Url alias, bool canAskTheFinder) {
    // Requires a target with an item. OpenFileAction gets here only after accessURL has succeeded,
    // which guarantees one.
    const ResolvedItem item = *targetItem(context);
    Expected<std::optional<Url>, Error> mounted = co_await mountedAliasTargetURL(alias, context);
    if (!mounted) {
        co_return unexpected(std::move(mounted).error());
    }
    if (*mounted) {
        co_return co_await openUnderAccess(context, **mounted, item.url);
    }
    // True when the first resolution ran with mounting off, so trying again with it on can find
    // more. If mounting was already allowed, a repeat could only ask the user the same thing
    // twice.
    if (!allowsMountingWhileResolving(item)) {
        Expected<AliasFileResolution, Error> again = co_await aliasResolution(alias, true, context);
        if (!again) {
            co_return unexpected(std::move(again).error());
        }
        if (again->targetURL()) {
            co_return co_await openUnderAccess(context, *again->targetURL(), item.url);
        }
    }
    if (canAskTheFinder && context.fileOperations.openInFinder) {
        if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
            co_return unexpected(std::move(authorized).error());
        }
        // Declared outside the block so that the result outlives the claim, which ends as soon as
        // the Finder has answered and before the alias is revealed under a claim of its own.
        Expected<void, Error> opened;
        {
            const ScopedResourceAccess claim(context.access, alias);
            std::vector<Url> urls{alias};
            opened = co_await context.fileOperations.openInFinder(std::move(urls));
        }
        if (opened) {
            co_return opened;
        }
        // A cancelled request must not bring up a Finder window, so the reveal below is skipped.
        if (isCancellationError(opened.error())) {
            co_return cancelled();
        }
        Loggers::items.error("Finder could not open alias %{public}s. Revealing it instead: %{public}@", alias.path(),
                             opened.error());
    }
    logRevealingAlias(alias);
    if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
        co_return unexpected(std::move(authorized).error());
    }
    co_return revealUnderAccess(context, alias);
}

} // namespace

Task<Expected<void, Error>> DoNothingItemAction::perform(ItemActionContext) const {
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> LaunchAppAction::perform(ItemActionContext context) const {
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
        co_return unexpected(std::move(authorized).error());
    }
    if (!context.fileOperations.launchOrActivateApplication) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    // Expected has to hold a value or an error from the start; the launch replaces this one with
    // its own result.
    Expected<platform::RunningApplicationRef, Error> opened = unexpected(Error::cancelled());
    {
        const ScopedResourceAccess claim(context.access, *url);
        opened = co_await context.fileOperations.launchOrActivateApplication(*url);
    }
    if (!opened) {
        co_return unexpected(std::move(opened).error());
    }
    // Runs after a successful launch, once the claim on the application has ended. Its work cannot
    // turn the launch into a failure.
    if (context.onApplicationOpened) {
        context.onApplicationOpened(*opened);
    }
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> OpenFolderInFinderAction::perform(ItemActionContext context) const {
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    co_return co_await openUnderAccess(context, *url, *url);
}

Task<Expected<void, Error>> OpenFileAction::perform(ItemActionContext context) const {
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    // Cannot fail here, because accessURL has already found the item in the same context.
    const ResolvedItem item = *targetItem(context);
    Expected<AliasFileResolution, Error> resolution =
        co_await aliasResolution(*url, allowsMountingWhileResolving(item), context);
    if (!resolution) {
        co_return unexpected(std::move(resolution).error());
    }
    switch (resolution->kind()) {
    case AliasFileResolution::Kind::target:
        // Opens what the alias leads to, while access is claimed for the pinned item. A file that
        // is no alias is opened and claimed under the one URL accessURL gave.
        co_return co_await openUnderAccess(context, *resolution->targetURL(), item.url);
    case AliasFileResolution::Kind::notAnAlias:
        co_return co_await openUnderAccess(context, *url, *url);
    case AliasFileResolution::Kind::unresolvable:
        break;
    }
    co_return co_await recoverAlias(context, *url, canAskTheFinderToOpenAliases_);
}

bool ShowFolderContentsAction::isAvailable(const PalettePresentationItem& cell) const {
    const ResolvedItem* item = cell.resolvedItem();
    return item != nullptr && isFolderOrVolume(*item) && isActionableTarget(cell);
}

bool ShowFolderContentsAction::isAvailableIn(const ItemActionContext& context) const {
    const ResolvedItem* item = context.target.resolvedItem();
    return item != nullptr && isFolderOrVolume(*item) && isActionableTarget(context);
}

Task<Expected<void, Error>> ShowFolderContentsAction::perform(ItemActionContext context) const {
    // Checked again against the context, as the version for a cell judges the item as if no
    // bookmark were needed and can say yes where this says no.
    if (!isAvailableIn(context) || !context.showFolderContents) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    // Mounting may have taken a while, and the remount of a missing item does not check for
    // cancellation once it has succeeded.
    if (currentTaskIsCancelled()) {
        co_return cancelled();
    }
    const FolderContentsStyle style = style_;
    // Access lasts only for this call. Whatever goes on reading the folder after the callback
    // returns needs its own claim.
    context.access.whileAccessing(*url, [&] { context.showFolderContents(*url, style); });
    co_return Expected<void, Error>();
}

bool RevealInFinderAction::isAvailable(const PalettePresentationItem& cell) const {
    const ResolvedItem* item = cell.resolvedItem();
    if (item == nullptr) {
        return false;
    }
    // Folders and volumes may be away, because perform mounts them first; other items must be in
    // place. A folder that is missing but has a remount URL can be revealed, a file in the same
    // state cannot.
    return isFolderOrVolume(*item) ? isActionableTarget(cell) : item->status == Status::resolved;
}

bool RevealInFinderAction::isAvailableIn(const ItemActionContext& context) const {
    const ResolvedItem* item = context.target.resolvedItem();
    if (item == nullptr) {
        return false;
    }
    return isFolderOrVolume(*item) ? isActionableTarget(context) : item->status == Status::resolved;
}

Task<Expected<void, Error>> RevealInFinderAction::perform(ItemActionContext context) const {
    Expected<ResolvedItem, Error> item = targetItem(context);
    if (!item) {
        co_return unexpected(std::move(item).error());
    }
    Url url = item->url;
    // For folders and volumes the URL is replaced by the one accessURL returns, which can differ
    // from the recorded one after a mount. Other items are never mounted for a reveal: a missing
    // one fails at once, and the rest must pass the authorization check that accessURL would have
    // made.
    if (isFolderOrVolume(*item)) {
        Expected<Url, Error> access = co_await accessURL(context);
        if (!access) {
            co_return unexpected(std::move(access).error());
        }
        url = *access;
    } else if (item->status == Status::missing) {
        co_return failure(ItemActionError::itemMissing);
    } else if (Expected<ResolvedItem, Error> authorized = authorizedTargetItem(context); !authorized) {
        co_return unexpected(std::move(authorized).error());
    }
    if (currentTaskIsCancelled()) {
        co_return cancelled();
    }
    co_return revealUnderAccess(context, url);
}

Task<Expected<void, Error>> CopyPathAction::perform(ItemActionContext context) const {
    Expected<ResolvedItem, Error> item = targetItem(context);
    if (!item) {
        co_return unexpected(std::move(item).error());
    }
    if (!context.fileOperations.setPasteboardString) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    // Copies the recorded path as text. No file is touched, so this also works for items that are
    // missing, unmounted or not authorized.
    context.fileOperations.setPasteboardString(item->item->path);
    co_return Expected<void, Error>();
}

bool OpenTrashAction::isAvailable(const PalettePresentationItem& cell) const {
    return isTrashCell(cell);
}

bool OpenTrashAction::isAvailableIn(const ItemActionContext& context) const {
    // Stricter than the version for a cell: an unset canOpenTrash counts as no.
    return isTrashCell(context.target) && context.fileOperations.canOpenTrash && context.fileOperations.canOpenTrash();
}

Task<Expected<void, Error>> OpenTrashAction::perform(ItemActionContext context) const {
    // A Trash that refuses to open is reported just like an operation that is not there.
    if (!isAvailableIn(context) || !context.fileOperations.openTrash || !context.fileOperations.openTrash()) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    co_return Expected<void, Error>();
}

bool EmptyTrashAction::isAvailable(const PalettePresentationItem& cell) const {
    return isTrashCell(cell) && canAskTheFinderToEmptyTrash_;
}

Task<Expected<void, Error>> EmptyTrashAction::perform(ItemActionContext context) const {
    if (!isAvailable(context.target) || !context.fileOperations.emptyTrash) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    Expected<void, Error> emptied = context.fileOperations.emptyTrash();
    // Only the Trash itself says whether it is empty now: the request may have been declined or
    // have left items behind.
    if (emptied && context.trashState && context.trashState->verify) {
        context.trashState->verify();
    }
    // Tells how the request went, not whether the Trash is empty: verify runs after a success and
    // does not change this result.
    co_return emptied;
}

} // namespace zelmar
