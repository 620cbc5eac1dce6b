#pragma once

// ZelmarVekSystemPresentationMonitor publishes, as the presentation's full-screen displays, every
// display that shows a full-screen Space (the probe) or that a presenting application covers: the
// frontmost application while the system's presentation options hide or auto-hide the Dock
// outside full screen, and any application whose covering windows were recorded while it
// presented and are still followed through Accessibility (SystemPresentationState).
// - `start` observes the presentation options, the workspace's activation, termination, hiding,
//   unhiding and Space changes, the probe and the attached displays; each schedules a refresh.
//   A second start while running does nothing; a start after `stop` is a new run, and handlers and
//   tasks of an old run do nothing.
// - Refresh requests coalesce: at most one pass runs, and requests made while it waits for the
//   window list make it discard its result and run again. The window list is read only while a
//   process is tracked or the Dock-hiding options are in force.
// - `stop` drops every observation, stops the window observers and the probe, forgets the state
//   and publishes no full-screen display; the presentation's mode is left as it is.
// Main thread only; created through `create` (handlers and tasks hold it weakly).

#include "dock/presentation/presentation/system_presentation_state.h"
#include "dock/presentation/presentation/zelmar_vek_full_screen_space_probe.h"
#include "dock/presentation/presentation/zelmar_vek_presentation_window_observer.h"

#include "display/display_directory.h"
#include "palette_model/palette_presentation.h"
#include "running/windows/running_application_window_source.h"

#include "platform/apps/running_applications.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekSystemPresentationMonitor : public std::enable_shared_from_this<ZelmarVekSystemPresentationMonitor> {
public:
    using ActiveProcessIdentifier = std::function<std::optional<platform::Pid>()>;
    using MakeWindowObserver =
        std::function<std::shared_ptr<PresentationWindowObserving>(platform::Pid, std::function<void()>)>;

    // The presentation, directory, source, workspace messages and executor outlive the monitor.
    static std::shared_ptr<ZelmarVekSystemPresentationMonitor>
    create(PalettePresentation& presentation, const DisplayDirectory& displayDirectory,
           std::shared_ptr<RunningApplicationWindowSourcing> windowSource,
           std::unique_ptr<ZelmarVekFullScreenSpaceProbing> spaceProbe, platform::ApplicationMessages& workspaceCenter,
           ActiveProcessIdentifier activeProcessIdentifier, MakeWindowObserver makeWindowObserver,
           Executor& mainExecutor);
    ~ZelmarVekSystemPresentationMonitor();
    ZelmarVekSystemPresentationMonitor(const ZelmarVekSystemPresentationMonitor&) = delete;
    ZelmarVekSystemPresentationMonitor& operator=(const ZelmarVekSystemPresentationMonitor&) = delete;

    // Reads the system's presentation options (none without a reader); `optionsChanged` (emitted
    // on any thread, none when they are not observed) outlives the run. The application passes its
    // own options and their change signal.
    void start(std::function<std::uint64_t()> readOptions, Signal<>* optionsChanged);
    void scheduleRefresh();
    void stop();

    bool isRunning() const { return generation_.has_value(); }
    std::int64_t revision() const { return revision_; }
    const SystemPresentationState& state() const { return state_; }
    bool hasWindowObserver(platform::Pid pid) const { return windowObservers_.contains(pid); }
    bool isRefreshing() const { return refreshTask_.has_value(); }

    // The attached displays as the presenting test sees them, in window-list space.
    static std::vector<RunningApplicationWindowDisplay>
    makeWindowDisplays(const std::vector<DisplayDirectory::AttachedDisplay>& displays);
    // Each display record's frame for the probe; a record named twice keeps its first frame.
    static std::map<Uuid, Rect> probeFrames(const std::vector<DisplayDirectory::AttachedDisplay>& displays);

private:
    ZelmarVekSystemPresentationMonitor(PalettePresentation& presentation, const DisplayDirectory& displayDirectory,
                                       std::shared_ptr<RunningApplicationWindowSourcing> windowSource,
                                       std::unique_ptr<ZelmarVekFullScreenSpaceProbing> spaceProbe,
                                       platform::ApplicationMessages& workspaceCenter,
                                       ActiveProcessIdentifier activeProcessIdentifier,
                                       MakeWindowObserver makeWindowObserver, Executor& mainExecutor);

    // Runs `action` on the monitor when it still runs generation `generation`.
    std::function<void()> forGeneration(const Uuid& generation,
                                        std::function<void(ZelmarVekSystemPresentationMonitor&)> action);
    void trackAttachedDisplays(const Uuid& generation);
    void ensureWindowObserver(platform::Pid pid);
    std::uint64_t currentOptions() const { return readOptions_ ? readOptions_() : 0; }
    static Task<void> refresh(std::weak_ptr<ZelmarVekSystemPresentationMonitor> weak, Uuid generation);

    PalettePresentation& presentation_;
    const DisplayDirectory& displayDirectory_;
    std::shared_ptr<RunningApplicationWindowSourcing> windowSource_;
    std::unique_ptr<ZelmarVekFullScreenSpaceProbing> spaceProbe_;
    platform::ApplicationMessages& workspaceCenter_;
    ActiveProcessIdentifier activeProcessIdentifier_;
    MakeWindowObserver makeWindowObserver_;
    Executor& mainExecutor_;
    std::function<std::uint64_t()> readOptions_;
    SystemPresentationState state_;
    Connection optionsObservation_;
    std::vector<Connection> workspaceObservations_;
    ObservationHandle displaysTracking_;
    std::map<platform::Pid, std::shared_ptr<PresentationWindowObserving>> windowObservers_;
    std::optional<TaskHandle<void>> refreshTask_;
    std::int64_t revision_ = 0;
    std::optional<Uuid> generation_;
};

} // namespace zelmar
