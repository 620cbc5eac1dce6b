#pragma once

// ApplicationDelivery: the one road by which running applications, saved applications, the Handoff
// item, the global exclusions and the per-display process filter reach the palette models. Each
// pass also decides which system monitors run (running applications, window polling, the Dock
// mirror's demand), keeps every ownership state current and reports application icons to redraw.
//
// - A palette model whose inputs are all unchanged is left alone (no recomputation); every
//   ownership state still counts one revision per pass.
// - When recording the claim evidence changed a stored palette, the pass stops and asks for a
//   synchronization instead, which delivers again; no model receives the old inputs.
// - Window-list frames are flipped against the primary display (the one whose frame origin is
//   0,0), not against whichever display happens to be listed first.
// Main thread only. It keeps the display scopes of the previous pass and the icon sources seen.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "central/requests/icon_source_changes.h"
#include "display/display_directory.h"
#include "model/applications/running_application_descriptor.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/running_application_behavior.h"
#include "running/windows/running_application_window.h"

namespace zelmar {

class PaletteModel;
class PaletteApplicationOwnershipState;
class ZelmarStore;
class RunningApplicationMonitoring;
class RunningApplicationWindowMonitoring;
class DockBadgeMonitoring;
class ApplicationCustomizationIdentityService;
class ApplicationLaunchFeedback;

struct ApplicationDeliveryContext {
    const std::vector<std::shared_ptr<PaletteModel>>& paletteModels;
    const std::map<Uuid, std::shared_ptr<PaletteApplicationOwnershipState>>& ownershipByPalette;
    ZelmarStore& store;
    const DisplayDirectory& displayDirectory;
    RunningApplicationMonitoring& runningApplicationMonitor;
    RunningApplicationWindowMonitoring* windowMonitor;
    DockBadgeMonitoring& dockBadgeMonitor;
    ApplicationCustomizationIdentityService* applicationCustomizationIdentities;
    ApplicationLaunchFeedback* applicationLaunchFeedback;
    std::function<bool()> hasSpaceReservingPaletteOnAttachedDisplay;
    // Runs the palette-model synchronization with the pass's two flags.
    std::function<void(bool, bool)> synchronize;
    // The model's notice as it stands when the pass begins.
    std::function<void(const std::set<std::string>&)> onApplicationIconSourcesChanged;
};

class ApplicationDelivery {
public:
    void deliver(const ApplicationDeliveryContext& context, bool animated, bool refreshingApplicationIconSources);

    // Gives `models`, new ones among the context's, the inputs a pass would give them now, so that
    // the next pass finds them unchanged: it first starts or stops the running-application monitor
    // as the pass would, and tells the models' ownership states the running applications.
    static void giveCurrentInputs(const ApplicationDeliveryContext& context,
                                  const std::vector<std::shared_ptr<PaletteModel>>& models);

    const std::optional<std::map<PaletteInstanceID, RunningApplicationDisplayScope>>& displayScopes() const {
        return displayScopes_;
    }

    // One entry per attached display, with frames in window-list space (top left origin).
    static std::vector<RunningApplicationWindowDisplay>
    windowDisplays(const std::vector<DisplayDirectory::AttachedDisplay>& displays);

private:
    // Runs the running-application monitor exactly when some palette needs it.
    static void updateMonitoring(const ApplicationDeliveryContext& context);
    std::optional<std::map<PaletteInstanceID, RunningApplicationDisplayScope>> displayScopes_;
    ApplicationIconSources iconSources_;
};

} // namespace zelmar
