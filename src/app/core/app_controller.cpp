/*
 * Wires the composed components into one running application, starts and stops them in a fixed
 * order, and passes requests between parts that do not call each other. Work begins in create,
 * which composes the components, optionally taking some from a previous controller, and connects
 * the request signals; start then sets observers and coordinators going. While running, settled
 * displays, permission changes and activations come in as signals and are passed on to the store,
 * the palette windows and the Dock parts. Quitting goes through prepareForTermination and
 * finishTermination, which both rely on stop doing its work once. Many handlers hold a weak
 * pointer to the controller, so a late signal or posted task finds nothing to act on once it is
 * gone.
 */
#include "app/core/app_controller.h"

#include "app/core/composition/minimize/minimized_windows_enable_composition.h"
#include "app/core/composition/system_presentation_composition.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/name_characters.h"

#include <algorithm>
#include <cctype>

namespace zelmar::app {

namespace {

void logStarting(std::string_view step) {
    Loggers::app.debug("Starting %{public}s", step);
}

void logStopping(std::string_view step) {
    Loggers::app.debug("Stopping %{public}s", step);
}

// The four-iterator std::equal gives false for ranges of different length, so neither string is
// read past its end: "com.apple.Shortcuts" matches "com.apple.shortcuts", while "com.apple" does
// not.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because std::tolower is undefined for a negative value, which a plain
        // char above 127 can be.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The companion's behaviour as it stores it in the shared suite; 0 when the suite or the key is
// missing.
std::int64_t paravelBehavior(const ParavelCoordination& paravel) {
    if (!paravel.defaults()) {
        return 0;
    }
    const std::optional<PlistValue> value = paravel.defaults()->copyValue("paravelBehavior");
    // A stored value that has no integer form falls back to 0 just like a missing one, so the
    // caller has a single value for "not known".
    return value ? value->asInt64().value_or(0) : 0;
}

} // namespace

// Composes the components, makes the controller and then wires it, in that order. With a previous
// controller, the parts taken from it are placed in the composition before composeBy runs, so the
// new components are built around them.
std::shared_ptr<AppController> AppController::create(Inputs inputs) {
    AppComponentInputs composition;
    // Assigns just the AppRuntime base part of the inputs; the other fields of the composition
    // stay as default-made until the hand-over below fills some of them.
    static_cast<AppRuntime&>(composition) = inputs;
    if (inputs.previousController) {
        AppComponents& previous = *inputs.previousController->components_;
        composition.dockSettings = previous.dock.dockSettings;
        composition.updater = previous.updater;
        composition.globalPointerMonitor = previous.dock.globalPointerMonitor;
        // The monitor runs on the previous controller's queues; its central model goes first, so
        // that it can neither start nor stop the monitor it hands on.
        if (!composition.queues) {
            composition.queues = previous.queues;
        }
        previous.releaseCentralModel();
        composition.runningApplicationMonitor = previous.running.runningApplicationMonitor;
        composition.customAppIdentifiers = previous.items.customAppIdentifiers;
    }
    // A shared_ptr has to own the object before the calls below: makeConsumerSources uses
    // shared_from_this, which throws without an owner, and connectRequests uses weak_from_this,
    // which would give an empty pointer. Neither can therefore move into the constructor.
    std::shared_ptr<AppController> controller(
        new AppController(inputs, AppComponents::composeBy(inputs.compose, std::move(composition))));
    // The editor windows' content is made over what the controller owns, which exists only now.
    controller->makeConsumerSources();
    if (inputs.previousController) {
        // The updater now holds the Dock icon through this controller only.
        inputs.previousController->updaterDockIconRequirement_.disconnect();
    }
    controller->connectRequests();
    return controller;
}

// The aliasing constructor yields a pointer to the member that counts as ownership of the whole
// controller, so the services cannot disappear while someone holds it. itemCustomization_ has to
// be filled first, since dereferencing an empty optional is undefined; makeConsumerSources does
// that.
std::shared_ptr<const ItemCustomizationServices> AppController::itemCustomizationServices() {
    return {shared_from_this(), &*itemCustomization_};
}

// The palette-window pointer is made from shared_from_this in the same aliasing way: it addresses
// a part of the components but shares the controller's ownership.
ApplicationListSources AppController::applicationListSources() {
    return {host_, mainExecutor_, components_->icons.makeApplicationListIconCache,
            std::shared_ptr<PaletteWindowSubgraph>(shared_from_this(), &components_->paletteWindows)};
}

// Returned weak, so a holder has to lock it before use and does not keep the controller alive. The
// temporary shared_ptr may go at once, because the weak pointer follows the controller's own
// ownership count and expires with it.
std::weak_ptr<const SettingsRowSources> AppController::settingsRowSources() {
    return std::shared_ptr<const SettingsRowSources>(shared_from_this(), &*settingsRows_);
}

// The order of the three emplace calls counts: settingsRowSources dereferences settingsRows_, so
// that optional must be filled before editorViews_ is built. The binding comes last because it
// points into editorViews_.
void AppController::makeConsumerSources() {
    AppComponents& c = *components_;
    itemCustomization_.emplace(ItemCustomizationServices{host_, mainExecutor_, *c.queues, *c.store.store, c.items,
                                                         c.icons, c.central, c.paletteWindows, modalAlertRunner()});
    settingsRows_.emplace(SettingsRowSources{c.store, c.dock, c.minimization, mainExecutor_, modalAlertRunner()});
    editorViews_.emplace(PalettesEditorViewSources{host_, mainExecutor_, clock_, c.queues, c.store, c.items, c.central,
                                                   c.editor, c.paletteWindows, applicationListSources(),
                                                   settingsRowSources()});
    c.editor.client->bindViewSources(
        std::shared_ptr<const PalettesEditorViewSources>(shared_from_this(), &*editorViews_));
}

// The handlers capture a weak pointer because the signals belong to components the controller
// itself owns; a strong one would form a cycle and keep both alive.
void AppController::connectRequests() {
    AppComponents& c = *components_;
    const std::weak_ptr<AppController> weak = weak_from_this();
    // Kept apart from requests_ because create disconnects this one connection on the previous
    // controller, whose updater the new controller shares. Without that, both controllers would
    // answer the updater and set the activation policy.
    updaterDockIconRequirement_ = c.updater->dockIconRequirementChanged().connect([weak](bool required) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->setDockIconRequirement(DockIconRequirement::updateSession, required);
        }
    });
    requests_ += c.paletteWindows.watcher->screensSettled().connect([weak](const DisplaySettleResult& result) {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->screensDidSettle(result);
        }
    });
    // Without a central model nothing asks for a customization.
    if (ZelmarModel* model = c.central.zelmarModel.get()) {
        requests_ += model->itemCustomizationRequested().connect(
            [weak](const PaletteInstanceID& instance, const PaletteItemCustomizationRequest& request) {
                if (const std::shared_ptr<AppController> controller = weak.lock()) {
                    controller->presentItemCustomization(instance, request);
                }
            });
        requests_ += model->squircleJailbreakRequested().connect([weak](const PaletteInstanceID& instance,
                                                                        const PaletteItemCustomizationRequest& request,
                                                                        const SquircleJailbreakCandidate& candidate) {
            const std::shared_ptr<AppController> controller = weak.lock();
            if (!controller) {
                return;
            }
            // The target is looked up before the task is spawned, so the task is given what the
            // store held when the request arrived, even if the item changes while the task runs.
            std::optional<ItemCustomizationTarget> recorded =
                customizationTarget(controller->store(), request.itemID, instance.paletteID, controller->linkReads());
            spawn(controller->mainExecutor(),
                  performSquircleJailbreak(controller->itemCustomizationServices(), candidate, request, instance,
                                           std::move(recorded)));
        });
    }
}

