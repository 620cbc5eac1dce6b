#pragma once

// AppDelegate: the application delegate. It owns the application controller for the whole run and
// decides when it is replaced, started and stopped.
//
// - Construction builds a provisional controller on in-memory settings (never started), so there is
//   always a model to read. Its Dock preference controller already keeps its saved Dock values in
//   the user's defaults: the real controller takes that controller over, and values it saved must
//   survive a crash.
// - When launching has finished (outside a test host): the Dock leftovers of an interrupted run are
//   given back, the updater starts, then the real controller is built on the user's defaults
//   (taking over the provisional one's Dock preference controller, updater and Dock-icon
//   requirements) and started; queued template documents then open, and with
//   "ZELMAR_SHOW_EDITORS" exactly "1" the editors open one second later.
// - Documents: files with the extension "zelmarvekpalettes" (any case) queue until the real
//   controller is installed and then open in import windows; anything else is logged and dropped.
// - Termination: a quit request stops the controller and answers "later" until the Dock is given
//   back, for at most `kQuitPreparationBound` (the controller's waits are bounded one by one, this
//   bounds them together, and a completion that never comes); the final pass stops what still
//   runs and restores the Dock synchronously. Once terminating, no controller is built or started.
// - The shell: construction makes the quit controller, the menu-bar controller, the window
//   activation and the application's main menu (kept tidy by the menu-bar visibility controller),
//   and registers the delegate as the application the Shortcuts actions reach. Each new
//   controller installs the menu-bar item (outside a test host) or hands it that controller's
//   palette presentation; the item goes away when the application terminates. The About and
//   Settings windows are opened through `Scenes` and brought forward by the window activation.
// Main thread only; the host, executor and clock outlive the delegate.

#include "app/core/app_controller.h"
#include "app/core/menu_bar/application_menu.h"
#include "app/core/menu_bar/main_menu.h"
#include "app/core/menu_bar/menu_bar_controller.h"
#include "app/core/menu_bar/menu_bar_visibility_controller.h"
#include "app/core/menu_bar/zelmar_menu.h"
#include "app/core/shell_sources.h"

#include "app/core/shell/quit_controller.h"
#include "app/core/shell/shortcut_actions.h"
#include "app/core/shell/window_activation.h"
#include "app/core/shell/zelmar_application.h"
#include "settings/window/settings_tab.h"

#include "editor/templates/import/palette_template_import_window.h"
#include "platform/apps/application.h"
#include "platform/host.h"

#include "foundation/observation/observed.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::app {

using SettingsTab = settings::SettingsTab;

class AppDelegate final : public platform::ApplicationDelegate {
public:
    // Builds the (hidden) import window of a template document; the window calls `onClose` once
    // when it closes. The delegate keeps it until then and brings it forward; none keeps nothing.
    using ImportWindowOpener = std::function<std::shared_ptr<editor::PaletteTemplateImportWindowController>(
        const Url& document, const std::shared_ptr<PaletteTemplateTransfer>& transfer, std::function<void()> onClose)>;

    // The two scene windows and what the window toolkit adds to the window activation; without
    // them (tests) the scenes open nothing and the activation works through the application object.
    struct Scenes {
        std::function<void()> openAbout;
        std::function<void(AppDelegate&)> openSettings;
        std::function<void(WindowActivation::Environment&)> adjustWindowActivation;
    };

    static constexpr Duration kQuitPreparationBound = std::chrono::seconds(8);

    // `queues` outlive the delegate and every task that may still hop onto them. `compose` composes
    // each controller's components (none: `AppComponents::compose`).
    AppDelegate(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock, std::shared_ptr<AppQueues> queues,
                ImportWindowOpener openImportWindow = {}, platform::qt::QtWindowStack* windows = nullptr,
                Scenes scenes = {}, ComponentComposer compose = {});
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void willFinishLaunching() override {}
    void didFinishLaunching() override;
    void openURLs(const std::vector<Url>& urls) override;
    void didBecomeActive() override;
    platform::TerminateReply shouldTerminate() override;
    void willTerminate() override;

