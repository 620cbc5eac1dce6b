#pragma once

// CentralModelLink: what the application controller asks of the central model: the few operations
// its start, stop and requests use, answered whether or not there is a model. What the model
// requests and reports, its consumers hear from the model's own Signals.
// - With a central model (`ZelmarModel`), palette instances are its attached palette models, and
//   application delivery and the first launch go to it. The model must be released before the link.
// - Without one, it answers from the store and the display directory: one palette instance per
//   stored palette on each attached display it targets (every attached display when it targets none
//   that is attached).
// - The requests the controller makes (Shortcuts, paths, volumes, deliveries) reach the model.
// - The presentation is the central model's; screenshot demand is answered from the stored palettes
//   and the attached displays; the badge demand is the badge monitor's.
// Main thread only; the store and the directory outlive it.

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"
#include "dock/presentation/screenshots/screenshot_protection_demand.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"

#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"
#include "foundation/url.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app {

struct PaletteInstance {
    PaletteInstanceID instanceID;
    PaletteConfiguration configuration;
    bool isGameModeActive = false;
    bool isEditing = false;
    bool isSizingLive = false;
};

class CentralModelLink {
public:
    CentralModelLink(ZelmarStore& store, DisplayDirectory& directory, ZelmarVekDockBadgeMonitor& badges,
                     PalettePresentation& presentation, Executor& mainExecutor, ZelmarModel* central = nullptr)
        : store_(store), directory_(directory), badges_(badges), presentation_(presentation),
          mainExecutor_(mainExecutor), central_(central) {}
    CentralModelLink(const CentralModelLink&) = delete;
    CentralModelLink& operator=(const CentralModelLink&) = delete;
    // The model is being released; from now on the link answers on its own.
    void detachModel() { central_ = nullptr; }

    std::vector<PaletteInstance> paletteInstances() const;
    const PalettePresentation& palettePresentation() const { return presentation_; }
    PalettePresentation& palettePresentation() { return presentation_; }
    // Read under observation by the screenshot protection: the stored palettes and the attached
    // displays are both observed.
    bool screenshotDemand() const;
    const DockAccessibilityDemand& badgeDemand() const { return badges_.demand(); }

    // Requests the controller makes.
    void refreshShortcutsIfNeeded();
    // After this application became active: what quit applications show is read again.
    void deliverApplicationsToPalettes();
    void refreshItemsAtPath(const std::string& path);
    void volumesDidChange(VolumeChange change);
    void updateBadgeObservation() { badges_.updateObservation(); }
    void shutDownBadgeMonitor() { badges_.stop(); }
    // The first palette of a new installation; false when none could be begun.
    bool beginFirstLaunchExperience(const std::vector<platform::DisplayID>& preferredDisplayNumbers);

private:
    bool targetsAttachedDisplay(const std::set<Uuid>& targets) const;

    ZelmarStore& store_;
    DisplayDirectory& directory_;
    ZelmarVekDockBadgeMonitor& badges_;
    PalettePresentation& presentation_;
    Executor& mainExecutor_;
    ZelmarModel* central_;
};

} // namespace zelmar::app