// Passes a settled display configuration on. The directory takes the new snapshots first, so the
// window layout, the Dock reservation, the first launch and the editors are brought up to date
// after it.
void AppController::screensDidSettle(const DisplaySettleResult& result) {
    AppComponents& c = *components_;
    c.store.displayDirectory->applySnapshots(result.snapshots, result.confirmedSnapshotIDs);
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->displayConfigurationDidSettle();
    }
    c.dock.spaceReservation->setNeedsUpdate(false, true);
    // Read before completeFirstLaunch, which may end the pending state; comparing the two readings
    // below shows whether it ended in this very pass.
    const bool firstLaunchWasPending = firstLaunchIsPending();
    completeFirstLaunch();
    // A presentation that is already on is shown again for the settled displays. The last argument
    // is true just when a presentation is set but no editors exist for it.
    if (const std::optional<editor::PalettesEditorPresentation> shown = c.editor.editorWindows->presentation()) {
        c.editor.editorWindows->showEditors(*shown, std::nullopt, std::nullopt, !c.editor.editorWindows->hasEditors());
    }
    // A confirmation pass only stores records of displays that had settled before, unless storing
    // them let the first launch make its palette.
    if (result.outcome != DisplaySettleResult::Outcome::confirmation ||
        (firstLaunchWasPending && !firstLaunchIsPending())) {
        // For example, a confirmation pass that turns the pending first launch from true to false
        // emits, while one that leaves it true, or finds it false already, stays silent. Any other
        // outcome emits regardless of the first launch.
        c.displaysSettled.emit();
    }
}

// The session is made before the window is looked up, so that the path without a window has a
// session to dismiss.
void AppController::presentItemCustomization(const PaletteInstanceID& instance,
                                             const PaletteItemCustomizationRequest& request) {
    std::shared_ptr<ItemCustomizationPopoverSession> session =
        makeItemCustomizationPopoverSession(itemCustomizationServices(), request, instance);
    // The palette's window presents it (and refuses it outside edit mode).
    if (PaletteWindowCoordinator* coordinator = components_->paletteWindows.coordinator.get()) {
        if (PaletteWindowController* window = coordinator->controller(instance)) {
            // The session is moved away here, so the return is essential: falling through would
            // call dismiss on an empty pointer.
            window->presentItemCustomization(request.itemID, request.target, std::move(session), request.anchorRect);
            return;
        }
    }
    Loggers::windows.error("Could not show an item-customization popover for missing palette window %{public}s",
                           instance.description());
    // Nothing may keep waiting for a popover that never appeared.
    session->dismiss();
}

