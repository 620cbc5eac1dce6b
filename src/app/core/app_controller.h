#pragma once

// AppController: the application controller. Its construction composes every long-lived component
// (AppComponents, in the written order) and connects the requests the controller answers itself:
// the watcher's settled screens (the display directory, palettes, the first launch and editors), the
// central model's item-customization and own-icon requests, and the updater's Dock-icon requirement;
// `start` brings them up once, in order; `prepareForTermination` and `finishTermination` take them
// down in two phases and give the Dock back.
//
// - A controller built with a previous one takes over that one's Dock preference controller,
//   updater, global pointer monitor, running-application monitor (with its custom application
//   identifier cache) and Dock-icon requirements, and nothing else; the previous one's central
//   model is released at once.
// - `start` logs each step at debug level in the "app" category as "Starting <step>", `stop` as
//   "Stopping <step>". Steps that act on the system (presentation monitor, screenshot protection,
//   Dock settings observation, holding palettes back, file-move review, accessibility monitor,
//   minimization coordinator, space reservation) are skipped in a test host.
// - `stop` runs once; afterwards `start` does nothing. `prepareForTermination` answers whether the
//   program may quit now; when it answers false it calls `completion` exactly once, later, on the
//   main thread, after the reservation's concealment and the screenshot transition have been
//   awaited and the Dock preferences are restored. `finishTermination` stops what still runs and
//   restores the Dock preferences synchronously.
// - The activation policy is regular while the "showDockIcon" setting is on or any requirement is
//   held, accessory otherwise.
// - The components are composed by `Inputs::compose` (none: `AppComponents::compose`); the
//   controller is their one owner and hands none of them out: its consumers take named records at
//   construction, and the delegate keeps the shell's sources of them.
// - Callbacks and tasks hold the controller weakly: the controller is owned through a shared_ptr.
// Main thread only.

#include "app/core/app_components.h"
#include "app/core/appearance_refresh.h"
#include "app/core/application_lists/application_lists.h"
#include "app/core/customization/item_customization_popovers.h"
#include "app/core/editor/palettes_editor_windows_adapter.h"
#include "app/core/identity/dock_icon_requirement.h"
#include "app/core/lifecycle/first_launch_completion.h"
#include "app/core/lifecycle/termination_preparation.h"

#include "dock/permission/zelmar_vek_palette_accessibility_monitor.h"
#include "dock/presentation/presentation/zelmar_vek_system_presentation_monitor.h"

#include "foundation/async/spawn.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar::app {

class AppController : public std::enable_shared_from_this<AppController> {
public:
    struct Inputs : AppRuntime {
        DockIconRequirements dockIconRequirements;
        std::shared_ptr<AppController> previousController;
        std::function<void(platform::ActivationPolicy)> updateActivationPolicy;
        std::function<void()> invalidateIconAppearance;
        // Brings the settings forward with the permission details; none in tests without windows.
        std::function<void()> showPermissionDetails;
        // Runs a confirmation alert through the window activation (a later turn, in front of
        // everything); none in tests without the application shell: the alert then runs at once.
        std::function<Task<platform::ModalResponse>(platform::Alert)> runModalAlert;
        // How the components are composed; none composes them with `AppComponents::compose`.
        ComponentComposer compose;
    };

    static constexpr Duration kReleaseBound = TerminationPreparation::kReleaseBound;

    static std::shared_ptr<AppController> create(Inputs inputs);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    ZelmarStore& store() { return *components_->store.store; }
    // How the palettes resolve the links of application paths.
    const SymbolicLinkReads& linkReads() const { return components_->central.zelmarModel->linkReads(); }
    ZelmarVekDockSettingsController& dockSettings() { return *components_->dock.dockSettings; }
    settings::ZelmarVekUpdater* updater() { return components_->updater.get(); }
    DisplayDirectory* displayDirectory() { return components_->store.displayDirectory.get(); }
    // What the customization popovers and the own-icon request read, expiring with the controller.
    std::shared_ptr<const ItemCustomizationServices> itemCustomizationServices();
    // What the application lists read.
    ApplicationListSources applicationListSources();
    // What the settings' rows read, expiring with the controller.
    std::weak_ptr<const SettingsRowSources> settingsRowSources();
    const platform::Host& host() const { return host_; }
    MainExecutor& mainExecutor() const { return mainExecutor_; }
    Clock& clock() const { return clock_; }

    void start();
    void stop();
    bool prepareForTermination(std::function<void()> completion);
    void finishTermination();
    bool isStoppedForTermination() const { return stoppedForTermination_; }

