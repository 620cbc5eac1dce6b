#pragma once

// PaletteQuickEdit: the palette window's side of quick edit, the edit mode the user enters by
// hovering a palette with Control, Option and Command held. It watches the pointer while the palette
// is quick-edited and ends the quick edit shortly after the pointer has left it, unless something
// holds it open (an interaction, a context menu, a drag, a popover, the open panel).
//
// - Monitoring runs while the palette is quick-edited and presentable: a local monitor of releases,
//   motion and drags re-checks the pointer's presence; an observation of the application's drag
//   keeps the check running while something is dragged. Every end of monitoring raises a
//   generation, so a drag observation of an earlier quick edit finds nothing to do.
// - At most one exit task: it starts when the pointer is away and nothing holds the quick edit,
//   keeps its deadline while it runs, and is cancelled as soon as the pointer is back or something
//   holds the quick edit open. It sleeps on the injected clock; a cancelled sleep is silent.
// - Everything it hands out holds it weakly and does nothing once it is gone or the window is being
//   destroyed.
// Main thread only.

#include "platform/input/pointer_input.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/uuid.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteQuickEdit : public std::enable_shared_from_this<PaletteQuickEdit> {
public:
    struct Environment {
        Uuid paletteID;
        // The palette model's editing mode is a quick edit (either kind).
        std::function<bool()> isQuickEdit;
        std::function<bool()> isPresentable;
        std::function<bool()> isBeingDestroyed;
        // Something other than the pointer keeps the quick edit open: the Done button hidden for a
        // while, an open context menu, an undismissed customization popover, the open panel.
        std::function<bool()> isHeldOpen;
        // Whether the application's drag is under way; the read is observed.
        std::function<bool()> isDragSessionActive;
        std::function<void()> refreshPointerPresence;
        std::function<void()> updateGlobalPointerSubscription;
        // Leaves the quick edit (editing mode none) and updates the window's interaction mode.
        std::function<void()> endQuickEdit;
    };

    // Releases, motion and drags of the left and right buttons.
    static constexpr platform::EventMask kLocalMonitorMask = 0xF4;
    static constexpr Duration kDefaultExitDelay = std::chrono::milliseconds(500);

    static std::shared_ptr<PaletteQuickEdit> create(Environment environment, Executor& mainExecutor, Clock& clock,
                                                    platform::PointerInput& pointerInput);
    ~PaletteQuickEdit();
    PaletteQuickEdit(const PaletteQuickEdit&) = delete;
    PaletteQuickEdit& operator=(const PaletteQuickEdit&) = delete;

    void updateMonitoring();
    void endMonitoring();
    // `keep`: the pointer is over the palette or over the visible Done button.
    void scheduleExit(bool keep);
    bool canEnd() const;

    bool isInteracting() const { return isInteracting_; }
    void setIsInteracting(bool interacting) { isInteracting_ = interacting; }
    // The grace period read when an exit task starts.
    Duration exitDelay = kDefaultExitDelay;

    bool hasExitTask() const { return exitTask_.has_value(); }
    bool isMonitoring() const { return localMonitor_.has_value(); }
    std::uint64_t dragObservationGeneration() const { return dragObservationGeneration_; }

private:
    PaletteQuickEdit(Environment environment, Executor& mainExecutor, Clock& clock,
                     platform::PointerInput& pointerInput);

    void observeDragSession(std::uint64_t generation);
    void dragSessionDidChange(std::uint64_t generation);
    void cancelExit();
    void exitDelayDidEnd();

    static Task<void> runExit(std::weak_ptr<PaletteQuickEdit> quickEdit, Clock& clock, Duration delay);
    static Task<void> runDragSessionChange(std::weak_ptr<PaletteQuickEdit> quickEdit, std::uint64_t generation);

    Environment environment_;
    Executor& mainExecutor_;
    Clock& clock_;
    platform::PointerInput& pointerInput_;
    std::optional<platform::MonitorToken> localMonitor_;
    std::optional<TaskHandle<void>> exitTask_;
    ObservationHandle dragObservation_;
    std::uint64_t dragObservationGeneration_ = 0;
    bool isInteracting_ = false;
};

} // namespace zelmar
