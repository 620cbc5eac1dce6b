#pragma once

// CentralItemActions: the item actions of the central model, which owns them. It composes the
// actions on running applications and on Shortcuts from the model's environment, holds the router
// every item action goes through, and answers drops onto cells and clicks on running
// applications.
//
// - It reads the central model's palette models, asks it only to mark a Shortcut unavailable, and
//   tells it through `appActivationHandled` when one of its actions activated another application;
//   the model builds what its windows and controllers call (the fallback of restoring windows, the
//   restored primary action, the Shortcut artwork) over these actions.
// - The actions live exactly as long as the model, so their closures call back through them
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
#include <string>

#include "central/actions/running_application_actions.h"
#include "central/actions/shortcut_actions.h"
#include "foundation/observation/signal.h"
#include "items/interaction/item_interaction_router.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

class Executor;
class PaletteModelTable;
class RunningApplicationMonitoring;
class ShortcutState;
struct ZelmarModelEnvironment;

class CentralItemActions {
public:
    // What the actions work with; each lives as long as they do.
    struct Services {
        RunningApplicationMonitoring& runningApplications;
        Executor& mainExecutor;
        ShortcutState& shortcuts;
    };
    // What the actions read of the central model and ask of it; each lives as long as they do.
    struct Model {
        const PaletteModelTable& palettes;
        // Marks the cells of a Shortcut found missing unavailable and synchronizes the palette models.
        std::function<void(const std::string& shortcutID)> markShortcutUnavailable;
        // The model, held weakly, for work that waits and must stop once it is gone.
        std::function<std::weak_ptr<const void>()> lifetime;
    };

    CentralItemActions(Services services, Model model);

    CentralItemActions(const CentralItemActions&) = delete;
    CentralItemActions& operator=(const CentralItemActions&) = delete;

    // Takes the router, the file comparison and the operations on running applications out of the
    // environment, and the Finder's bracket of actions aimed at it as a copy.
    void compose(ZelmarModelEnvironment& environment);

    // Emitted whenever one of the actions activates another application.
    Signal<>& appActivationHandled() { return appActivationHandled_; }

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
    Services services_;
    Model model_;
    std::shared_ptr<RunningApplicationActions> runningApplicationActions_;
    std::shared_ptr<ShortcutActions> shortcutActions_;
    ItemInteractionRouter router_;
    std::function<bool(const Url&, const Url&)> fileURLsReferToSameItem_;
    std::function<std::optional<std::function<void()>>(bool activatesFinder)> beginFinderItemAction_;
    Signal<> appActivationHandled_;
};

} // namespace zelmar
