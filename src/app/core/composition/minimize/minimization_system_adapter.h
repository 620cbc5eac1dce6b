#pragma once

// MinimizationSystemAdapter: the minimized-windows engine's view of the system (MinimizationSystem)
// over the host: the attached displays of the display directory in window-server space, the
// running applications, the workspace's icons, the appearance's Reduce Motion and the program's
// own application. Each host facility may be absent; the engine then hears what the port's header
// says. Main thread only; the display directory outlives it.

#include "minimize/engine/ports/minimization_system.h"

#include "display/display_directory.h"
#include "platform/host.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {

class MinimizationSystemAdapter final : public MinimizationSystem {
public:
    MinimizationSystemAdapter(const platform::Host& host, const DisplayDirectory& displays)
        : displays_(displays), applications_(host.runningApplications), application_(host.application),
          workspace_(host.workspace), appearance_(host.systemAppearance) {}

    std::vector<ZelmarVekMinimizedWindowGeometry::Display> attachedDisplays() const override;
    std::uint32_t mainDisplayID() const override;
    bool reduceMotion() const override;
    bool activateApplication(platform::Pid pid) override;
    void yieldActivation(platform::Pid pid) override;
    ZelmarVekMinimizationApplication ownApplication() const override;
    std::optional<Image> applicationIcon(const std::string& path) const override;
    std::optional<Image> windowSymbol() const override;

private:
    const DisplayDirectory& displays_;
    std::shared_ptr<platform::RunningApplications> applications_;
    std::shared_ptr<platform::Application> application_;
    std::shared_ptr<platform::Workspace> workspace_;
    std::shared_ptr<platform::SystemAppearance> appearance_;
};

} // namespace zelmar::app