// Takes the inputs by reference because it moves the callbacks and requirements out of them;
// create afterwards reads just previousController, which is left in place. The initializers of
// firstLaunch_ use the member components_, as the parameter of similar name is empty once moved
// from.
AppController::AppController(Inputs& inputs, std::shared_ptr<AppComponents> components)
    : host_(*inputs.host), mainExecutor_(*inputs.mainExecutor), clock_(*inputs.clock),
      components_(std::move(components)), dockIconRequirements_(std::move(inputs.dockIconRequirements)),
      showPermissionDetails_(std::move(inputs.showPermissionDetails)), runModalAlert_(std::move(inputs.runModalAlert)),
      firstLaunch_(host_, components_->store, components_->central), termination_(mainExecutor_, clock_) {
    // Requirements active on the previous controller carry over, so the first activation policy
    // applied by this one already counts them. One present in both sets is kept once.
    if (inputs.previousController) {
        dockIconRequirements_.insert(inputs.previousController->dockIconRequirements_.begin(),
                                     inputs.previousController->dockIconRequirements_.end());
    }
    // An injected function wins. The default leaves the policy alone when there is no application
    // or the policy is already the wanted one, so repeated calls from applyActivationPolicy cost
    // no change. It captures the application, not the controller.
    updateActivationPolicy_ =
        inputs.updateActivationPolicy
            ? std::move(inputs.updateActivationPolicy)
            : [application = host_.application](platform::ActivationPolicy policy) {
                  if (!application || application->activationPolicy() == policy) {
                      return;
                  }
                  if (!application->setActivationPolicy(policy)) {
                      Loggers::app.error("Changing the application activation policy to %{public}s failed",
                                         platform::rawValue(policy));
                  }
              };
    // The default empties both the icon cache and the folder-contents cache. It holds raw pointers
    // to them, which is possible because the controller owns the components as well as this
    // function.
    invalidateIconAppearance_ =
        inputs.invalidateIconAppearance
            ? std::move(inputs.invalidateIconAppearance)
            : [icons = components_->icons.iconCache.get(), folders = components_->icons.folderContentsIconCache.get()] {
                  icons->invalidateAllIcons();
                  folders->invalidate();
              };
    // These actions capture this because weak_from_this gives an empty pointer while the
    // constructor runs. The window coordinator is looked up at each call instead of being
    // captured, since it may be absent.
    appearanceRefresh_ = std::make_shared<AppearanceRefresh>(
        host_, mainExecutor_, *components_->queues->wallpaperPollExecutor, clock_, components_->mainThreadTicks,
        *components_->icons.wallpaperSampler,
        AppearanceRefresh::Actions{[this] { invalidateIconAppearance_(); },
                                   [this] {
                                       if (components_->paletteWindows.coordinator) {
                                           components_->paletteWindows.coordinator->refreshLayout(true);
                                       }
                                   },
                                   [this] { components_->wallpaperPolled.emit(); }});
}

void AppController::scheduleSystemAppearanceRefresh() {
    appearanceRefresh_->scheduleSystemAppearanceRefresh();
}

// Covers a controller that goes away without stop having run. After stop,
// systemPresentationMonitor_ is already empty and is skipped, whereas the theme observer is
// stopped a second time.
AppController::~AppController() {
    if (systemPresentationMonitor_) {
        systemPresentationMonitor_->stop();
    }
    components_->store.iconAppearanceThemeObserver->stop();
    termination_.cancel();
}

