#pragma once

// GlibLoopTurns: the turns of the main thread's event loop, seen from the poll of the GLib main
// context its dispatcher runs on. A turn is one pass of the loop: from the moment its wait for
// something to do returns to the moment it waits again, the while in which the thread handles what
// woke it and nothing else it owns can run. Qt's own signals around the wait do not bound a turn
// (the GLib dispatcher says "awake" only after it has dispatched), so this stands in the poll and
// hands each poll on to the one it replaced.
//
// One stands for the process, set up by the first `find` on the main thread with the application
// object made, and stays; it costs a clock read per wait. Nested loops (modal dialogs, menus) poll
// the same context, so their passes are turns too. Main thread only.

#include "foundation/async/executors/turn_end_source.h"

#include <optional>

namespace zelmar::platform::qt {

class GlibLoopTurns {
public:
    // Told around each wait of the loop: as a turn ends and as the next begins.
    class WaitObserver {
    public:
        virtual void waitBegins() = 0;
        virtual void waitEnded() = 0;

    protected:
        ~WaitObserver() = default;
    };

    // None when the main thread's dispatcher does not run on GLib's default main context (as with
    // QT_NO_GLIB), or no application object stands yet.
    static GlibLoopTurns* find();

    // The turn running now; none before the loop's first wait has returned.
    std::optional<TurnEndSource::Turn> currentTurn() const;
    // One observer at a time; null for none. The observer outlives its place here.
    void setWaitObserver(WaitObserver* observer) { observer_ = observer; }
    bool hasWaitObserver() const { return observer_ != nullptr; }

private:
    struct Hooks;
    GlibLoopTurns() = default;
    void waitBegins();
    void waitEnded();

    std::optional<TurnEndSource::Turn> turn_;
    bool isWaiting_ = false;
    WaitObserver* observer_ = nullptr;
};

} // namespace zelmar::platform::qt
