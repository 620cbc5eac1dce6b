/*
 * Ties the platform application to the program's controller: builds the menus and the activation
 * and menu bar environments, and turns launch, URL, activation and quit events into calls on the
 * current controller. The constructor installs a first controller that is never started here;
 * didFinishLaunching replaces it with one on the user defaults and starts that one. The
 * installed_, started_ and isTerminating_ flags gate what may run between those steps. Menu and
 * environment callbacks look up the controller and shell sources when they are called, so they
 * stay valid across the replacement. Callbacks that may come late check the weak alive_ token
 * before they touch the delegate.
 */
#include "app/core/app_delegate.h"

#include "app/core/menu_bar/menu_bar_images.h"
#include "app/core/shell/qt_termination_windows.h"

#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cctype>

namespace zelmar::app {

namespace {

// Kept in lower case because openURLs compares it with a lowercased extension; a capital letter
// here would match no file.
constexpr std::string_view kTemplateExtension = "zelmarvekpalettes";
constexpr Duration kShowEditorsDelay = std::chrono::seconds(1);

// The parameter is unsigned char because std::tolower is undefined for negative values other than
// EOF. Where char is signed, the UTF-8 byte 0xC3 would go in as -61; here it goes in as 195.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

} // namespace

// What the Shortcuts actions reach: the delegate, while it lives.
class AppDelegate::ShortcutLink final : public ZelmarVekShortcutApplication {
public:
    explicit ShortcutLink(AppDelegate& delegate) : delegate_(delegate) {}