// Starts the parts in dependency order. Once stop has run this does nothing, as nothing here
// clears the flag, so a stopped controller cannot be started again. On a test host, the steps that
// apply Dock settings, watch for Accessibility access, track windows or reserve screen space are
// left out.
void AppController::start() {
    if (stoppedForTermination_) {
        return;
    }
    AppComponents& c = *components_;
    const bool testHost = host_.systemInfo->isTestHost();
    logStarting("custom-icon clean-up");
    // Comes first because the icon-document support further down is started with the task this
    // clean-up creates.
    c.items.itemCustomizationController->startInitialAssetCleanup();
    if (!testHost) {
        logStarting("system presentation monitor");
        systemPresentationMonitor_ =
            makeSystemPresentationMonitor(host_, c.store, c.central, *c.queues, mainExecutor_, clock_);
        // Without an application the monitor is started all the same, with an empty query and no
        // change signal.
        if (const std::shared_ptr<platform::Application> application = host_.application) {
            systemPresentationMonitor_->start([application] { return application->currentSystemPresentationOptions(); },
                                              &application->systemPresentationOptionsChanged());
        } else {
            systemPresentationMonitor_->start({}, nullptr);
        }
        // Has to be true before the observation is armed, because the observed body applies no
        // settings while it is false.
        macOSDockSettingsAreActive_ = true;
        if (!c.dock.screenshotProtection->isActive()) {
            logStarting("screenshot protection");
            c.dock.screenshotProtection->start();
        }
        logStarting("Dock settings observation");
        armDockSettingsObservation();
    }
    logStarting("Accessibility permission hook");
    startObservers_ +=
        c.accessibilityPermission->dockIconRequirementChanged->connect([weak = weak_from_this()](bool required) {
            if (const std::shared_ptr<AppController> controller = weak.lock()) {
                controller->setDockIconRequirement(DockIconRequirement::accessibilityPermission, required);
            }
        });
    logStarting("icon-document support");
    // The cached custom icons are dropped before the layout is refreshed; in the other order the
    // refresh could draw the old icons again.
    startObservers_ += c.items.iconComposerCustomIcons->didChange().connect([weak = weak_from_this()] {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->components_->icons.iconCache->invalidateCustomIcons();
            if (controller->components_->paletteWindows.coordinator) {
                controller->components_->paletteWindows.coordinator->refreshLayout(true);
            }
        }
    });
    c.items.iconComposerCustomIcons->start(c.items.itemCustomizationController->initialAssetCleanupTask());
    logStarting("icon-source and volume observers");
    installIconSourceObservers();
    logStarting("Shortcuts observers");
    installShortcutsObservers();
    logStarting("companion coordination");
    c.items.paravelCoordination->start();
    logStarting("activation policy");
    // Puts into effect the requirements gathered so far, including those taken over from a
    // previous controller, which the constructor merely stored.
    applyActivationPolicy();
    // One palette that reserves space is enough to hold them back; with no palettes at all any_of
    // is false and nothing is held. The hold must be set before the window coordinator starts, or
    // it could present the palettes straight away.
    const auto reserves = [](const PaletteConfiguration& palette) { return palette.reserveSpaceInMacOS; };
    if (!testHost && std::any_of(c.store.store->palettes().begin(), c.store.store->palettes().end(), reserves)) {
        logStarting("palette hold-back");
        holdPalettesBack();
    }
    logStarting("palette window coordinator");
    c.paletteWindows.coordinator->start();
    logStarting("display change watcher");
    c.paletteWindows.watcher->start();
    // The screens present now settle at once; nothing else would show the palettes on a host that
    // reports no change at start.
    c.paletteWindows.watcher->beginSettling(Duration::zero());
    logStarting("appearance observers");
    appearanceRefresh_->start();
    logStarting("icon appearance observer");
    c.store.iconAppearanceThemeObserver->start([weak = weak_from_this()] {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->invalidateIconAppearance_();
            if (controller->components_->paletteWindows.coordinator) {
                controller->components_->paletteWindows.coordinator->refreshLayout(true);
            }
        }
    });
    if (!testHost) {
        // After the start, on its own turn: the alert waits for an answer.
        mainExecutor_.post([weak = weak_from_this()] {
            // The stop can come between the post and this turn, so the flag is read again here;
            // otherwise the alert would block an application that is quitting.
            if (const std::shared_ptr<AppController> controller = weak.lock();
                controller && !controller->stoppedForTermination_) {
                controller->showKeptSettingsNotice();
            }
        });
        logStarting("file-move recovery review");
        if (c.items.recoveryStore) {
            c.items.conflictPresenter->startRecoveryReview(*c.items.recoveryStore);
        }
        logStarting("palette accessibility monitor");
        // Created before the observation below is armed, as the observed body does nothing while
        // there is no monitor.
        paletteAccessibilityMonitor_ = ZelmarVekPaletteAccessibilityMonitor::create(
            c.accessibilityPermission->coordinator, mainExecutor_,
            [weak = weak_from_this()] {
                if (const std::shared_ptr<AppController> controller = weak.lock()) {
                    controller->showAccessibilityWarning();
                }
            },
            [weak = weak_from_this()] {
                if (const std::shared_ptr<AppController> controller = weak.lock()) {
                    controller->handleAccessibilityGranted();
                }
            });
        armPaletteAccessibilityObservation();
        logStarting("minimization coordinator");
        // The minimization coordinator is composed here and not in create, so it does not exist
        // before this point or on a test host. That is why handleOwnActivation, stopMinimization
        // and finishTermination check for it.
        c.minimization.composeCoordinator({host_, mainExecutor_, clock_, c.mainThreadTicks}, *c.queues, c.store,
                                          c.running, c.icons, c.central, c.paletteWindows, c.dock);
        c.minimization.coordinator->start();
        logStarting("minimized-windows enable coordinator");
        startMinimizedWindowsEnableCoordinator();
        logStarting("window tracking");
        c.minimization.windowTracking->start();
        logStarting("Dock reservation coordinator");
        // Tells the reservation whether the palettes are still held back, so this has to follow
        // both the hold and the start of the window coordinator.
        c.dock.spaceReservation->start(c.paletteWindows.coordinator->isInitialPresentationDeferred());
    }
}

