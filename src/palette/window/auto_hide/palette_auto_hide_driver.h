#pragma once

// PaletteAutoHideDriver: the palette window's side of auto-hide. It is the one entry that feeds
// events to the palette's AutoHideStateMachine and carries out the effects it answers: the show and
// hide delay timers, reveal and conceal (through the window), and the verification poll that
// repairs missed pointer exits.
//
// - Events are dropped, without touching the machine, while the window is unavailable (ordered out,
//   presentation hidden, palette suppressed, being destroyed).
// - Every time is taken from the injected clock's continuous timeline; timers and the poll are tasks
//   on the main executor that hold the driver weakly and feed nothing once cancelled.
// - The poll runs only while it is needed: from a reveal or a Shift suppression until the palette is
//   concealed again; an idle palette causes no wake-ups.
// Main thread only.

#include "layout/geometry/placement/auto_hide_state_machine.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteAutoHideDriver : public std::enable_shared_from_this<PaletteAutoHideDriver> {
public:
    struct Environment {
        // Not temporarily ordered out, presentation not hidden, model not suppressed, not being destroyed.
        std::function<bool()> isAvailable;
        // The Dock-conflict behaviour or the effective visibility is auto-hide.
        std::function<bool()> isAutoHideActive;
        std::function<int()> autoHideDelayMilliseconds;
        std::function<bool()> isRevealed;
        // Screen space.
        std::function<Point()> pointerLocation;
        std::function<std::optional<Rect>()> ghostWindowFrame;
        // False while the hosting view does not track magnification.
        std::function<bool(Point)> isInMagnificationRegion;
        std::function<void()> reveal;
        std::function<void(bool animated)> conceal;
        // The machine changed state: the ghost window is re-placed.
        std::function<void()> stateDidChange;
    };

    static constexpr std::chrono::seconds kPollInterval{1};

    static std::shared_ptr<PaletteAutoHideDriver> create(Environment environment, Executor& mainExecutor, Clock& clock);
    ~PaletteAutoHideDriver();
    PaletteAutoHideDriver(const PaletteAutoHideDriver&) = delete;
    PaletteAutoHideDriver& operator=(const PaletteAutoHideDriver&) = delete;

    void handleAutoHideEvent(const AutoHideStateMachine::Event& event);

    // The event sources, stamped with the given instant or else the clock's current one.
    void pointerEntered(Point location, bool shiftDown, std::optional<ContinuousInstant> instant = std::nullopt);
    void pointerExited(Point location, std::optional<ContinuousInstant> instant = std::nullopt);
    void dragEntered();
    void pin();
    void unpin(bool pointerInside);

    void startAutoHidePoll();
    void cancelAutoHidePoll();
    void cancelTimers();
    // Fresh machine values, as enabling auto-hide and the update pass want them.
    void resetMachine();

    const AutoHideStateMachine& machine() const { return machine_; }
    bool isPolling() const { return pollTask_.has_value(); }
    bool hasShowTimer() const { return showTimerTask_.has_value(); }

private:
    PaletteAutoHideDriver(Environment environment, Executor& mainExecutor, Clock& clock);

    void startShowTimer(double seconds);
    void startHideTimer(double seconds);
    void showTimerFired();
    bool pollFindsPointerInside() const;
    bool pollContinues() const;

    static Task<void> runShowTimer(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock, ContinuousInstant wake);
    static Task<void> runHideTimer(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock, ContinuousInstant wake);
    static Task<void> runPoll(std::weak_ptr<PaletteAutoHideDriver> driver, Clock& clock);

    Environment environment_;
    Executor& mainExecutor_;
    Clock& clock_;
    AutoHideStateMachine machine_;
    std::optional<TaskHandle<void>> showTimerTask_;
    std::optional<TaskHandle<void>> hideTimerTask_;
    std::optional<TaskHandle<void>> pollTask_;
};

} // namespace zelmar
