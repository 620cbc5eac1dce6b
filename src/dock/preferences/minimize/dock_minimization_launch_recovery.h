#pragma once

// DockMinimizationLaunchRecovery: what a run interrupted in the middle of the minimize-effect
// takeover left, judged at the next launch, and the user's own minimize effect.
//
// - `assess` reads the journal when there is no record yet, settles a pending live change, and
//   answers whether the Dock shows the takeover: nothing is outstanding, an interrupted give-back
//   was already finished by another Dock run (the journal is closed without another restart), or
//   the originals must be given back.
// - A missing or idle journal means nothing is outstanding: the Dock's "genie-speed" 0 is then the
//   user's own. Only a journal that exists but does not decode lets a "genie-speed" 0 stand for a
//   lost takeover; a record with the system's own values is journaled for it, to be given back.
// - `completed` becomes true once nothing from an earlier run is left to repair and never false
//   again.
// - `resolveDefaultAnimation`: the user's effect is the saved one while the Dock shows the
//   takeover, else the Dock's own; `scale` for "scale", `genie` for anything else.
// Main thread only.

#include "dock/preferences/minimize/dock_minimization_writer.h"

#include "model/palettes/cells/minimized_window_animation.h"

namespace zelmar {

class DockMinimizationLaunchRecovery {
public:
    enum class Outcome { nothingOutstanding, finishedWithoutRestart, giveBack };

    bool completed() const { return completed_; }
    void markCompleted() { completed_ = true; }

    Expected<Outcome, Error> assess(DockMinimizationWriter& writer);
    Expected<MinimizedWindowAnimation, Error> resolveDefaultAnimation(const DockMinimizationWriter& writer) const;

private:
    static Expected<bool, Error> dockShowsTakeover(const DockMinimizationWriter& writer,
                                                   const std::optional<DockMinimizationRecord>& record,
                                                   bool journalDamaged);
    Expected<bool, Error> completePreviousRestoration(DockMinimizationWriter& writer);

    bool completed_ = false;
};

} // namespace zelmar