// Applies the global settings to the Dock from an observed body. The flag is read inside that
// body, so once stop has turned it off, a run that still comes applies nothing.
void AppController::armDockSettingsObservation() {
    dockSettingsObservation_ = observe(
        mainExecutor_,
        [this] {
            if (macOSDockSettingsAreActive_) {
                // A refusal while the application terminates is expected; nothing else is reported here.
                (void)components_->dock.dockSettings->applySettings(components_->store.store->global());
            }
        },
        [] {});
}

// Gives the monitor the palettes together with the attached displays. Both are read inside the
// observed body, and the display list is built anew on each run, so no copy of it can go stale.
void AppController::armPaletteAccessibilityObservation() {
    paletteAccessibilityObservation_ = observe(
        mainExecutor_,
        [this] {
            if (paletteAccessibilityMonitor_) {
                std::vector<ZelmarVekPaletteAccessibilityMonitor::AttachedDisplay> displays;
                for (const DisplayDirectory::AttachedDisplay& display :
                     components_->store.displayDirectory->attachedDisplays()) {
                    displays.push_back(
                        {display.id(),
                         {display.snapshot.directDisplayID, display.snapshot.frame, display.snapshot.scale}});
                }
                (void)paletteAccessibilityMonitor_->update(components_->store.store->palettes(), displays);
            }
        },
        [] {});
}

// Passes icon-source changes from the model to the icon cache, and volume notices from the host to
// the model.
void AppController::installIconSourceObservers() {
    AppComponents& c = *components_;
    // Without a central model no icon source is reported changed.
    if (ZelmarModel* model = c.central.zelmarModel.get()) {
        startObservers_ += model->itemIconSourcesChanged().connect(
            [cache = c.icons.iconCache.get()](const std::set<std::string>& paths) {
                cache->itemIconSourcesChanged(paths);
            });
        startObservers_ += model->applicationIconSourcesChanged().connect(
            [cache = c.icons.iconCache.get()](const std::set<std::string>& identifiers) {
                cache->applicationIconSourcesChanged(identifiers);
            });
    }
    volumeObservers_ +=
        host_.volumes->notices().connect([weak = weak_from_this()](const platform::VolumeNotice& notice) {
            const std::shared_ptr<AppController> controller = weak.lock();
            if (!controller) {
                return;
            }
            // A notice that names no volume changes nothing.
            std::optional<VolumeChange> change = VolumeChange::fromNotification(notice, *controller->host_.volumes);
            if (!change) {
                return;
            }
            // The notice has already been turned into a change, so just that result travels to the
            // main executor, where the model is updated. The weak pointer is locked a second time
            // because the controller may be gone by the time the task runs.
            controller->mainExecutor_.post([weak, change = std::move(*change)] {
                if (const std::shared_ptr<AppController> alive = weak.lock()) {
                    alive->components_->central.model->volumesDidChange(change);
                }
            });
        });
}

// Asks for a Shortcuts refresh on three occasions: when this application becomes active, when the
// Shortcuts application loses activation, which is when edits made there may need picking up, and
// once at the start. The work is posted instead of being done inside the signal, and it reaches
// the model through the weak pointer.
void AppController::installShortcutsObservers() {
    const std::weak_ptr<AppController> weak = weak_from_this();
    if (host_.application) {
        metadataObservers_ += host_.application->didBecomeActive().connect([this, weak] {
            mainExecutor_.post([weak] {
                if (const std::shared_ptr<AppController> controller = weak.lock()) {
                    controller->components_->central.model->deliverApplicationsToPalettes();
                    controller->components_->central.model->refreshShortcutsIfNeeded();
                }
            });
        });
    }
    metadataObservers_ += host_.runningApplications->applicationMessages().didDeactivate.connect(
        [this, weak](const platform::RunningApplicationRef& application) {
            // An application without a bundle identifier cannot be recognized and is ignored; the
            // identifier's letter case does not matter.
            if (!application || !application->bundleIdentifier ||
                !equalsIgnoringASCIICase(*application->bundleIdentifier, "com.apple.shortcuts")) {
                return;
            }
            mainExecutor_.post([weak] {
                if (const std::shared_ptr<AppController> controller = weak.lock()) {
                    controller->components_->central.model->refreshShortcutsIfNeeded();
                }
            });
        });
    mainExecutor_.post([weak] {
        if (const std::shared_ptr<AppController> controller = weak.lock()) {
            controller->components_->central.model->refreshShortcutsIfNeeded();
        }
    });
}

// Defers the first presentation and then has the coordinator wait for a display configuration. To
// be called before the coordinator's start.
void AppController::holdPalettesBack() {
    components_->paletteWindows.coordinator->setInitialPresentationDeferred(true);
    components_->paletteWindows.coordinator->beginWaitingForDisplayConfiguration();
}

