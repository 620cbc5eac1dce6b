/*
 * Keeps one window per simulated display in step with the world. Once show has run, a change
 * signal or the minute tick leads to refresh, which takes a new scene, reuses or creates windows
 * by display id and drops the rest. Clicks on status items travel the other way, from a window to
 * the world's user interface.
 */
#include "platform/qt/sim_desktop.h"

#include "platform/qt/qt_screens.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

namespace zelmar::platform::qt {

SimDesktop::SimDesktop(sim::World& world) : world_(world) {}

SimDesktop::~SimDesktop() = default;

void SimDesktop::show() {
    for (Signal<>* signal : {&world_.displays().changed(), &world_.dock().changed(), &world_.apps().changed(),
                             &world_.appearance().appearanceChanged(), &world_.appearance().systemColorsChanged(),
                             &world_.appearance().displayOptionsChanged(), &world_.ui().statusItemsChanged()}) {
        connections_ += signal->connect([this] { refresh(); });
    }
    refresh();
    scheduleClockTick();
}

void SimDesktop::scheduleClockTick() {
    // The clock shows minutes: nothing else need change for it to move on.
    const auto sinceMinute = world_.wallNow().time_since_epoch() % std::chrono::minutes(1);
    // At 10:15:42 the remainder is 42 s, so the tick comes 18 s later. Each tick works this out
    // again from the wall time, so delays do not add up.
    const Duration untilNext = std::chrono::duration_cast<Duration>(std::chrono::minutes(1) - sinceMinute);
    clockTick_ = world_.clock().schedule(world_.clock().now() + untilNext, world_.mainExecutor(), [this] {
        refresh();
        scheduleClockTick();
    });
}

// The window stays owned by the map: the pointer is good only until a refresh finds its display
// gone.
SimDesktopWindow* SimDesktop::window(DisplayID display) const {
    const auto found = windows_.find(display);
    return found == windows_.end() ? nullptr : found->second.get();
}

void SimDesktop::addAction(QAction* action) {
    // Kept as well as handed out, so that windows created by a later refresh get the action too.
    actions_.append(action);
    for (const auto& [display, window] : windows_) {
        window->addAction(action);
    }
}

void SimDesktop::refresh() {
    const sim::DesktopScene scene = sim::desktopScene(world_);
    // Windows still needed move into this map; those left in the old one are destroyed when it is
    // replaced below.
    std::map<DisplayID, std::unique_ptr<SimDesktopWindow>> kept;
    for (const sim::DesktopDisplay& display : scene.displays) {
        auto found = windows_.find(display.id);
        std::unique_ptr<SimDesktopWindow> window;
        if (found != windows_.end()) {
            window = std::move(found->second);
        } else {
            window = std::make_unique<SimDesktopWindow>();
            window->addActions(actions_);
            window->setStatusItemClickHandler(
                [this](std::size_t index, const StatusItemClick& click) { world_.ui().clickStatusItem(index, click); });
        }
        // The first display serves as the primary one, whose frame fixes the origin for all.
        // Inside the loop the list cannot be empty.
        window->setGeometry(qtRectFromAppKit(display.frame, scene.displays.front().frame));
        window->show(scene, display.id);
        // Qualified because the window's own two-argument show hides the inherited one.
        window->QWidget::show();
        kept.emplace(display.id, std::move(window));
    }
    windows_ = std::move(kept);
}

} // namespace zelmar::platform::qt
