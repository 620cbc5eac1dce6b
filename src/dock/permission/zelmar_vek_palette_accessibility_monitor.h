#pragma once

// ZelmarVekPaletteAccessibilityMonitor: watches the saved palettes and the attached displays for
// features that need Accessibility (running applications by display, notification badges,
// Handoff) and, while the program is not trusted, asks for the permission once per distinct set of
// inputs, naming the features in use. When the request ends, `accessGranted` or `showWarning`
// follows, by the trust at that moment. It never changes a palette.
//
// - Only palettes shown on attached displays count; a palette that shows no running applications
//   never needs the per-display scope. Equal inputs change nothing, also after a refusal.
// - A request in flight keeps its feature text; no features left cancels it (its window closes,
//   nothing is called). Releasing the monitor cancels it; a superseded request calls nothing.
// Main thread only.

#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "model/palettes/dock_accessibility_demand.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekPaletteAccessibilityMonitor : public std::enable_shared_from_this<ZelmarVekPaletteAccessibilityMonitor> {
public:
    // One attached display as the monitor compares it.
    struct DisplayConfiguration {
        platform::DisplayID directDisplayID = 0;
        Rect frame;
        double scale = 1;
        bool operator==(const DisplayConfiguration&) const = default;
    };
    struct AttachedDisplay {
        Uuid recordID;
        DisplayConfiguration configuration;
    };
    struct PaletteRequirements {
        RunningApplicationDisplayScope displayScope = RunningApplicationDisplayScope::all;
        DockAccessibilityDemand dockDemand;
        bool operator==(const PaletteRequirements&) const = default;
    };
    struct Inputs {
        std::map<PaletteInstanceID, PaletteRequirements> palettes;
        std::map<Uuid, DisplayConfiguration> displays;
        bool operator==(const Inputs&) const = default;
    };

    static std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor>
    create(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, Executor& mainExecutor,
           std::function<void()> showWarning, std::function<void()> accessGranted);
    ~ZelmarVekPaletteAccessibilityMonitor();
    ZelmarVekPaletteAccessibilityMonitor(const ZelmarVekPaletteAccessibilityMonitor&) = delete;
    ZelmarVekPaletteAccessibilityMonitor& operator=(const ZelmarVekPaletteAccessibilityMonitor&) = delete;

    // The request in flight after the call, if any.
    std::optional<TaskHandle<void>> update(const std::vector<PaletteConfiguration>& palettes,
                                           const std::vector<AttachedDisplay>& displays);

    static Inputs inputsOf(const std::vector<PaletteConfiguration>& palettes,
                           const std::vector<AttachedDisplay>& displays);
    // The names of the features in use, each once, in a fixed order.
    static std::vector<std::string> featuresOf(const Inputs& inputs);
    // "a", "a and b", "a, b, and c".
    static std::string joinedList(const std::vector<std::string>& items);

private:
    ZelmarVekPaletteAccessibilityMonitor(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                         Executor& mainExecutor, std::function<void()> showWarning,
                                         std::function<void()> accessGranted);
    static Task<void> request(std::weak_ptr<ZelmarVekPaletteAccessibilityMonitor> weak,
                              std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, Uuid id,
                              std::string features);

    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions_;
    Executor& mainExecutor_;
    std::function<void()> showWarning_;
    std::function<void()> accessGranted_;
    std::optional<Inputs> previousInputs_;
    std::optional<TaskHandle<void>> requestTask_;
    std::optional<Uuid> requestID_;
};

} // namespace zelmar