    const DockIconRequirements& dockIconRequirements() const { return dockIconRequirements_; }
    void setDockIconRequirement(DockIconRequirement requirement, bool isActive);
    void applyActivationPolicy();
    void setShowDockIcon(bool show);
    const std::function<void(platform::ActivationPolicy)>& updateActivationPolicy() const {
        return updateActivationPolicy_;
    }
    const std::function<void()>& invalidateIconAppearance() const { return invalidateIconAppearance_; }

    void handleOwnActivation();
    void showAccessibilityWarning();
    // How the controller's and the settings' confirmation alerts run (`Inputs::runModalAlert`).
    std::function<Task<platform::ModalResponse>(platform::Alert)> modalAlertRunner() const;
    // Tells the user, once, that the settings could not be read (or not all of them) and where the
    // store kept them as they were; nothing when the store kept nothing new.
    void showKeptSettingsNotice();
    void handleAccessibilityGranted();
    void startMinimizedWindowsEnableCoordinator();
    void scheduleSystemAppearanceRefresh();
    // Whether the first launch still has to make or show its palette.
    bool firstLaunchIsPending() const;
    void completeFirstLaunch();
    void showPalettesEditors();

    // Shows the alert with the Dock icon held shown for `reason` while it is up (a program without
    // its Dock icon shows no alert the user can answer).
    void presentAlert(DockIconRequirement reason, const platform::Alert& alert);

    bool macOSDockSettingsAreActive() const { return macOSDockSettingsAreActive_; }
    bool hasSystemPresentationMonitor() const { return systemPresentationMonitor_ != nullptr; }
    const ZelmarVekSystemPresentationMonitor* systemPresentationMonitor() const {
        return systemPresentationMonitor_.get();
    }
    bool hasMinimizationCoordinator() const { return components_->minimization.coordinator != nullptr; }
    ZelmarVekMinimizationCoordinator* minimizationCoordinator() { return components_->minimization.coordinator.get(); }
    ZelmarVekPaletteAccessibilityMonitor* paletteAccessibilityMonitor() { return paletteAccessibilityMonitor_.get(); }

private:
    AppController(Inputs& inputs, std::shared_ptr<AppComponents> components);
    void armDockSettingsObservation();
    void armPaletteAccessibilityObservation();
    void installIconSourceObservers();
    void installShortcutsObservers();
    void holdPalettesBack();
    void stopMinimization();
    void makeConsumerSources();
    void connectRequests();
    void screensDidSettle(const DisplaySettleResult& result);
    void presentItemCustomization(const PaletteInstanceID& instance, const PaletteItemCustomizationRequest& request);

    const platform::Host& host_;
    MainExecutor& mainExecutor_;
    Clock& clock_;
    // Owned here alone: a composer keeps no more than a weak hold on them.
    std::shared_ptr<AppComponents> components_;
    DockIconRequirements dockIconRequirements_;
    std::function<void(platform::ActivationPolicy)> updateActivationPolicy_;
    std::function<void()> invalidateIconAppearance_;
    std::function<void()> showPermissionDetails_;
    std::function<Task<platform::ModalResponse>(platform::Alert)> runModalAlert_;
    ObservationHandle minimizedWindowsEnableObservation_;
    bool stoppedForTermination_ = false;
    bool keptSettingsNoticeShown_ = false;
    bool macOSDockSettingsAreActive_ = false;
    std::shared_ptr<ZelmarVekSystemPresentationMonitor> systemPresentationMonitor_;
    std::shared_ptr<ZelmarVekPaletteAccessibilityMonitor> paletteAccessibilityMonitor_;
    ObservationHandle dockSettingsObservation_;
    ObservationHandle paletteAccessibilityObservation_;
    std::shared_ptr<AppearanceRefresh> appearanceRefresh_;
    FirstLaunchCompletion firstLaunch_;
    TerminationPreparation termination_;
    // What the start connects to the components: the permission window's Dock-icon requirement, the
    // custom icons' and the icon sources' changes. Kept while the controller lives, as its components are.
    ScopedConnections startObservers_;
    ScopedConnections volumeObservers_;
    ScopedConnections metadataObservers_;
    // What connectRequests connected; dropped first when the controller goes. A controller that takes
    // the updater over drops its predecessor's requirement connection.
    Connection updaterDockIconRequirement_;
    // Made once the controller is owned, with its alert runner.
    std::optional<ItemCustomizationServices> itemCustomization_;
    std::optional<SettingsRowSources> settingsRows_;
    std::optional<PalettesEditorViewSources> editorViews_;
    ScopedConnections requests_;
};

} // namespace zelmar::app