    // Turns true only after the second controller's start has returned, so an action that asks
    // first does not work on the launch-time controller.
    bool isReadyForShortcuts() const override { return delegate_.isReady(); }
    void setDockIconShown(bool shown) override { delegate_.controller()->setShowDockIcon(shown); }
    bool showsDockIcon() const override { return delegate_.controller()->store().global().showDockIcon; }
    PalettePresentation& palettePresentation() override { return delegate_.shellSources().palettePresentation(); }
    // Answers how many palettes the model reports as changed, or 0 when there is no central model
    // to ask.
    int setPaletteVisibility(PaletteVisibility visibility, const std::vector<std::string>& names) override {
        ZelmarModel* model = delegate_.shellSources().centralModel();
        return model ? static_cast<int>(model->setVisibilityOfPalettesNamed(visibility, names)) : 0;
    }

private:
    AppDelegate& delegate_;
};

AppDelegate::AppDelegate(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                         std::shared_ptr<AppQueues> queues, ImportWindowOpener openImportWindow,
                         platform::qt::QtWindowStack* windows, Scenes scenes, ComponentComposer compose)
    : host_(host), mainExecutor_(mainExecutor), clock_(clock), queues_(std::move(queues)),
      openImportWindow_(std::move(openImportWindow)), windows_(windows), compose_(std::move(compose)),
      scenes_(std::move(scenes)), product_(ProductIdentity::from(host.systemInfo->mainBundle())),
      application_(applicationEnvironment()),
      quitController_(
          [this](const platform::Alert& alert) {
              // Comes before the alert so that the question appears in front even when another
              // program is active.
              if (host_.application) {
                  host_.application->activate(true);
              }
              // Without an alert service nobody can answer, so the quit controller gets the abort
              // response at once.
              return host_.alerts ? host_.alerts->runModal(alert) : platform::kModalResponseAbort;
          },
          [this] { application_.terminate(); }) {
    // Made before the controller, because controllerInputs asks it for the alert runner. The menu
    // bar controller and the status menu must also exist before controllerDidChange, which
    // dereferences both.
    windowActivation_ = std::make_unique<WindowActivation>(windowActivationEnvironment(), mainExecutor_);
    menuBarController_ = MenuBarController::create(menuBarEnvironment(), mainExecutor_);
    statusMenu_ = std::make_unique<ZelmarMenu>(product_, statusMenuSources(), statusMenuActions());
    mainMenu_ = std::make_unique<MainMenu>(
        product_, [this] { return presentationMode(); }, applicationMenuActions());
    if (host_.application) {
        host_.application->setMainMenu(mainMenu_->menu());
    }
    menuBarVisibilityController_ = MenuBarVisibilityController::create(
        [application = std::weak_ptr<platform::Application>(host_.application)] {
            // The application is held weakly, so this provider does not keep it alive; once it is
            // gone the answer is a null menu.
            const std::shared_ptr<platform::Application> alive = application.lock();
            return alive ? alive->mainMenu() : nullptr;
        },
        mainExecutor_);
    shortcutLink_ = std::make_shared<ShortcutLink>(*this);
    ZelmarVekShortcutRegistration::shared().registerApplication(shortcutLink_);

    // Set before controllerInputs is called: even the first controller gets this backend for its
    // Dock settings, though its other settings use a separate one.
    userDefaults_ = std::make_shared<UserDefaultsBackend>(
        host_.preferences->domain(host_.systemInfo->mainBundle().identifierOrDevelopment()));
    // Gives controller() and shell_ a value from construction on, so menus and Shortcuts need not
    // wait for launch. It uses a backend of its own, which keeps its store apart from the user
    // defaults.
    installController(controllerInputs(std::make_shared<TransientDefaultsBackend>()));
    controllerDidChange();
}

AppDelegate::~AppDelegate() {
    if (showEditorsTask_) {
        showEditorsTask_->cancel();
    }
    menuBarController_->stop();
    // Its commands reach this delegate.
    if (host_.application && host_.application->mainMenu() == mainMenu_->menu()) {
        // Cleared only while the application still shows this delegate's menu; a menu that someone
        // else has set since stays in place.
        host_.application->setMainMenu(nullptr);
    }
}

ZelmarApplication::Environment AppDelegate::applicationEnvironment() {
    ZelmarApplication::Environment environment;
    environment.windows = qtTerminationWindows;
    environment.revealSheet = [this](const TerminationWindow& sheet) {
        // application_ is made in the initializer list and windowActivation_ later in the
        // constructor's body, so the pointer is checked at the time of the call.
        if (windowActivation_) {
            // The walk numbers windows as the search does: the sheet is the window of its number.
            windowActivation_->activateAllWindows(
                windowActivation_->window(sheet.number)
                    .value_or(WindowActivation::Window{sheet.number, {}, {}, true, false, false}));
        }
    };
    environment.terminate = [this] {
        if (host_.application) {
            host_.application->terminate();
        }
    };
    return environment;
}

// Each callback is set only when the host offers the service behind it; the others keep the
// environment's defaults. The services are captured by value, while `this` is captured only where
// the delegate's own state is needed.
WindowActivation::Environment AppDelegate::windowActivationEnvironment() {
    WindowActivation::Environment environment;
    environment.productDisplayName = product_.displayName;
    // Without a window registry the process identifier is 0.
    environment.ownPID = static_cast<std::int32_t>(host_.windowRegistry ? host_.windowRegistry->ownPid() : 0);
    const std::shared_ptr<platform::Application> application = host_.application;
    if (application) {
        environment.windows = [application] {
            std::vector<WindowActivation::Window> windows;
            for (const platform::ApplicationWindow& window : application->windows()) {
                windows.push_back({0, window.identifier, window.title, window.isVisible, false, false});
            }
            return windows;
        };
        // The window asked for is ignored: the platform application offers only to arrange all its
        // windows in front. This fits the list above, which gives every window the number 0.
        environment.makeKeyAndOrderFront = [application](const WindowActivation::Window&) {
            application->arrangeInFront();
        };
        environment.isActive = [application] { return application->isActive(); };
        environment.isHidden = [application] { return application->isHidden(); };
        environment.activateWithAllWindows = [application] {
            application->activate(true);
            application->arrangeInFront();
            return true;
        };
        environment.activateIgnoringOtherApps = [application] { application->activate(true); };
        environment.activationPolicy = [application] { return static_cast<long>(application->activationPolicy()); };
    }
    if (host_.runningApplications) {
        environment.frontmostApplication = [applications = host_.runningApplications] {
            return applications->frontmostApplication();
        };
    }
    // Tries the shell's running-application operations first, then plain activation, and answers
    // false when neither is there. shell_ is read at the time of the call because this environment
    // is built before the first controller is installed.
    environment.activateOwnProcess = [this] {
        const platform::RunningApplicationRef own =
            host_.runningApplications ? host_.runningApplications->currentApplication() : nullptr;
        if (RunningApplicationOperations* operations =
                own && shell_ ? shell_->runningApplicationOperations() : nullptr) {
            return operations->activateByProcessIdentifier(own, false);
        }
        if (host_.application) {
            host_.application->activate(true);
            return true;
        }
        return false;
    };
    if (host_.alerts) {
        environment.runModal = [alerts = host_.alerts](const platform::Alert& alert) {
            return alerts->runModal(alert);
        };
    }
    if (host_.pointerInput) {
        environment.addLocalMouseMonitor = [input = host_.pointerInput](platform::PointerInput::LocalHandler handler) {
            return input->addLocalMonitor(WindowActivation::kAlertMonitorMask, std::move(handler));
        };
        environment.removeMonitor = [input = host_.pointerInput](platform::MonitorToken token) {
            input->removeMonitor(token);
        };
    }
    if (host_.eventLoop) {
        environment.performInDefaultMode = [loop = host_.eventLoop](std::function<void()> job) {
            loop->performInDefaultMode(std::move(job));
        };
    }
    // Runs last, so the scenes can replace any callback set above.
    if (scenes_.adjustWindowActivation) {
        scenes_.adjustWindowActivation(environment);
    }
    return environment;
}

MenuBarController::Environment AppDelegate::menuBarEnvironment() {
    MenuBarController::Environment environment;
    environment.statusBar = host_.statusBar.get();
    environment.image = [](const std::string& name) { return menuBarImage(name); };
    // Policy, buttons, pointer position and modifiers are read together on each call, so they
    // describe the moment of the click and not that of the setup.
    environment.activationContext = [application = host_.application, input = host_.pointerInput] {
        MenuBarController::ActivationContext context;
        if (application) {
            context.policy = application->activationPolicy();
        }
        if (input) {
            context.pressedMouseButtons = input->pressedMouseButtons();
            context.mouseLocation = input->mouseLocation();
            context.modifiers = input->modifierFlags().rawValue;
        }
        return context;
    };
    environment.restoreActivation = [this] { windowActivation_->activateAllWindows(); };
    if (host_.application) {
        environment.observeDidResignActive = [application = host_.application](std::function<void()> handler) {
            return MenuBarController::Environment::Token(
                std::make_shared<Connection>(application->didResignActive().connect(std::move(handler))));
        };
    }
    return environment;
}

PalettePresentationMode AppDelegate::presentationMode() const {
    const PalettePresentation* presentation = currentPresentation();
    return presentation ? presentation->mode() : PalettePresentationMode::normal;
}

// Callers ask again each time and do not keep the pointer, because installController replaces
// shell_ along with the controller.
PalettePresentation* AppDelegate::currentPresentation() const {
    return shell_ ? &shell_->palettePresentation() : nullptr;
}

settings::ZelmarVekUpdater* AppDelegate::currentUpdater() const {
    const std::shared_ptr<AppController>& current = controller();
    return current ? current->updater() : nullptr;
}

// Each action finds its target when it is chosen. The menus are built before any controller
// exists, so a controller captured here would be missing at first and outdated after launch.
ApplicationMenu::Actions AppDelegate::applicationMenuActions() {
    ApplicationMenu::Actions actions;
    actions.about = [this] { presentAbout(); };
    actions.restorePaletteVisibility = [this] {
        if (PalettePresentation* presentation = currentPresentation()) {
            presentation->setMode(PalettePresentationMode::normal);
        }
    };
    actions.settings = [this] { presentSettings(); };
    actions.palettes = [this] {
        // The launch-time controller shows no editors: installed_ is set only once the one on the
        // user defaults is in place.
        if (installed_) {
            controller()->showPalettesEditors();
        }
    };
    actions.quit = [this] {
        handleQuitCommand(host_.pointerInput ? host_.pointerInput->currentEvent() : std::nullopt);
    };
    actions.help = [workspace = host_.workspace] {
        // The opener answers false when the text does not parse as a URL, when there is no
        // workspace, or when the workspace declines it.
        openHelp([workspace](const std::string& text) {
            const Expected<Url, UrlParseError> url = Url::parse(text);
            return url && workspace && workspace->open(*url);
        });
    };
    return actions;
}

ZelmarMenu::Sources AppDelegate::statusMenuSources() {
    ZelmarMenu::Sources sources;
    sources.presentation = [this] { return currentPresentation(); };
    sources.updater = [this] {
        const settings::ZelmarVekUpdater* updater = currentUpdater();
        // Without an updater the menu gets a default command state, so it can be drawn before or
        // without one.
        return updater ? updater->commandState() : settings::UpdaterCommandState{};
    };
    return sources;
}

ZelmarMenu::Actions AppDelegate::statusMenuActions() {
    const ApplicationMenu::Actions shared = applicationMenuActions();
    ZelmarMenu::Actions actions;
    actions.about = shared.about;
    actions.checkForUpdates = [this] {
        if (settings::ZelmarVekUpdater* updater = currentUpdater()) {
            updater->checkForUpdates();
        }
    };
    actions.settings = shared.settings;
    actions.palettes = shared.palettes;
    actions.help = shared.help;
    actions.quit = shared.quit;
    return actions;
}

// Must follow every installController, since the menu bar item is tied to the presentation of the
// controller it was last given.
void AppDelegate::controllerDidChange() {
    PalettePresentation* presentation = currentPresentation();
    if (!presentation) {
        return;
    }
    installOrUpdateMenuBarItem(host_.systemInfo->isTestHost(), *menuBarController_, statusMenu_->menu(), *presentation,
                               std::weak_ptr<void>(alive_));
}

void AppDelegate::handleQuitCommand(const std::optional<platform::InputEvent>& event) {
    // Without an application the quit is handled as for a regular program.
    quitController_.handleQuitCommand(event, host_.application ? host_.application->activationPolicy()
                                                               : ActivationPolicy::regular);
}

void AppDelegate::presentAbout() {
    windowActivation_->present(WindowActivation::SceneWindow::about, scenes_.openAbout);
}

void AppDelegate::presentSettings(std::optional<SettingsTab> tab) {
    // The tab is chosen before the request is announced, so whoever answers the request already
    // reads the right one. With no tab given, the last selection stays.
    if (tab) {
        selectedSettingsTab_.set(*tab);
    }
    // The number rises with each request, so asking twice for the same tab still counts as two
    // requests, for example 3 and then 4.
    settingsPresentationRequest_.setAlwaysNotify(settingsPresentationRequest_.get() + 1);
    // Every request presents the window; the newest one brings it forward.
    windowActivation_->present(WindowActivation::SceneWindow::settings, [this, weak = std::weak_ptr<bool>(alive_)] {
        if (!weak.expired() && scenes_.openSettings) {
            scenes_.openSettings(*this);
        }
    });
}

// In a test host launch ends here: no updater starts, no second controller is built, and
// installed_ stays false.
void AppDelegate::didFinishLaunching() {
    if (host_.systemInfo->isTestHost()) {
        return;
    }
    // Pending Dock changes are recovered through the first controller, before the second is built.
    // This reaches the stored state because both controllers use userDefaults_ for Dock settings.
    controller()->dockSettings().recoverPendingChanges();
    const platform::BundleInfo bundle = host_.systemInfo->mainBundle();
    Loggers::app.notice("Starting %{public}s %{public}s (%{public}s)", bundle.displayName, bundle.shortVersion,
                        bundle.build);
    // Started on the first controller; buildController passes that one as the previous controller,
    // so the running updater is taken over.
    controller()->updater()->start();
    buildController();
}

void AppDelegate::buildController() {
    // A quit that began before launch finished must not bring up a new controller.
    if (isTerminating_.get()) {
        return;
    }
    AppController::Inputs inputs = controllerInputs(userDefaults_);
    inputs.previousController = controller();
    installController(std::move(inputs));
    // Set before startController, whose pending imports would otherwise return early and stay
    // queued.
    installed_ = true;
    controllerDidChange();
    startController();
}

// Composes a controller and the shell's sources of the same components, then publishes both.
// `composed` is filled while create runs, because the composer is called from the controller's
// construction.
void AppDelegate::installController(AppController::Inputs inputs) {
    std::optional<ShellSources> composed;
    // Refers to the local `composed`, so this composer may be called only until installController
    // returns.
    inputs.compose = [this, &composed](AppComponentInputs componentInputs) {
        std::shared_ptr<AppComponents> components = AppComponents::composeBy(compose_, std::move(componentInputs));
        composed.emplace(*components);
        return components;
    };
    std::shared_ptr<AppController> made = AppController::create(std::move(inputs));
    // Replaced before controller_, so code that reacts to the new controller already finds its own
    // sources and not those of the previous one.
    shell_.emplace(*composed);
    controller_.set(std::move(made));
}

AppController::Inputs AppDelegate::controllerInputs(std::shared_ptr<DefaultsBackend> backend) {
    AppController::Inputs inputs;
    inputs.host = &host_;
    inputs.mainExecutor = &mainExecutor_;
    inputs.clock = &clock_;
    inputs.queues = queues_;
    inputs.windows = windows_;
    inputs.backend = std::move(backend);
    // The same for both controllers, whatever `backend` is.
    inputs.dockSettingsBackend = userDefaults_;
    inputs.runModalAlert = windowActivation_->modalAlertRunner();
    inputs.showPermissionDetails = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) {
            presentPermissionSettings();
        }
    };
    return inputs;
}