    const std::shared_ptr<AppController>& controller() const { return controller_.get(); }
    Observed<std::shared_ptr<AppController>>& observedController() { return controller_; }
    // What the shell reads of the current controller's components; replaced with the controller.
    const ShellSources& shellSources() const { return *shell_; }
    bool hasStartedController() const { return started_; }
    // The central model's presentation of the palettes; none until the real controller is installed.
    const PalettePresentation* activePalettePresentation() const {
        return installed_ ? &shell_->palettePresentation() : nullptr;
    }
    bool isTerminating() const { return isTerminating_.get(); }
    const std::vector<Url>& pendingPaletteTemplateURLs() const { return pendingPaletteTemplateURLs_; }
    std::size_t openImportWindowCount() const { return paletteTemplateImportWindows_.size(); }
    SettingsTab selectedSettingsTab() const { return selectedSettingsTab_.get(); }
    void setSelectedSettingsTab(SettingsTab tab) { selectedSettingsTab_.set(tab); }
    std::int64_t settingsPresentationRequest() const { return settingsPresentationRequest_.get(); }
    void presentPermissionSettings();
    // Shows the settings window, on `tab` when one is wanted.
    void presentSettings(std::optional<SettingsTab> tab = std::nullopt);
    void presentAbout();
    // Observed: true once the real controller has been built and started.
    bool isReady() const { return isReady_.get(); }

    // The Quit command with the event that chose it (a key press, a click, or none).
    void handleQuitCommand(const std::optional<platform::InputEvent>& event);
    ZelmarVekQuitController& quitController() { return quitController_; }
    MenuBarController& menuBarController() { return *menuBarController_; }
    WindowActivation& windowActivation() { return *windowActivation_; }
    ZelmarMenu& statusMenu() { return *statusMenu_; }
    MainMenu& mainMenu() { return *mainMenu_; }
    const platform::Host& host() const { return host_; }

private:
    class ShortcutLink;

    void buildController();
    // Composes a controller from `inputs` and makes it the current one, with the shell's sources of it.
    void installController(AppController::Inputs inputs);
    // A controller's inputs on this run's host, queues and windows, with `backend` for its settings.
    AppController::Inputs controllerInputs(std::shared_ptr<DefaultsBackend> backend);
    void controllerDidChange();
    WindowActivation::Environment windowActivationEnvironment();
    ZelmarApplication::Environment applicationEnvironment();
    MenuBarController::Environment menuBarEnvironment();
    ApplicationMenu::Actions applicationMenuActions();
    ZelmarMenu::Sources statusMenuSources();
    ZelmarMenu::Actions statusMenuActions();
    // The current controller's presentation mode; normal without one.
    PalettePresentationMode presentationMode() const;
    // The current controller's presentation of the palettes and its updater; none without one.
    PalettePresentation* currentPresentation() const;
    settings::ZelmarVekUpdater* currentUpdater() const;
    void startController();
    void openPendingPaletteTemplateImports();
    static Task<void> showEditorsLater(std::weak_ptr<AppController> weak, Clock* clock);

    const platform::Host& host_;
    MainExecutor& mainExecutor_;
    Clock& clock_;
    std::shared_ptr<AppQueues> queues_;
    ImportWindowOpener openImportWindow_;
    // Where our windows register; none in tests.
    platform::qt::QtWindowStack* windows_;
    // The user's defaults, shared by the real controller's store and every Dock preference controller.
    std::shared_ptr<DefaultsBackend> userDefaults_;
    ComponentComposer compose_;
    // Of the components of `controller_`, which they never outlive: set just before it.
    std::optional<ShellSources> shell_;
    Observed<std::shared_ptr<AppController>> controller_;
    std::map<Uuid, std::shared_ptr<editor::PaletteTemplateImportWindowController>> paletteTemplateImportWindows_;
    std::vector<Url> pendingPaletteTemplateURLs_;
    Observed<SettingsTab> selectedSettingsTab_{SettingsTab::general};
    Observed<std::int64_t> settingsPresentationRequest_{0};
    Observed<bool> isTerminating_{false};
    bool installed_ = false;
    bool started_ = false;
    std::optional<TaskHandle<void>> showEditorsTask_;
    Timer quitPreparationBound_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Scenes scenes_;
    ProductIdentity product_;
    Observed<bool> isReady_{false};
    std::unique_ptr<WindowActivation> windowActivation_;
    // Quits through here: a blocking sheet comes forward first.
    ZelmarApplication application_;
    ZelmarVekQuitController quitController_;
    std::shared_ptr<MenuBarController> menuBarController_;
    std::unique_ptr<ZelmarMenu> statusMenu_;
    std::unique_ptr<MainMenu> mainMenu_;
    std::shared_ptr<MenuBarVisibilityController> menuBarVisibilityController_;
    std::shared_ptr<ShortcutLink> shortcutLink_;
};

} // namespace zelmar::app
