#pragma once

// SimDesktop: shows the simulated Mac's desktop in visible runs: one SimDesktopWindow per simulated
// display, kept in step with the World (displays, Dock, applications, appearance, the other
// applications' windows and the status items change it; changes of the windows are shown together
// at the next turn of the event loop, and each frame while a window flies into the Dock or out of
// it; the menu bar's clock turns at every minute of the World's wall clock). A click on a status
// item in its menu bar is the World's click on that item; a click on the Dock is the World's click
// on its tile. Window titles are drawn with Qt's text, in the windows' pixels.
// Main thread only; create it after the application object and drop it before the World.

#include "platform/qt/desktop/sim_desktop_window.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/observation/signal.h"

#include <QList>
#include <QTimer>

#include <map>
#include <memory>

class QAction;

namespace zelmar::platform::sim {
class World;
}

namespace zelmar::platform::qt {

class SimDesktop {
public:
    explicit SimDesktop(sim::World& world);
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // Shows a window per display and starts following the World.
    void show();
    // The window of a display, or null.
    SimDesktopWindow* window(DisplayID display) const;
    // Adds an action (with its shortcut) to every desktop window, now and later.
    void addAction(QAction* action);
    // Shows the World as it is now (done by itself as the World changes).
    void refresh();
    // How many times a desktop window has drawn a change; `changeShown` tells after a refresh that
    // drew one (the clock turning, say), for the program to give back the code that drew it.
    std::uint64_t changesShown() const { return changesShown_; }
    Signal<>& changeShown() { return changeShown_; }

private:
    void scheduleRefresh();
    // Refreshes at the start of the World's next wall-clock minute, and again after it.
    void scheduleClockTick();

    sim::World& world_;
    bool refreshScheduled_ = false;
    // Runs while a window flies, for the effect's frames.
    QTimer* frames_ = nullptr;
    std::unique_ptr<QObject> context_;
    std::map<DisplayID, std::unique_ptr<SimDesktopWindow>> windows_;
    QList<QAction*> actions_;
    ScopedConnections connections_;
    Timer clockTick_;
    std::uint64_t changesShown_ = 0;
    Signal<> changeShown_;
};

} // namespace zelmar::platform::qt
