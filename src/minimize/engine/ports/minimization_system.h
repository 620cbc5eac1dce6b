#pragma once

// MinimizationSystem: what the minimized-windows engine asks of the system around it: the attached
// displays, Reduce Motion, application activation, this program's application, and the icons a
// window without a picture shows. The engine owns it. Main thread only.
//
// Without it the engine answers as it always has when these were absent:
//   attachedDisplays           none: no window is on a display and nothing flies
//   mainDisplayID              0
//   reduceMotion               false
//   activateApplication        not asked: a restored window's application is not brought forward
//   yieldActivation            nothing happens
//   ownApplication             an application with no name (the engine names it "Zelmar Vek")
//   applicationIcon, windowSymbol   none: nothing is shown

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

} // namespace zelmar
