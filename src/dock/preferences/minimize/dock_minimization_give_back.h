#pragma once

// DockMinimizationGiveBack: gives the user's minimize preferences back, when the takeover is no
// longer wanted, on a rollback, at launch after a crash, and at quit, after which the takeover is
// never requested again (`isTerminating`).
//
// - The journal says "restoring" before the first original is written and "awaitingRestoration",
//   with the identity of the running Dock, only after all three are written and proved; the Dock
//   reload that makes them effective is the caller's.
// - The effect goes first and the speed last, so a half-finished give-back never leaves the
//   user's effect with the takeover's speed.
// - Only a key that still shows the takeover's value gets its original back: a value the user set
//   since (also between runs, after a crash) is theirs to keep. An original that was absent is
//   removed, not written as some default.
// - Originals are written back as they were saved, a "genie-speed" 0 included: an original is
//   captured only when no takeover of ours is outstanding, so it is the user's value.
// Main thread only.

#include "dock/preferences/minimize/dock_minimization_writer.h"

namespace zelmar {

class DockMinimizationGiveBack {
public:
    bool isTerminating() const { return terminating_; }
    void setTerminating() { terminating_ = true; }

    // From "restoring" to "awaitingRestoration"; the first failure ends it.
    Expected<void, Error> writeOriginals(DockMinimizationWriter& writer) const;

private:
    bool terminating_ = false;
};

} // namespace zelmar
