#pragma once

// ShortcutActions: runs or edits the shortcut of a Shortcut cell, one run of a shortcut at a time.
//
// - A run of a shortcut that is still running is dropped without a word; edits and other
//   shortcuts proceed. The running mark goes once the perform has finished, whatever its outcome;
//   every change of the running set is published.
// - Failures are logged ("items"). A user cancel (matched by error domain and code together) shows
//   nothing; a shortcut the service no longer knows is marked unavailable; every other failure is
//   shown on the palette that holds the cell, looked up after the perform.
// Main thread only.

#include "items/item_action.h"
#include "items/shortcuts/shortcut_item_action.h"
#include "palette_model/palette_model_values.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ShortcutActions : public std::enable_shared_from_this<ShortcutActions> {
    struct Private {};

public:
    struct Environment {
        Executor* mainExecutor = nullptr;
        // The services a perform gets for a cell.
        std::function<ItemActionContext(const PalettePresentationItem&)> makeContext;
        // Shows a failure on the palette model of the palette (and display record), when it exists.
        std::function<void(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                           ShortcutActionFailure failure)>
            showFailure;
        // Marks a shortcut the service no longer knows as unavailable, and lets the palettes show it.
        std::function<void(const std::string& shortcutID)> markUnavailable;
        // Told the running shortcuts whenever they change, so that the model's observable state
        // (which the item context menu reads) follows.
        std::function<void(const std::set<std::string>& shortcutIDs)> runningShortcutsChanged;
    };

    static std::shared_ptr<ShortcutActions> create(Environment environment);
    ShortcutActions(Private, Environment environment);

    // Performs `command` on `cell` of the palette; every outcome is handled inside.
    TaskHandle<void> performShortcutAction(ShortcutContextMenuCommand command, PalettePresentationItem cell,
                                           Uuid paletteID, std::optional<Uuid> displayRecordID);
    void endShortcutRun(ShortcutContextMenuCommand command, const std::string& shortcutID);
    const std::set<std::string>& runningShortcutIDs() const { return runningShortcutIDs_; }

private:
    static Task<void> perform(std::weak_ptr<ShortcutActions> weak, ShortcutContextMenuCommand command,
                              PalettePresentationItem cell, Uuid paletteID, std::optional<Uuid> displayRecordID);
    void showFailure(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID, const Uuid& itemID,
                     std::string message) const;
    void setRunning(const std::string& shortcutID, bool running);

    Environment environment_;
    std::set<std::string> runningShortcutIDs_;
};

} // namespace zelmar
