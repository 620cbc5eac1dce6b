#pragma once

// VolumeItemAction: what a "volume" item's cell can do: open it (or mount it when it is away and
// can be mounted from its saved bookmark), mount it, or eject it. A running-application cell acts
// through the pinned item that backs it. Nothing is offered for items that are missing or need
// authorization; a perform of a command that is not available fails with operationUnavailable.
//
// Opening and ejecting hold security-scoped access to the volume for the duration and always give
// it back. A mount that fails for a cancellation passes the cancellation on (logged at info
// level); any other failure is logged and becomes volumeMountFailed.
//
// The Finder operations are the file-operations facade's standard mount and eject: they hand the
// Finder an 'odoc' event with the item's mount bookmark, or an 'ejct' event with the volume's URL,
// and complete once the event is sent (no reply is awaited).

#include "items/item_action.h"
#include "platform/system/apple_events.h"

#include <memory>

namespace zelmar {

class VolumeItemAction final : public ItemAction {
public:
    enum class Command { openOrMount, mount, eject };

    explicit VolumeItemAction(Command command) : command_(command) {}

    Command command() const { return command_; }

    std::string identifier() const override;
    std::string title() const override;
    bool isAvailable(const PalettePresentationItem& cell) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;

private:
    Command command_;
};

// The resolved item a cell acts through: a file cell's, or the one backing a running application.
std::optional<ResolvedItem> resolvedItemOfCell(const PalettePresentationItem& cell);

Task<Expected<void, Error>> mountVolumeItemThroughFinder(PaletteItem item,
                                                         std::shared_ptr<platform::AppleEvents> appleEvents);
Task<Expected<void, Error>> ejectVolumeThroughFinder(Url volume, std::shared_ptr<platform::AppleEvents> appleEvents);
// Sends without awaiting a reply (no-reply, can-interact, can-switch-layer) with the default timeout.
Expected<void, Error> sendFinderEvent(const platform::AppleEvent& event, platform::AppleEvents& appleEvents);

} // namespace zelmar
