#pragma once

// MinimizationSystem: what the minimized-windows engine asks of the system around it: the attached
// displays, Reduce Motion, application activation, this program's application, and the icons a
// window without a picture shows. The engine owns it. Main thread only. Without it the engine is
// answered by `AbsentMinimizationSystem` below.

#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/apps/running_applications.h"

#include "foundation/image/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class MinimizationSystem {
public:
    virtual ~MinimizationSystem() = default;

    // The attached displays in window-server space, in the system's order; the main one.
    virtual std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const = 0;
    virtual std::uint32_t mainDisplayID() const = 0;
    virtual bool reduceMotion() const = 0;
    // Brings a restored window's application forward; false when the system refused.
    virtual bool activateApplication(platform::Pid pid) = 0;
    // Lets another running application take activation from this one, so that it may come to the
    // front when its windows are restored.
    virtual void yieldActivation(platform::Pid pid) = 0;
    // This program's application; its process is the engine's own.
    virtual ZelmarVekMinimizationApplication ownApplication() const = 0;
    // The workspace's icon of the bundle at the path; none when there is nothing to show.
    virtual std::optional<Image> applicationIcon(const std::string& path) const = 0;
    // The system's window symbol, for a window of no known bundle.
    virtual std::optional<Image> windowSymbol() const = 0;
};

// No system to ask: no display (so no window is on one and nothing flies), Reduce Motion off, no
// application brought forward and none refused, an own application with no name (the engine names
// it "Zelmar Vek"), and no icon to show.
class AbsentMinimizationSystem final : public MinimizationSystem {
public:
    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const override { return {}; }
    std::uint32_t mainDisplayID() const override { return 0; }
    bool reduceMotion() const override { return false; }
    bool activateApplication(platform::Pid) override { return true; }
    void yieldActivation(platform::Pid) override {}
    ZelmarVekMinimizationApplication ownApplication() const override { return {}; }
    std::optional<Image> applicationIcon(const std::string&) const override { return std::nullopt; }
    std::optional<Image> windowSymbol() const override { return std::nullopt; }
};

} // namespace zelmar