// Requirements form a set and are not counted: activating the same one twice and deactivating it
// once leaves it off. Different requirements are independent, so ending an alert does not take
// away the icon an update session still needs.
void AppController::setDockIconRequirement(DockIconRequirement requirement, bool isActive) {
    if (isActive) {
        dockIconRequirements_.insert(requirement);
    } else {
        dockIconRequirements_.erase(requirement);
    }
    applyActivationPolicy();
}

void AppController::applyActivationPolicy() {
    // The setting and the requirements are combined with "or": with showDockIcon off and no
    // requirements the policy is accessory, and with showDockIcon off and updateSession active it
    // is regular. A requirement can therefore show the icon against the setting but cannot hide
    // it.
    const bool showsDockIcon = store().global().showDockIcon || !dockIconRequirements_.empty();
    updateActivationPolicy_(showsDockIcon ? platform::ActivationPolicy::regular
                                          : platform::ActivationPolicy::accessory);
}

// The store is written first because applyActivationPolicy reads the setting back from it.
void AppController::setShowDockIcon(bool show) {
    GlobalSettings global = store().global();
    global.showDockIcon = show;
    store().setGlobal(std::move(global));
    applyActivationPolicy();
}

// Holds a Dock icon requirement for as long as the alert is up. The requirement is set before the
// application is activated, so the policy is already regular when it comes forward.
void AppController::presentAlert(DockIconRequirement reason, const platform::Alert& alert) {
    setDockIconRequirement(reason, true);
    if (host_.application) {
        host_.application->activate(true);
    }
    // Taken before the modal run, during which the controller may be destroyed. Afterwards no
    // member may be touched except through a successful lock.
    const std::weak_ptr<AppController> weak = weak_from_this();
    host_.alerts->runModal(alert);
    if (const std::shared_ptr<AppController> controller = weak.lock()) {
        controller->setDockIconRequirement(reason, false);
    }
}

void AppController::showAccessibilityWarning() {
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = localizedString("Accessibility Access Is Not Enabled");
    alert.informativeText =
        localizedString("Without Accessibility access, some palette features may not work as expected. Your palette "
                        "settings have not been changed. You can enable Accessibility access in System Settings.");
    alert.buttons = {localizedString("OK")};
    presentAlert(DockIconRequirement::accessibilityWarning, alert);
}

// Tells the user that a copy of the stored settings was kept, for a copy marked as new and once
// per controller. An unreadable file and a partly replaced one get different texts, because in the
// first case the settings start afresh.
void AppController::showKeptSettingsNotice() {
    const std::optional<platform::StoredFormCopy>& kept = components_->store.store->keptStoredSettings();
    if (!kept || !kept->isNew || keptSettingsNoticeShown_) {
        return;
    }
    // Set before the alert goes up, so that another call made while the alert is running returns
    // early and does not stack a second one.
    keptSettingsNoticeShown_ = true;
    // Used for the alert text alone; nothing opens the file by this cleaned path, which may differ
    // from the real one.
    const std::string path = nameWithoutControlCharacters(kept->path);
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    if (kept->wasUnreadable) {
        alert.messageText = localizedString("Your Settings Could Not Be Read");
        alert.informativeText = localizedString(
            "Zelmar Vek started with new settings. The settings file it could not read is kept as “%@”.", {path});
    } else {
        alert.messageText = localizedString("Some Settings Could Not Be Read");
        alert.informativeText = localizedString("Zelmar Vek replaced what it could not read with its defaults. A "
                                                "copy of the settings file as it was is kept as “%@”.",
                                                {path});
    }
    alert.buttons = {localizedString("OK")};
    presentAlert(DockIconRequirement::keptSettingsNotice, alert);
}

namespace {

// Without the shell's window activation: the application comes forward and the alert runs at once.
Task<platform::ModalResponse> runAlertAtOnce(std::shared_ptr<platform::Alerts> alerts,
                                             std::shared_ptr<platform::Application> application,
                                             platform::Alert alert) {
    if (application) {
        application->activate(true);
    }
    // Without an alert service the answer is the abort response, so a caller awaiting the task
    // still gets a result.
    co_return alerts ? alerts->runModal(alert) : platform::kModalResponseAbort;
}

} // namespace

// Prefers the injected runner. The fallback captures the alert service and the application, not
// the controller, so it stays usable by a holder that outlives the controller.
std::function<Task<platform::ModalResponse>(platform::Alert)> AppController::modalAlertRunner() const {
    if (runModalAlert_) {
        return runModalAlert_;
    }
    return [alerts = host_.alerts, application = host_.application](platform::Alert alert) {
        // The task's parameters are taken by value: a coroutine can go on after its caller
        // returns, and references to this lambda's captures could then dangle.
        return runAlertAtOnce(alerts, application, std::move(alert));
    };
}

