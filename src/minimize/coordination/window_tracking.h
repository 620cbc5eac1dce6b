#pragma once

// WindowTracking: the program's window tracking. During each of the engine's monitoring periods
// (`beginMonitoring` to `endMonitoring`), while the program is trusted with Accessibility, it runs
// the window monitor on its thread "Zelmar Vek Minimized Windows", feeds it the running
// applications and the frontmost one, and keeps the windows it last published on the main thread.
// It also owns the restoring of all windows of one application that "Unminimize All Windows" runs.
//
// - Outside a monitoring period no monitor runs: nothing watches other applications' windows while
//   no palette shows them. Within one, trust follows the Accessibility trust: a loss of access
//   stops the monitor, trust found again starts a new one.
// - A capability failure of the monitor (no window identity, broken identities, lost access) is
//   told like an interception failure, with the monitor's message; the engine's owner then decides
//   whether monitoring goes on.
// - Restoring all windows of an application asks the trust for access first; this program's own
//   minimized windows are shown again directly, without asking, by the restorer it is given.
// - The monitor's input tap is the minimize event tap on its own thread. It intercepts nothing
//   until `configureInterception` says so; its gestures, failures and keyboard-type requests are
//   told on the main thread through the signals below, and only those of the current monitor,
//   each with the epoch of the monitoring period it belongs to.
// - Main thread only. `stop` ends the monitor and waits for its thread, whose every call is bounded
//   by its time-outs.

#include "minimize/coordination/accessibility_trust.h"
#include "minimize/engine/ports/minimization_tracking.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"
#include "minimize/interception/zelmar_vek_minimization_event_tap.h"
#include "minimize/tracking/zelmar_vek_application_window_restoration.h"
#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include "platform/host.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class WindowTracking final : public MinimizationTracking {
public:
    // Shows this program's own minimized windows again, stopping when `cancelled` answers true;
    // answers how many.
    using RestoreOwnWindows = std::function<std::size_t(std::function<bool()> cancelled)>;

    WindowTracking(const platform::Host& host, MainExecutor& main, Clock& clock, Executor& walk,
                   std::shared_ptr<AccessibilityTrust> trust, RestoreOwnWindows restoreOwnWindows);
    ~WindowTracking();
    WindowTracking(const WindowTracking&) = delete;
    WindowTracking& operator=(const WindowTracking&) = delete;

    void start();
    void stop();

    bool isTracking() const { return monitor_ != nullptr; }
    ZelmarVekApplicationWindowRestoration& restoration() { return restoration_; }

    // What the engine asks of tracking; this object outlives the engine.
    void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      Completion completion) override;
    void focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion) override;
    void configureInterception(const ZelmarVekMinimizationInterception& interception) override;
    void setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) override;
    void beginMonitoring(std::uint64_t epoch) override;
    void endMonitoring() override;
    // The windows the monitor last published, in publication order.
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots() const override { return snapshots_; }
    void setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                       std::optional<platform::WindowNumber> keyWindow) override;
    // Each signal names the epoch of the monitoring period whose monitor sent it.
    Signal<std::uint64_t>& snapshotsChanged() { return snapshotsChanged_; }
    Signal<std::uint64_t, const ZelmarVekMinimizationRequest&>& minimizeRequested() { return minimizeRequested_; }
    // The tap's failure (no message) or the monitor's capability failure (its message).
    Signal<std::uint64_t, const std::optional<std::string>&>& interceptionFailed() { return interceptionFailed_; }
    Signal<std::uint64_t, std::uint32_t>& keyboardTypeRequested() { return keyboardTypeRequested_; }

private:
    // The current monitor's tap's listener: hands what the tap says to the main thread.
    class TapListener;

    // What the monitor thread may read of the running applications.
    struct Records {
        std::mutex mutex;
        std::map<platform::Pid, platform::RunningApplicationRef> byProcess;
    };

    void runningApplicationsChanged();
    void startMonitorIfTrusted();
    void stopMonitor();
    // Runs `job` on the main thread unless the monitor numbered `serial` has gone by then.
    void postForMonitor(std::uint64_t serial, std::function<void()> job);
    bool isTrusted() const;
    std::unique_ptr<ZelmarVekMinimizationInputTap> makeTap(std::uint64_t epoch,
                                                           std::function<void()> interceptionFailed);
    void applyInterception();

    const platform::Host& host_;
    MainExecutor& main_;
    Clock& clock_;
    std::shared_ptr<AccessibilityTrust> trust_;
    ZelmarVekApplicationWindowRestoration restoration_;
    std::shared_ptr<Records> records_ = std::make_shared<Records>();
    std::shared_ptr<ZelmarVekMinimizationAccessibility> monitor_;
    // Tells the monitor's callbacks, posted to the main thread, whether they still concern it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Drawn anew by every start and stop of a monitor.
    std::uint64_t monitorSerial_ = 0;
    // The engine's monitoring period, while one is open.
    std::optional<std::uint64_t> period_;
    platform::Pid frontmost_ = 0;
    bool started_ = false;
    std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots_;
    Signal<std::uint64_t> snapshotsChanged_;
    // The current monitor's tap; it lives as long as the monitor.
    ZelmarVekMinimizationEventTap* tap_ = nullptr;
    ZelmarVekMinimizedWindows::Interception interception_;
    std::optional<ZelmarVekMinimizationKeyboardLayout> keyboardLayout_;
    // The program's own windows and its key window, as the engine last saw them.
    std::vector<ZelmarVekMinimizationWindowSnapshot> ownWindows_;
    std::optional<platform::WindowNumber> ownKeyWindow_;
    Signal<std::uint64_t, const ZelmarVekMinimizationRequest&> minimizeRequested_;
    Signal<std::uint64_t, const std::optional<std::string>&> interceptionFailed_;
    Signal<std::uint64_t, std::uint32_t> keyboardTypeRequested_;
    ScopedConnections connections_;
};

} // namespace zelmar