void AppDelegate::startController() {
    // Starts at most once, and not at all once quitting has begun.
    if (isTerminating_.get() || started_) {
        return;
    }
    started_ = true;
    controller()->start();
    // Follows start, so that Shortcuts are let in only when the components are up.
    isReady_.set(true);
    openPendingPaletteTemplateImports();
    // Only the exact value "1" counts; "true" or an unset variable shows nothing.
    if (host_.systemInfo->environment("ZELMAR_SHOW_EDITORS") == "1") {
        showEditorsTask_ = spawn(mainExecutor_, showEditorsLater(controller(), &clock_));
    }
}

// Uses nothing but its parameters, which the coroutine frame keeps over the wait. The controller
// is held weakly, so waiting does not prolong its life; the clock must outlive the wait.
Task<void> AppDelegate::showEditorsLater(std::weak_ptr<AppController> weak, Clock* clock) {
    try {
        co_await sleepFor(*clock, kShowEditorsDelay);
    } catch (const CancellationError&) {
        // The editors are shown all the same.
    }
    if (const std::shared_ptr<AppController> controller = weak.lock()) {
        controller->showPalettesEditors();
    }
}

void AppDelegate::openURLs(const std::vector<Url>& urls) {
    for (const Url& url : urls) {
        // A file named "Work.ZelmarVekPalettes" is queued, since its extension lowercases to the
        // constant. Any other URL, including a file with another extension, is logged by its
        // scheme alone and dropped.
        if (url.isFileURL() && lowercased(url.pathExtension()) == kTemplateExtension) {
            pendingPaletteTemplateURLs_.push_back(url);
        } else {
            Loggers::app.error("%{public}s received an unsupported URL with scheme %{public}s",
                               std::string_view("Zelmar Vek"), url.scheme());
        }
    }
    openPendingPaletteTemplateImports();
}

