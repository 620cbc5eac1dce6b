#include "items/interaction/item_actions.h"

#include "model/items/errors/cancellation_error.h"

namespace zelmar {

namespace {

using Status = ResolvedItem::Status;

Expected<void, Error> failure(ItemActionError error) {
    return unexpected(toError(error));
}

bool isFolderOrVolume(const ResolvedItem& item) {
    return item.item->kind == PaletteItemKind::folder || item.item->kind == PaletteItemKind::volume;
}

bool isTrashCell(const PalettePresentationItem& cell) {
    return std::holds_alternative<PalettePresentationItem::Trash>(cell.content.value());
}

// Brings the item's volume back when it is away and can be mounted again.
Task<Expected<void, Error>> mountForAccess(ResolvedItem item, FileOperations operations) {
    if (!item.volumeRemountURL || !operations.mountVolume) {
        co_return failure(item.status == Status::missing ? ItemActionError::itemMissing
                                                         : ItemActionError::volumeMountFailed);
    }
    Expected<void, Error> mounted = co_await operations.mountVolume(*item.volumeRemountURL);
    if (!mounted) {
        co_return isCancellationError(mounted.error()) ? mounted : failure(ItemActionError::volumeMountFailed);
    }
    if (operations.fileExists && !operations.fileExists(item.url)) {
        co_return failure(ItemActionError::volumeMountFailed);
    }
    co_return Expected<void, Error>();
}

// The URL to act on: the item's own, once its volume is mounted when it was away.
Task<Expected<Url, Error>> accessURL(ItemActionContext context) {
    const ResolvedItem* item = context.target.resolvedItem();
    if (item == nullptr) {
        co_return unexpected(toError(ItemActionError::itemMissing));
    }
    if (item->status == Status::authorizationRequired) {
        co_return unexpected(toError(ItemActionError::authorizationRequired));
    }
    if (item->status == Status::missing || item->status == Status::unmounted) {
        Expected<void, Error> mounted = co_await mountForAccess(*item, context.fileOperations);
        if (!mounted) {
            co_return unexpected(std::move(mounted).error());
        }
    }
    co_return item->url;
}

} // namespace

bool isActionableTarget(const PalettePresentationItem& cell) {
    const ResolvedItem* item = cell.resolvedItem();
    if (item == nullptr || item->status == Status::authorizationRequired) {
        return false;
    }
    if (item->status == Status::resolved) {
        return true;
    }
    if (item->item->kind != PaletteItemKind::volume) {
        return item->status == Status::unmounted || item->volumeRemountURL.has_value();
    }
    return item->status == Status::unmounted && item->volumeRemountURL.has_value();
}

Task<Expected<void, Error>> DoNothingItemAction::perform(ItemActionContext) const {
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> LaunchAppAction::perform(ItemActionContext context) const {
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    if (!context.fileOperations.launchOrActivateApplication) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    const bool started = context.access.start && context.access.start(*url);
    Expected<platform::RunningApplicationRef, Error> opened =
        co_await context.fileOperations.launchOrActivateApplication(*url);
    if (started && context.access.stop) {
        context.access.stop(*url);
    }
    if (!opened) {
        co_return unexpected(std::move(opened).error());
    }
    if (context.onApplicationOpened) {
        context.onApplicationOpened(*opened);
    }
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> OpenFileAction::perform(ItemActionContext context) const {
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    if (!context.fileOperations.open) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    context.access.whileAccessing(*url, [&] { context.fileOperations.open(*url); });
    co_return Expected<void, Error>();
}

bool ShowFolderContentsAction::isAvailable(const PalettePresentationItem& cell) const {
    const ResolvedItem* item = cell.resolvedItem();
    return item != nullptr && isFolderOrVolume(*item) && isActionableTarget(cell);
}

Task<Expected<void, Error>> ShowFolderContentsAction::perform(ItemActionContext context) const {
    if (!isAvailable(context.target) || !context.showFolderContents) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    Expected<Url, Error> url = co_await accessURL(context);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    const FolderContentsStyle style = style_;
    context.access.whileAccessing(*url, [&] { context.showFolderContents(*url, style); });
    co_return Expected<void, Error>();
}

bool RevealInFinderAction::isAvailable(const PalettePresentationItem& cell) const {
    const ResolvedItem* item = cell.resolvedItem();
    if (item == nullptr) {
        return false;
    }
    return isFolderOrVolume(*item) ? isActionableTarget(cell) : item->status == Status::resolved;
}

Task<Expected<void, Error>> RevealInFinderAction::perform(ItemActionContext context) const {
    const ResolvedItem* item = context.target.resolvedItem();
    if (item == nullptr) {
        co_return failure(ItemActionError::itemMissing);
    }
    Url url = item->url;
    if (isFolderOrVolume(*item)) {
        Expected<Url, Error> access = co_await accessURL(context);
        if (!access) {
            co_return unexpected(std::move(access).error());
        }
        url = *access;
    } else if (item->status == Status::missing) {
        co_return failure(ItemActionError::itemMissing);
    } else if (item->status == Status::authorizationRequired) {
        co_return failure(ItemActionError::authorizationRequired);
    }
    if (!context.fileOperations.revealInFinder) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    context.access.whileAccessing(url, [&] { context.fileOperations.revealInFinder({url}); });
    co_return Expected<void, Error>();
}

Task<Expected<void, Error>> CopyPathAction::perform(ItemActionContext context) const {
    const ResolvedItem* item = context.target.resolvedItem();
    if (item == nullptr) {
        co_return failure(ItemActionError::itemMissing);
    }
    if (!context.fileOperations.setPasteboardString) {
        co_return failure(ItemActionError::operationUnavailable);
    }
    context.fileOperations.setPasteboardString(item->item->path);
    co_return Expected<void, Error>();
}

bool OpenTrashAction::isAvailable(const PalettePresentationItem& cell) const {
    return isTrashCell(cell);
}

bool OpenTrashAction::isAvailableIn(const ItemActionContext& context) const {
    return isTrashCell(context.target) && context.fileOperations.canOpenTrash && context.fileOperations.canOpenTrash();
}

Task<Expected<void, Error>> OpenTrashAction::perform(ItemActionContext context) const {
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
    co_return context.fileOperations.emptyTrash();
}

} // namespace zelmar
