#pragma once

// CentralItemActions: the item actions of the central model, which owns them. It composes the
// actions on running applications and on Shortcuts from the model's environment, holds the router
// every item action goes through, and answers drops onto cells and clicks on running
// applications.
//
// - Composing also gives the model the closures its windows and controllers call: restoring an
//   application's windows, the restored primary action and the Shortcut artwork.
// - The actions live exactly as long as the model, so their closures call back through it
//   directly; a Shortcut found missing marks its cells unavailable and synchronizes the model.
// - Bringing an application forward waits for a window restoration in flight first, and does
//   nothing once the model is gone.
// - A drop onto a cell is offered only when the cell's drop action is available with the payload;
//   its failure is logged (a cancellation as information).
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "central/actions/running_application_actions.h"
#include "central/actions/shortcut_actions.h"
#include "items/interaction/item_interaction_router.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

class Executor;
class RunningApplicationMonitoring;
class ShortcutArtworkCache;
class ShortcutState;
class ZelmarModel;
struct ZelmarModelEnvironment;

class CentralItemActions {
public:
    // What the actions work with besides the model's own operations; each lives as long as it.
    struct Services {
        RunningApplicationMonitoring& runningApplications;
        Executor& mainExecutor;
        ShortcutState& shortcuts;
        ShortcutArtworkCache& shortcutArtwork;
    };

    CentralItemActions(ZelmarModel& model, Services services);

    CentralItemActions(const CentralItemActions&) = delete;
    CentralItemActions& operator=(const CentralItemActions&) = delete;

    void compose(ZelmarModelEnvironment& environment);

    const ItemInteractionRouter& router() const { return router_; }
    const std::function<bool(const Url&, const Url&)>& fileURLsReferToSameItem() const {
        return fileURLsReferToSameItem_;
    }
    RunningApplicationActions& runningApplicationActions() { return *runningApplicationActions_; }

    std::optional<TaskHandle<void>> bringForwardWithAllWindows(const RunningApplicationDescriptor& descriptor,
                                                               std::optional<TaskHandle<void>> restoring);
    std::optional<ItemDropOperation> dropOperation(const PalettePresentationItem& cell,
                                                   const DropPayload& payload) const;
    bool performDrop(const PalettePresentationItem& cell, DropPayload payload);
    bool handleRunningApplicationClick(const PalettePresentationItem& cell, const PaletteInstanceID& instance,
                                       std::uint64_t modifierFlags);
    TaskHandle<void> performShortcutAction(ShortcutContextMenuCommand command, const PalettePresentationItem& cell,
                                           const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);

private:
    ZelmarModel& model_;
    Services services_;
    std::shared_ptr<RunningApplicationActions> runningApplicationActions_;
    std::shared_ptr<ShortcutActions> shortcutActions_;
    ItemInteractionRouter router_;
    std::function<bool(const Url&, const Url&)> fileURLsReferToSameItem_;
};

} // namespace zelmar