void AppDelegate::openPendingPaletteTemplateImports() {
    // URLs that arrive before the second controller is installed stay queued; startController
    // calls this again and opens them then.
    if (pendingPaletteTemplateURLs_.empty() || !installed_) {
        return;
    }
    // The list is emptied before any window opens, so a URL that arrives meanwhile goes into a
    // fresh list and does not disturb this loop.
    const std::vector<Url> queue = std::exchange(pendingPaletteTemplateURLs_, {});
    for (const Url& url : queue) {
        // The close callback is made before the window it belongs to, so it finds the window by
        // this key and not by a pointer.
        const Uuid key = Uuid::random();
        std::shared_ptr<editor::PaletteTemplateImportWindowController> window;
        if (openImportWindow_) {
            window = openImportWindow_(url, shell_->paletteTemplateTransfer(),
                                       [weak = std::weak_ptr<bool>(alive_), this, key] {
                                           if (weak.expired()) {
                                               return;
                                           }
                                           // The window closes from inside its own code: it goes in a later turn.
                                           if (const auto found = paletteTemplateImportWindows_.find(key);
                                               found != paletteTemplateImportWindows_.end()) {
                                               // The posted job takes over the map's reference and
                                               // drops it when the job is destroyed, while the
                                               // entry itself goes at once.
                                               mainExecutor_.post([closed = std::move(found->second)] {});
                                               paletteTemplateImportWindows_.erase(found);
                                           }
                                       });
        }
        // Stored before the window is shown, so a close during showWindow already finds its entry.
        paletteTemplateImportWindows_.emplace(key, window);
        if (host_.application) {
            host_.application->activate(true);
        }
        if (window) {
            window->showWindow();
        }
    }
}

