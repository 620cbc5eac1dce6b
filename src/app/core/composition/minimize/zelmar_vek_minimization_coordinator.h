#pragma once

// ZelmarVekMinimizationCoordinator: decides, from the palettes that show minimized windows, the
// attached displays, both permissions, the Dock's minimize-effect takeover and the running window
// utilities, whether the minimized-windows engine monitors windows and intercepts gestures (the
// pure decisions are MinimizationPolicy's; it reads the inputs and applies the effects); and it
// joins the engine to the palettes (PaletteMinimizationAdapter, the engine's palettes port).
//
// - Every change of an input runs one whole policy update; a decision that differs from the last
//   is logged once ("Minimization policy changed, previousReason=…"; MinimizationDiagnostics).
// - `stop` clears the palettes' minimized windows, ends the model's and the icon cache's access to
//   them (CentralMinimizedWindowsAdapter, MinimizedWindowImageSourceAdapter) and stops listening to the
//   windows, the Dock settings, the window utility's settings and the setup retries; the engine
//   keeps its palettes port, held weakly, and the coordinator keeps listening to the engine's
//   signals until it goes.
// - While active, the system's sleep, wake and session notices are logged with the current
//   decision ("Minimization environment changed, event=…"); nothing else follows them.
// Main thread only; every collaborator outlives it.

#include "app/core/composition/minimize/central_minimized_windows_adapter.h"
#include "app/core/composition/minimize/minimized_window_image_source_adapter.h"
#include "app/core/composition/minimize/palette_minimization_adapter.h"

#include "minimize/coordination/minimization_diagnostics.h"
#include "minimize/coordination/minimization_policy.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"
#include "minimize/interception/zelmar_vek_window_shade_preferences.h"

#include "central/zelmar_model.h"
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "platform/apps/workspace.h"
#include "running/monitor/running_application_monitor.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "store/zelmar_store.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {

class ZelmarVekMinimizationCoordinator final : public std::enable_shared_from_this<ZelmarVekMinimizationCoordinator> {
public:
    using State = MinimizationDiagnostics::State;

    struct Collaborators {
        MainExecutor& main;
        // Its central model and palette windows are released before the coordinator stops when the
        // program quits.
        MinimizationPaletteSources palettes;
        RunningApplicationMonitoring& runningApplications;
        ItemIconCache* iconCache = nullptr;
        std::shared_ptr<ZelmarVekMinimizedWindows> service;
        std::shared_ptr<ZelmarVekWindowShadePreferences> windowShadePreferences;
        // Its sleep, wake and session notices are logged with the current decision while active.
        platform::Workspace* workspace = nullptr;
    };

    static constexpr const char* kSuspendedMessage = MinimizationPolicy::kSuspendedMessage;

    static std::shared_ptr<ZelmarVekMinimizationCoordinator> create(Collaborators collaborators);

    void start();
    void stop();
    bool isActive() const { return isActive_; }
    void refreshExternalState();
    void updatePolicy();

    const std::optional<State>& state() const { return diagnostics_.state(); }
    const std::optional<std::string>& interceptionFailure() const { return interceptionFailure_; }
    ZelmarVekMinimizedWindows& service() const { return *c_.service; }
    // The palettes as the engine asks them.
    MinimizationPalettes& palettes() const { return *palettes_; }

private:
    explicit ZelmarVekMinimizationCoordinator(Collaborators collaborators)
        : c_(std::move(collaborators)),
          palettes_(std::make_shared<PaletteMinimizationAdapter>(c_.palettes, *c_.service)) {}

    void scheduleUpdate();
    // Reads every observable input of the policy, so that tracking follows them.
    void readInputs() const;
    void installHooks();
    bool hasPermissions() const { return palettes_->hasPermissions(); }

    Collaborators c_;
    // Held here and weakly by the engine.
    std::shared_ptr<PaletteMinimizationAdapter> palettes_;
    // Held here while active and weakly by the central model, whose asks end with it.
    std::shared_ptr<CentralMinimizedWindowsAdapter> centralAccess_;
    // Held here while active and weakly by the icon cache.
    std::shared_ptr<MinimizedWindowImageSourceAdapter> windowImages_;
    ScopedConnections engineEvents_;
    // The Dock's readiness and the palettes' cell geometry, followed while active.
    ScopedConnections subsystemEvents_;
    // The window utility's settings and the user's setup retries, followed while active.
    ScopedConnections activeEvents_;
    bool isActive_ = false;
    MinimizationDiagnostics diagnostics_;
    std::optional<std::string> interceptionFailure_;
    ObservationHandle inputs_;
    Connection environment_;
};

} // namespace zelmar::app