// Starts the coordinator with the identifiers of the palettes that exist now, and gives it the
// callback that turns minimized windows on for one palette.
void AppController::startMinimizedWindowsEnableCoordinator() {
    AppComponents& c = *components_;
    std::set<Uuid> paletteIDs;
    for (const PaletteConfiguration& palette : c.store.store->palettes()) {
        paletteIDs.insert(palette.id);
    }
    c.minimization.minimizedWindowsEnableCoordinator->start(
        std::move(paletteIDs),
        [weak = weak_from_this()](const Uuid& paletteID) {
            const std::shared_ptr<AppController> controller = weak.lock();
            const ZelmarVekMinimizationCoordinator* coordinator =
                controller ? controller->minimizationCoordinator() : nullptr;
            // The setting is turned on just when the minimization coordinator exists and is
            // active, so a palette is not marked as showing minimized windows with nothing running
            // to supply them. The raw coordinator pointer stays valid because the locked
            // controller is held beside it.
            if (!coordinator || !coordinator->isActive()) {
                return;
            }
            // The palette is fetched anew by its identifier, so one deleted since the request is
            // skipped, and changes made to it in the meantime are kept in the update.
            if (std::optional<PaletteConfiguration> palette = controller->store().palette(paletteID)) {
                palette->showsMinimizedWindows = true;
                controller->store().updatePalette(std::move(*palette));
            }
        },
        showPermissionDetails_, host_.application ? &host_.application->didBecomeActive() : nullptr);
    // The body captures references to the store and the coordinator, so stop drops this
    // observation before it stops that coordinator.
    minimizedWindowsEnableObservation_ = observe(
        mainExecutor_,
        [&store = *c.store.store, &coordinator = *c.minimization.minimizedWindowsEnableCoordinator] {
            minimizedWindowsEnableApply(store, coordinator);
        },
        [] {});
}

// Brings the parts that depend on Accessibility up to date. The result of isTrusted is dropped
// because the call is made to have the permission read again before the others follow. The window
// monitor is asked for a refresh if it is polling, and badges are updated if something wants them.
void AppController::handleAccessibilityGranted() {
    (void)components_->accessibilityPermission->coordinator->isTrusted();
    components_->minimization.minimizedWindowsEnableCoordinator->refreshPermissions();
    if (components_->running.windowMonitor->isPolling()) {
        components_->running.windowMonitor->requestRefresh();
    }
    if (components_->central.model->badgeDemand().any()) {
        components_->central.model->updateBadgeObservation();
    }
}

bool AppController::firstLaunchIsPending() const {
    return firstLaunch_.isPending();
}

void AppController::completeFirstLaunch() {
    firstLaunch_.complete();
}

// Does two separate jobs. The first part rereads permissions and external state on each
// activation; the second concerns window order and ends early unless Paravel is running and at
// least two windows count.
void AppController::handleOwnActivation() {
    AppComponents& c = *components_;
    c.dock.screenshotProtection->refreshApplications();
    // Permissions are granted in System Settings; coming back is when they are read again.
    (void)c.accessibilityPermission->coordinator->isTrusted();
    c.minimization.minimizedWindowsEnableCoordinator->refreshPermissions();
    if (c.minimization.coordinator) {
        c.minimization.coordinator->refreshExternalState();
    }
    if (c.central.model->badgeDemand().any()) {
        c.central.model->updateBadgeObservation();
    }
    if (!c.items.paravelCoordination->isParavelRunning()) {
        Loggers::coordination.debug("Ignoring my own activation because Paravel is not running");
        return;
    }
    const std::string aboutTitle = localizedString("About %@", {host_.systemInfo->mainBundle().displayName});
    long count = 0;
    for (const platform::ApplicationWindow& window :
         host_.application ? host_.application->windows() : std::vector<platform::ApplicationWindow>{}) {
        // The title is compared with the localized "About" text filled in with the bundle's
        // display name, so that test follows the user's language, while the tests for "about" and
        // "Settings" are literal and case-sensitive.
        const bool counts = window.identifier.starts_with("about") || window.title == aboutTitle ||
                            window.identifier.find("Settings") != std::string::npos ||
                            window.title.ends_with("Settings");
        // A matching window adds 1 if it is visible and 0 if hidden. One visible About window and
        // one editor make 2 and go on; one editor alone makes 1 and stops below.
        count += window.isVisible && counts ? 1 : 0;
    }
    count += static_cast<long>(c.editor.editorWindows->editorCount());
    Loggers::coordination.debug("Currently showing at least %{public}ld window(s)", count);
    if (count < 2) {
        return;
    }
    // 1 brings the windows forward and 2 leaves them alone. Whatever else comes back is logged as
    // a fault, including the 0 that stands for a missing suite or key.
    const std::int64_t behavior = paravelBehavior(*c.items.paravelCoordination);
    if (behavior == 1) {
        Loggers::coordination.debug(
            "Bringing all windows to the front because Paravel is running and is in classic mode");
        if (host_.application) {
            host_.application->arrangeInFront();
        }
    } else if (behavior == 2) {
        Loggers::coordination.debug("Ignoring my own activation because Paravel is not set to classic mode");
    } else {
        Loggers::coordination.fault("Could not convert Paravel behavior value %{public}ld",
                                    static_cast<long>(behavior));
    }
}

