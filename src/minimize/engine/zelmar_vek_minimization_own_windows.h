#pragma once

// ZelmarVekMinimizationOwnWindows: the engine's part that follows this program's own windows,
// which window tracking leaves out, and carries out the engine's native commands.
//
// - `refresh` makes snapshots of the own windows that can take part (titled, miniaturizable,
//   numbered, shown or miniaturized, the selected tab) and hands them to the engine; an identity
//   lasts while the number belongs to the same window object. Own windows that went are forgotten
//   with their operation, flight and record, and the tap learns the windows and the key window.
// - `sendNativeCommand` minimizes or restores a window: an own window through the window itself,
//   confirmed by a later refresh within 0.75 s on the engine's clock ("Native minimized state
//   confirmation timed out for owned window %{public}u" otherwise), any other through window
//   tracking. A newer command, the window's close or going, or the end of monitoring give a
//   waiting command up. Every completion runs once, in a later main-thread turn; until it runs,
//   the window's operation says a native command is on its way (and a restore has turned native).
// - `scheduleRefresh` coalesces the refreshes notices ask for into one, after the current turn.
// - Work it spawns or posts holds this part weakly (a handle that expires with the engine).
// Main thread only; it reads and changes the engine's snapshots and operations and hands its
// windows' snapshots to the engine.

#include "minimize/engine/minimization_environment.h"
#include "minimize/engine/minimization_operations.h"
#include "minimize/engine/minimization_planning.h"
#include "minimize/engine/minimized_windows_state.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/windows/miniaturizable_windows.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationOwnWindows {
public:
    using Completion = std::function<void(bool)>;

    static constexpr std::chrono::milliseconds kConfirmationDeadline{750};

    ZelmarVekMinimizationOwnWindows(const ZelmarVekMinimizationEnvironment& environment, const MinimizationPorts& ports,
                                    MinimizedWindowsState& state, const MinimizationPlanning& planning,
                                    MinimizationOperations& operations)
        : environment_(environment), ports_(ports), state_(state), planning_(planning), operations_(operations) {}
    ~ZelmarVekMinimizationOwnWindows();
    ZelmarVekMinimizationOwnWindows(const ZelmarVekMinimizationOwnWindows&) = delete;
    ZelmarVekMinimizationOwnWindows& operator=(const ZelmarVekMinimizationOwnWindows&) = delete;

    // `self` is this part's handle, which expires with the engine. Called once, before any other use.
    void bind(std::weak_ptr<ZelmarVekMinimizationOwnWindows> self) { self_ = std::move(self); }

    void refresh();
    void sendNativeCommand(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                           Completion completion);
    // The same command as a task, sent when it is awaited: whether the system confirmed the window in
    // the requested state; false once the engine is gone.
    Task<bool> nativeCommand(bool minimized, ZelmarVekMinimizedWindowID window, bool focusOnRestore) const {
        return awaitNativeCommand(self_, minimized, std::move(window), focusOnRestore);
    }
    void cancelPendingOperation(const ZelmarVekMinimizedWindowID& window);
    // A notice about one of the windows: a closing window gives its waiting commands up.
    void handleNotice(platform::WindowNotice notice, platform::WindowNumber number, std::uint64_t instance);
    void scheduleRefresh();
    // Makes an own window key and brings it to the front (answered in a later main-thread turn);
    // another application's through window tracking.
    void focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion);
    bool isOwn(const ZelmarVekMinimizedWindowID& window) const;
    // Monitoring stopped: every waiting command fails and no identity is kept.
    void clear();

    bool hasPendingOperation(const ZelmarVekMinimizedWindowID& window) const { return pending_.contains(window); }
    bool isRefreshScheduled() const { return refreshScheduled_; }

private:
    struct PendingOperation {
        std::uint64_t instance = 0;
        std::optional<Uuid> transactionToken;
        bool minimized = false;
        bool focusOnRestore = false;
        Completion completion;
        std::optional<TaskHandle<void>> deadline;
        // Tells this very command from one that replaced it.
        std::uint64_t serial = 0;
    };

    std::optional<PendingOperation> removePendingOperation(const ZelmarVekMinimizedWindowID& window);
    void confirm(const ZelmarVekMinimizationWindowSnapshot& snapshot);
    void forgetVanished(const ZelmarVekMinimizedWindowID& window);
    ZelmarVekMinimizationApplication application() const;
    // Hands another application's window to window tracking; the answer ends the command's
    // flight for the operation it was for.
    void sendToWorker(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      Completion completion);
    // Makes an own window key and brings it to the front; false for another application's.
    bool focus(const ZelmarVekMinimizedWindowID& window);
    // Runs the completion in a later main-thread turn.
    void relay(Completion completion, bool outcome);
    // The command `serial` still waits for the window to confirm it.
    static bool stillWaits(const std::weak_ptr<ZelmarVekMinimizationOwnWindows>& weak,
                           const ZelmarVekMinimizedWindowID& window, std::uint64_t serial);
    static Task<void> awaitConfirmation(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak,
                                        ZelmarVekMinimizedWindowID window, std::uint64_t serial);
    static Task<void> runScheduledRefresh(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak);
    static Task<bool> awaitNativeCommand(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak, bool minimized,
                                         ZelmarVekMinimizedWindowID window, bool focusOnRestore);

    const ZelmarVekMinimizationEnvironment& environment_;
    const MinimizationPorts& ports_;
    MinimizedWindowsState& state_;
    const MinimizationPlanning& planning_;
    MinimizationOperations& operations_;
    std::weak_ptr<ZelmarVekMinimizationOwnWindows> self_;
    // Identities given to own windows, and the window object each number belonged to then.
    std::map<platform::WindowNumber, ZelmarVekMinimizedWindowID> ownIDs_;
    std::map<platform::WindowNumber, std::uint64_t> ownWindowReferences_;
    std::unordered_map<ZelmarVekMinimizedWindowID, PendingOperation> pending_;
    std::uint64_t serials_ = 0;
    bool refreshScheduled_ = false;
};

} // namespace zelmar