void AppDelegate::didBecomeActive() {
    // Activation during launch is ignored, as the first controller is never started.
    if (installed_) {
        controller()->handleOwnActivation();
    }
}

// Answers at once when the controller needs no wait. Otherwise it answers `later`, and the
// application waits until `reply` is called by the finished preparation or by the time limit.
platform::TerminateReply AppDelegate::shouldTerminate() {
    if (host_.systemInfo->isTestHost()) {
        return platform::TerminateReply::now;
    }
    // Set before the preparation, so buildController and startController do nothing from here on.
    isTerminating_.set(true);
    const auto reply = [weak = std::weak_ptr<bool>(alive_),
                        application = std::weak_ptr<platform::Application>(host_.application)] {
        if (const std::shared_ptr<platform::Application> alive = application.lock(); alive && !weak.expired()) {
            alive->replyToShouldTerminate(true);
        }
    };
    // The limit is armed before the preparation starts, so it covers all of it; both ways of
    // finishing cancel it.
    quitPreparationBound_ = clock_.schedule(clock_.continuousNow() + kQuitPreparationBound, mainExecutor_, [reply] {
        // Dividing one duration by another gives a plain count, and the cast cuts off fractions:
        // 2.5 seconds would be logged as 2.
        Loggers::app.error("Giving the Dock back did not finish within %{public}d seconds. Quitting without waiting "
                           "for it.",
                           static_cast<int>(kQuitPreparationBound / std::chrono::seconds(1)));
        reply();
    });
    const bool now = controller()->prepareForTermination([this, weak = std::weak_ptr<bool>(alive_), reply] {
        if (!weak.expired()) {
            quitPreparationBound_.cancel();
        }
        reply();
    });
    if (now) {
        quitPreparationBound_.cancel();
        return platform::TerminateReply::now;
    }
    return platform::TerminateReply::later;
}

void AppDelegate::willTerminate() {
    // No late reply is wanted once the program is going down.
    quitPreparationBound_.cancel();
    // Set here as well, so the gates also close when termination arrives without shouldTerminate.
    isTerminating_.set(true);
    menuBarController_->stop();
    // Skipped in a test host, where the controller was never started from here. Elsewhere it runs
    // after an `immediate` and a `later` answer alike, and restores the Dock preferences before it
    // returns.
    if (!host_.systemInfo->isTestHost()) {
        controller()->finishTermination();
    }
}

void AppDelegate::presentPermissionSettings() {
    presentSettings(SettingsTab::general);
}

} // namespace zelmar::app