void AppController::showPalettesEditors() {
    components_->editor.editorWindows->showEditors(editor::PalettesEditorPresentation::allDisplays);
}

void AppController::stop() {
    if (stoppedForTermination_) {
        return;
    }
    // Set before any part is stopped, so a call that comes in during the steps below returns at
    // once, and the notice posted by start sees it too.
    stoppedForTermination_ = true;
    AppComponents& c = *components_;
    logStopping("appearance observers");
    appearanceRefresh_->stop();
    c.store.iconAppearanceThemeObserver->stop();
    logStopping("companion coordination");
    c.items.paravelCoordination->stop();
    logStopping("Shortcuts observers");
    metadataObservers_.clear();
    logStopping("Trash monitor");
    c.items.trashStateMonitor->stopMonitoring();
    // Announced before the screenshot protection and the reservation are stopped. The Dock
    // settings observation is still armed at this point, and a refusal it meets from now on is the
    // one it expects.
    c.dock.dockSettings->noteTerminationPreparationStarted();
    logStopping("screenshot protection");
    c.dock.screenshotProtection->stop();
    logStopping("space reservation");
    c.dock.spaceReservation->stop(true);
    if (systemPresentationMonitor_) {
        logStopping("system presentation monitor");
        systemPresentationMonitor_->stop();
        // Emptied so that the destructor does not stop the monitor again.
        systemPresentationMonitor_.reset();
    }
    macOSDockSettingsAreActive_ = false;
    dockSettingsObservation_ = {};
    // Dropped before the coordinator on the next line stops, because the observed body calls into
    // that coordinator.
    minimizedWindowsEnableObservation_ = {};
    c.minimization.minimizedWindowsEnableCoordinator->stop();
    stopMinimization();
    logStopping("window tracking");
    c.minimization.windowTracking->stop();
    logStopping("badge monitor");
    c.central.model->shutDownBadgeMonitor();
    logStopping("icon-document support");
    c.items.iconComposerCustomIcons->stop();
    logStopping("icon-size interactions");
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->endIconSizeInteractions();
    }
    logStopping("palette window making");
    // Window making stops before the windows are closed; otherwise a late change could create a
    // new window for a palette whose window has just gone.
    if (c.paletteWindows.coordinator) {
        c.paletteWindows.coordinator->stopMakingWindows();
    }
    logStopping("palette windows");
    c.closePaletteWindowsForQuit();
    logStopping("item resolution");
    c.items.itemStore->stopResolution();
    logStopping("palette model updates");
    // The model may be absent, for instance when finishTermination has released it before calling
    // stop.
    if (c.central.zelmarModel) {
        c.central.zelmarModel->stopFollowingChanges();
    }
    logStopping("settings store");
    // Written to the defaults now; the preferences writer stores the file beside the rest of the
    // quit, and the process waits for it before it ends. Stored here, a settings file of ten
    // thousand palettes held the main thread a fifth of a second before the Dock was given back.
    c.store.store->writePendingNow();
}

// Returns true when the application may end at once, which is the case on a test host, where
// completion is not called. False means the caller has to wait: completion has been handed to
// termination_, which takes over after stop has shut the parts down.
bool AppController::prepareForTermination(std::function<void()> completion) {
    if (host_.systemInfo->isTestHost()) {
        stop();
        return true;
    }
    stop();
    AppComponents& c = *components_;
    // The reservation and the screenshot protection always exist, so the answer always waits for
    // the Dock's release first.
    c.dock.spaceReservation->stop(true);
    termination_.begin(c.dock, std::move(completion));
    return false;
}

// Does nothing when the coordinator was not composed, as on a test host.
void AppController::stopMinimization() {
    if (components_->minimization.coordinator) {
        logStopping("minimization coordinator");
        components_->minimization.stopCoordinator();
    }
}

void AppController::finishTermination() {
    // The minimization coordinator takes its hooks and cells off the central model when it stops,
    // so it stops while the model is still there; the stop pass below then only logs its step.
    if (components_->minimization.coordinator) {
        components_->minimization.coordinator->stop();
    }
    components_->releaseCentralModel();
    // Returns immediately if prepareForTermination has already stopped everything. If the program
    // ends without that step, the whole stop sequence runs here.
    stop();
    // Matches start, which leaves the Dock settings alone on a test host, so there is no
    // termination of theirs to complete.
    if (!host_.systemInfo->isTestHost()) {
        components_->dock.dockSettings->completeTermination();
    }
    // The program ends now: nothing needs the screens or the running applications any more.
    components_->paletteWindows.watcher->stop();
    components_->running.runningApplicationMonitor->stopMonitoring();
}

} // namespace zelmar::app
