/*
 * Decides which volume commands a cell offers and carries them out. `isAvailable` and `perform`
 * both reduce the cell to its resolved item and apply the same availability rule, so a command is
 * checked again when it runs. Open, mount and eject then go through the context's file operations.
 * The two Finder functions at the end work on their own: they build one Apple event each and send
 * it through `sendFinderEvent`.
 */
#include "items/volumes/volume_item_action.h"

#include "platform/identifiers.h"

#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"

namespace zelmar {

namespace {

using Command = VolumeItemAction::Command;

constexpr std::int32_t kFinderSendMode = platform::kAENoReply | platform::kAECanInteract | platform::kAECanSwitchLayer;

// The status must be exactly `unmounted`, and the item must carry volume data with a saved
// bookmark. The order of the tests matters, because `volume` is optional and is read only once it
// is known to be there.
bool canMountFromBookmark(const ResolvedItem& resolved) {
    return resolved.status == ResolvedItem::Status::unmounted && resolved.item->volume &&
           resolved.item->volume->mountBookmark;
}

// A mounted volume can be opened or ejected but not mounted. An unmounted one with a bookmark can
// be opened or mounted but not ejected, and without a bookmark all three commands are refused.
bool isAvailableFor(Command command, const std::optional<ResolvedItem>& resolved) {
    if (!resolved || resolved->item->kind != PaletteItemKind::volume ||
        resolved->status == ResolvedItem::Status::authorizationRequired) {
        return false;
    }
    switch (command) {
    case Command::openOrMount:
        return resolved->status == ResolvedItem::Status::resolved || canMountFromBookmark(*resolved);
    case Command::mount:
        return canMountFromBookmark(*resolved);
    case Command::eject:
        return resolved->status == ResolvedItem::Status::resolved;
    }
    return false;
}

Task<Expected<void, Error>> performCommand(Command command, ItemActionContext context) {
    const std::optional<ResolvedItem> resolved = resolvedItemOfCell(context.target);
    if (!isAvailableFor(command, resolved)) {
        co_return unexpected(toError(ItemActionError::operationUnavailable));
    }
    if (command == Command::eject) {
        // The claim is a named local of the coroutine, so it lives across the `co_await` and ends
        // only after the operation has given its result.
        const ScopedResourceAccess claim(context.access, resolved->url);
        co_return co_await context.fileOperations.ejectVolume(resolved->url);
    }
    if (resolved->status == ResolvedItem::Status::resolved) {
        const ScopedResourceAccess claim(context.access, resolved->url);
        co_return co_await context.fileOperations.open(resolved->url);
    }
    // Only an unmounted volume with a bookmark gets this far, under `openOrMount` or `mount`: the
    // availability check refused the rest, and resolved volumes returned above.
    Expected<void, Error> mounted = co_await context.fileOperations.mountVolumeItem(resolved->item);
    if (mounted) {
        co_return mounted;
    }
    if (isCancellationError(mounted.error())) {
        Loggers::items.info("Mount cancelled for volume %{public}s: %{public}@", resolved->item->path, mounted.error());
        co_return mounted;
    }
    Loggers::items.error("Could not mount volume %{public}s: %{public}@", resolved->item->path, mounted.error());
    co_return unexpected(toError(ItemActionError::volumeMountFailed));
}

} // namespace

// Cells of other kinds give nothing, which makes every volume command unavailable for them.
std::optional<ResolvedItem> resolvedItemOfCell(const PalettePresentationItem& cell) {
    if (const auto* file = std::get_if<PalettePresentationItem::File>(&cell.content.value())) {
        return file->resolved;
    }
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value())) {
        return running->backingItem;
    }
    return std::nullopt;
}

// The `openOrMount` command has one identifier and one title whether it will open or mount. The
// empty string after the switch is reached only by a value outside the enumeration.
std::string VolumeItemAction::identifier() const {
    switch (command_) {
    case Command::openOrMount:
        return "openVolume";
    case Command::mount:
        return "mountVolume";
    case Command::eject:
        return "ejectVolume";
    }
    return {};
}

std::string VolumeItemAction::title() const {
    switch (command_) {
    case Command::openOrMount:
        return "Open";
    case Command::mount:
        return "Mount";
    case Command::eject:
        return "Eject";
    }
    return {};
}

bool VolumeItemAction::isAvailable(const PalettePresentationItem& cell) const {
    return isAvailableFor(command_, resolvedItemOfCell(cell));
}

Task<Expected<void, Error>> VolumeItemAction::perform(ItemActionContext context) const {
    return performCommand(command_, std::move(context));
}

Expected<void, Error> sendFinderEvent(const platform::AppleEvent& event, platform::AppleEvents& appleEvents) {
    return appleEvents.send(event, kFinderSendMode, platform::kAEDefaultTimeout);
}

// The item and the event service are taken by value, so the coroutine frame owns them and does not
// depend on the caller's variables.
Task<Expected<void, Error>> mountVolumeItemThroughFinder(PaletteItem item,
                                                         std::shared_ptr<platform::AppleEvents> appleEvents) {
    // The bookmark is tested here too, since this function can be called without the action's
    // availability check and dereferences the bookmark below.
    if (!item.volume || !item.volume->mountBookmark) {
        co_return unexpected(toError(ItemActionError::operationUnavailable));
    }
    auto bookmark = platform::AppleEventDescriptor::data(platform::AECodes::bookmarkData, *item.volume->mountBookmark);
    if (!bookmark) {
        co_return unexpected(Error::cocoa(CocoaError::fileReadCorruptFile));
    }
    platform::AppleEvent event{
        platform::fourCharCode("aevt"),  platform::fourCharCode("odoc"), std::string(platform::kFinderBundleIdentifier),
        platform::kAutoGenerateReturnID, platform::kAnyTransactionID,    {}};
    // The direct object is a list even for a single volume: it holds the one bookmark descriptor.
    event.setParameter(platform::AECodes::directObject, platform::AppleEventDescriptor::list({std::move(*bookmark)}));
    co_return sendFinderEvent(event, *appleEvents);
}

Task<Expected<void, Error>> ejectVolumeThroughFinder(Url volume, std::shared_ptr<platform::AppleEvents> appleEvents) {
    platform::AppleEvent event{
        platform::fourCharCode("fndr"),  platform::fourCharCode("ejct"), std::string(platform::kFinderBundleIdentifier),
        platform::kAutoGenerateReturnID, platform::kAnyTransactionID,    {}};
    if (auto target = platform::AppleEventDescriptor::fileURL(volume)) {
        event.setParameter(platform::AECodes::directObject, std::move(*target));
    }
    co_return sendFinderEvent(event, *appleEvents);
}

} // namespace zelmar
