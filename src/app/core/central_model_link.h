#pragma once

// CentralModelLink: what the application controller hears from and asks of the central model: the
// model's requests and icon-source changes, and the few operations the controller's start, stop and
// callbacks use.
// - With a central model (`ZelmarModel`), palette instances are its attached palette models, the
//   model's requests are emitted as the link's Signals, and application delivery and the first launch
//   go to it. The model must be released before the link.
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
#include "foundation/observation/signal.h"
#include "foundation/url.h"

#include <functional>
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
          mainExecutor_(mainExecutor), central_(central) {
        if (central_) {
            connectModelSignals();
        }
    }
    CentralModelLink(const CentralModelLink&) = delete;
    CentralModelLink& operator=(const CentralModelLink&) = delete;
    // The model is being released; from now on the link answers on its own.
    void detachModel() { central_ = nullptr; }

    // The model's requests, emitted as it makes them.
    Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&>& itemCustomizationRequested() {
        return itemCustomizationRequested_;
    }
    Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&, const SquircleJailbreakCandidate&>&
    squircleJailbreakRequested() {
        return squircleJailbreakRequested_;
    }
    Signal<>& appActivationHandled() { return appActivationHandled_; }
    // The paths and the application bundle identifiers whose icon sources changed.
    Signal<const std::set<std::string>&>& itemIconSourcesChanged() { return itemIconSourcesChanged_; }
    Signal<const std::set<std::string>&>& applicationIconSourcesChanged() { return applicationIconSourcesChanged_; }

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
    // The model's requests and icon-source changes reach the link's Signals.
    void connectModelSignals();

    bool targetsAttachedDisplay(const std::set<Uuid>& targets) const;

    ZelmarStore& store_;
    DisplayDirectory& directory_;
    ZelmarVekDockBadgeMonitor& badges_;
    PalettePresentation& presentation_;
    Executor& mainExecutor_;
    ZelmarModel* central_;
    Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&> itemCustomizationRequested_;
    Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&, const SquircleJailbreakCandidate&>
        squircleJailbreakRequested_;
    Signal<> appActivationHandled_;
    Signal<const std::set<std::string>&> itemIconSourcesChanged_;
    Signal<const std::set<std::string>&> applicationIconSourcesChanged_;
    // What connectModelSignals connected; dropped first when the link goes.
    ScopedConnections modelSignals_;
};

} // namespace zelmar::app
