/*
 * Ties a store, a display directory, system monitors and item services together in one central
 * model, and keeps its table of palette models in step with them. A configuration change goes
 * through synchronizePaletteModels, which reconciles the table with the store, publishes it and
 * then pushes icon settings, Dock geometry, game mode and running applications to the models.
 * Resolved items come in by another path, applyResolvedItems, and are followed by fresh
 * decorations. User requests are mostly handed to helpers that get the model as their context. An
 * instance has to come from create, since observation and the handlers need a weak reference that
 * exists only once a shared_ptr owns the model.
 */
#include "central/zelmar_model.h"

#include <algorithm>

#include "central/first_launch/first_launch_palette.h"
#include "central/palette_visibility.h"
#include "central/parts/disabled_dock_badge_access.h"
#include "central/placement_synchronization.h"
#include "central/requests/customization_requests.h"
#include "central/requests/edit_modes.h"
#include "central/requests/folder_item_settings.h"
#include "central/requests/item_authorization.h"
#include "central/requests/palette_additions.h"
#include "central/requests/pinned_item_edits.h"
#include "display/display_directory.h"
#include "display/dock_position_monitor.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observe.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "items/interaction/item_drop_actions.h"
#include "model/items/errors/cancellation_error.h"
#include "palette_model/icon_sizing_diagnostics.h"
#include "running/monitor/running_application_monitor.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

// Lets the constructor store a pointer that can be dereferenced without a null check. The result
// may point at `inert` itself, so `inert` has to live as long as the pointer is used.
template <typename T, typename Inert> T* orInert(T* given, Inert& inert) {
    return given != nullptr ? given : &inert;
}

} // namespace

std::unique_ptr<ZelmarVekDockBadgeAccessing> ZelmarModel::makeDisabledDockBadgeAccess() {
    return std::make_unique<DisabledDockBadgeAccess>();
}

// Sets the model up in two steps, because weak_from_this is still empty inside a constructor.
// First make_shared gives the object its owner; then the refresh, the store callbacks, the first
// table and the observers are added, in that order.
std::shared_ptr<ZelmarModel> ZelmarModel::create(ZelmarModelEnvironment environment) {
    auto model = std::make_shared<ZelmarModel>(Private{}, std::move(environment));
    const std::weak_ptr<ZelmarModel> weak = model;
    ItemRefresh::Context context;
    // Weak, because the model owns the refresh that receives this context: a strong capture would
    // close a cycle, and the destructor that stops everything might never run. Once the model is
    // gone the refresh sees an empty table.
    context.paletteModels = [weak] { return weak.lock() ? weak.lock()->paletteModels() : PaletteModels{}; };
    // The refresh always gets a callable handler. With the model gone it is one that drops its
    // items, so a pass that ends late needs no check of its own. Results that come this way are
    // applied with animation.
    context.resultHandler = [weak](const Uuid& paletteID, bool isFinal) -> ItemRefresh::Handler {
        const auto self = weak.lock();
        return self ? self->resolutionHandler(paletteID, true, isFinal) : ItemRefresh::Handler([](auto) {});
    };
    context.onItemIconSourcesChanged = [weak](const std::set<std::string>& paths) {
        if (const auto self = weak.lock()) {
            self->itemIconSourcesChanged_.emit(paths);
        }
    };
    context.invalidateApplicationIdentities = [weak] {
        if (const auto self = weak.lock()) {
            self->invalidateApplicationIdentities();
        }
    };
    // Nothing before this point may ask for an item refresh: refreshPaletteItems passes refresh_
    // on without testing it, and the constructor leaves it unset.
    model->refresh_ = std::make_shared<ItemRefresh>(model->mainExecutor_, model->itemStore_, std::move(context));
    model->observations_.installStoreCallbacks(*model);
    // Fills the table, without animation, before observing starts, so that the first reported
    // change meets the models of the stored palettes and not an empty table.
    model->synchronizePaletteModels(false, false);
    model->startObserving();
    return model;
}

// Takes `environment` apart, moving some pieces out and reading others in place, so the order in
// the body matters. Nothing here may use weak_from_this, directly or through a closure that runs
// at once; work that needs it belongs in create.
ZelmarModel::ZelmarModel(Private, ZelmarModelEnvironment environment)
    : store_(environment.store), displayDirectory_(environment.displayDirectory),
      runningApplicationMonitor_(environment.runningApplicationMonitor), mainExecutor_(environment.mainExecutor),
      clock_(environment.clock),
      factory_(store_, std::move(environment.palettePresentation), std::move(environment.displayName),
               std::move(environment.nameLineBreaker), std::move(environment.linkReads)),
      windowMonitor_(environment.windowMonitor),
      dockBadgeMonitor_(orInert(environment.dockBadgeMonitor, inactiveDockBadges_)),
      applicationCustomizationIdentities_(environment.applicationCustomizationIdentities),
      applicationLaunchFeedback_(environment.applicationLaunchFeedback),
      dockConditions_(displayDirectory_, environment.dockPositionMonitor, environment.gameModeMonitor),
      iconSettings_(environment.iconPresentation, environment.folderContentsIconPresentation,
                    environment.supportsFolderIconState, environment.trashStateMonitor),
      displayScopes_(environment.displayScopeSelection),
      table_(std::move(environment.paletteStates), factory_.displayName()),
      shortcutArtwork_(std::make_unique<ShortcutArtworkCache>(mainExecutor_)),
      creation_(
          store_, displayDirectory_,
          [this](const Uuid& paletteID, const Uuid& displayID) {
              // Metrics come from the live model of that palette on that display. Without such a
              // model the answer is nothing, so creation_ has to cope with a missing value.
              const std::shared_ptr<PaletteModel> model = paletteModel(paletteID, displayID);
              return model ? std::optional(model->computeMetrics()) : std::nullopt;
          },
          client_),
      itemStore_(std::move(environment.itemStore)), itemEditing_(std::move(environment.itemEditing)),
      deferredFirstLaunchEditor_(
          mainExecutor_,
          [this](const PaletteInstanceID& instance) { return EditModes::firstLaunchReadiness(*this, instance); },
          [this](const PaletteInstanceID& instance) {
              // Opening goes through requestEditPalette, which looks the model up again. If the
              // palette has left the table while the request was waiting, nothing opens.
              requestEditPalette(instance.paletteID, instance.displayRecordID);
          }),
      folderContentsSessions_(store_, mainExecutor_, std::move(environment.folderContents)),
      localeChanges_(mainExecutor_, std::move(environment.observeLocaleChanges)),
      tableDecorations_(mainExecutor_, clock_, [this] { refreshPresentationDecorations(); }),
      overrideDeliveries_(mainExecutor_, clock_, [this] {
          // The exchange empties the list before the delivery begins. An override reported while
          // the models are being updated therefore lands in a new list for the next run, and does
          // not change the one being delivered.
          ResolutionDelivery::applyApplicationCustomizationOverrides(paletteModels(),
                                                                     std::exchange(pendingOverrides_, {}));
      }) {
    // Has to run before the moves below, while `environment` still holds the Finder action, the
    // provenance maker and the two hooks for creation_. What the initializers moved out, such as
    // the item store and the palette states, is already gone from it here.
    actions_.compose(environment);
    beginFinderItemAction = std::move(environment.beginFinderItemAction);
    makeRunningApplicationProvenance_ = std::move(environment.makeRunningApplicationProvenance);
    // An empty hook must not overwrite the one creation_ already has. The same holds for the Dock
    // import hook below.
    if (environment.systemPath) {
        creation_.systemPath = std::move(environment.systemPath);
    }
    if (environment.dockImportForNewPalette) {
        creation_.dockImportForNewPalette = std::move(environment.dockImportForNewPalette);
    }
    actionActivations_ = actions_.appActivationHandled().connect([this] { appActivationHandled_.emit(); });
    installActionClosures();
}

// Fills the two callable members with closures that lead back into this model. It runs from the
// constructor, so the restored action calls weak_from_this inside its closure, at the time of the
// action; taken here and captured, the reference would be empty for good.
void ZelmarModel::installActionClosures() {
    // A restored item acts again through the model's own primary action.
    performRestoredPrimaryAction = [this](ResolvedItem item, Uuid paletteID, std::optional<Uuid> displayRecordID,
                                          platform::ModifierFlags modifierFlags) {
        return primary_action::performPrimaryAction(weak_from_this(), std::move(item), std::move(paletteID),
                                                    std::move(displayRecordID), modifierFlags.rawValue, std::nullopt);
    };
    // The service is read from the router at each fetch and not captured, so a fetch uses the one
    // the router holds at that moment.
    fetchShortcutArtwork = [this](std::string shortcutID, std::int64_t pixels) {
        return shortcutArtwork_->artwork(std::move(shortcutID), pixels, actions_.router().shortcutService);
    };
}

// Changes a copy and stores the whole set, since the observed value is replaced through its
// setter. The synchronization then carries the set to each model. It runs even if the ID was
// marked before, in which case the set stays as it was.
void ZelmarModel::markShortcutUnavailable(const std::string& shortcutID) {
    std::set<std::string> unavailable = unavailableShortcutIDs();
    unavailable.insert(shortcutID);
    setUnavailableShortcutIDs(std::move(unavailable));
    synchronizePaletteModels(true, false);
}

// Gives the session a way to save sort settings without owning the model: if the model is gone, a
// changed sort order is simply not saved. The closure copies the IDs and the style because the
// parameters are references that may not outlive this call.
std::shared_ptr<FolderContentsSession> ZelmarModel::makeFolderContentsSession(const Uuid& itemID, const Uuid& paletteID,
                                                                              const Url& folder,
                                                                              FolderContentsStyle style,
                                                                              const std::optional<std::string>& title) {
    const std::weak_ptr<ZelmarModel> weak = weak_from_this();
    return folderContentsSessions_.makeSession(
        itemID, paletteID, folder, style, title,
        [weak, style, itemID, paletteID](const FolderContentsSortSettings& settings) {
            if (const std::shared_ptr<ZelmarModel> self = weak.lock()) {
                self->saveFolderContentsSortSettings(itemID, paletteID, style, settings);
            }
        });
}

// windowsRestoration_ is held weakly, so the object that restores windows may have gone; then all
// windows are brought forward instead. Locking once into a local keeps it alive for the length of
// the call. `restoring` is moved in just one of the two branches.
std::optional<TaskHandle<void>>
ZelmarModel::restoreApplicationWindowsNatively(const RunningApplicationDescriptor& descriptor,
                                               std::optional<TaskHandle<void>> restoring) {
    if (const std::shared_ptr<ApplicationWindowsRestoration> restoration = windowsRestoration_.lock()) {
        return restoration->restoreApplicationWindows(descriptor, std::move(restoring));
    }
    return bringForwardWithAllWindows(descriptor, std::move(restoring));
}

std::optional<TaskHandle<void>> ZelmarModel::bringForwardWithAllWindows(const RunningApplicationDescriptor& descriptor,
                                                                        std::optional<TaskHandle<void>> restoring) {
    return actions_.bringForwardWithAllWindows(descriptor, std::move(restoring));
}

std::optional<ItemDropOperation> ZelmarModel::dropOperation(const PalettePresentationItem& cell,
                                                            const DropPayload& payload) const {
    return actions_.dropOperation(cell, payload);
}

bool ZelmarModel::performDrop(const PalettePresentationItem& cell, DropPayload payload) {
    return actions_.performDrop(cell, std::move(payload));
}

bool ZelmarModel::handleRunningApplicationClick(const PalettePresentationItem& cell, const PaletteInstanceID& instance,
                                                std::uint64_t modifierFlags) {
    return actions_.handleRunningApplicationClick(cell, instance, modifierFlags);
}

TaskHandle<void> ZelmarModel::performShortcutAction(ShortcutContextMenuCommand command,
                                                    const PalettePresentationItem& cell, const Uuid& paletteID,
                                                    const std::optional<Uuid>& displayRecordID) {
    return actions_.performShortcutAction(command, cell, paletteID, displayRecordID);
}

// The task gets a weak reference, so an action that is still waiting does not keep the model
// alive. The two primary action methods below do the same, and a caller must not count on the
// model outliving the handle.
TaskHandle<void> ZelmarModel::performTrashAction(bool empty, const PalettePresentationItem& cell) {
    return spawn(mainExecutor_, trash_actions::performTrashAction(weak_from_this(), empty, cell));
}

TaskHandle<void> ZelmarModel::performPrimaryClick(const PalettePresentationItem& cell, const Uuid& paletteID,
                                                  const std::optional<Uuid>& displayRecordID,
                                                  std::uint64_t modifierFlags, primary_action::LaunchRequest request) {
    return spawn(mainExecutor_, primary_action::performPrimaryClick(weak_from_this(), cell, paletteID, displayRecordID,
                                                                    modifierFlags, std::move(request)));
}

// Starts from an item that is already resolved, where performPrimaryClick starts from the cell
// that was clicked. The modifier flags travel as their raw number in both.
TaskHandle<void> ZelmarModel::performPrimaryAction(const ResolvedItem& item, const Uuid& paletteID,
                                                   const std::optional<Uuid>& displayRecordID,
                                                   std::uint64_t modifierFlags, primary_action::LaunchRequest request) {
    return spawn(mainExecutor_, primary_action::performPrimaryAction(weak_from_this(), item, paletteID, displayRecordID,
                                                                     modifierFlags, std::move(request)));
}

// By now no weak reference to the model can be locked, so callbacks that go through one do
// nothing. Those that captured `this` have no such guard, which is why the work that would run
// them is cancelled here.
ZelmarModel::~ZelmarModel() {
    stop();
}

// Ends the work that could still call into the model. What is pending is dropped and not carried
// out. It may be called before destruction, and the destructor then runs it a second time, so each
// step added here has to bear being repeated.
void ZelmarModel::stop() {
    if (shortcutRefresh_.task) {
        shortcutRefresh_.task->cancel();
    }
    localeChanges_.stop();
    dockConditions_.stop();
    // Points at the model's own inert object from here on. A delivery made after stop reads that
    // one, because deliveryContext dereferences this pointer anew each time.
    dockBadgeMonitor_ = &inactiveDockBadges_;
    displayScopes_.stop();
    tableDecorations_.cancel();
    overrideDeliveries_.cancel();
    // Their run has just been cancelled. Left in the list, these overrides would go out with the
    // next run that someone requests.
    pendingOverrides_.clear();
}
// Narrower than stop: the Dock conditions, the badge monitor and the override deliveries go on
// working. Clearing followsChanges_ is what makes the cancel last, since applyResolvedItems would
// otherwise request the next table decoration with the first items that arrive.
void ZelmarModel::stopFollowingChanges() {
    observations_.stopObserving();
    localeChanges_.stop();
    tableDecorations_.cancel();
    followsChanges_ = false;
}

// Needs a shared owner, so create calls it and the constructor does not. Each callback locks the
// model for its own call only, and one that arrives after the model's end does nothing.
void ZelmarModel::startObserving() {
    const std::weak_ptr<ZelmarModel> weak = weak_from_this();
    dockConditions_.start(
        [weak] {
            if (const auto self = weak.lock()) {
                self->updateDockGeometry();
            }
        },
        [weak] {
            if (const auto self = weak.lock()) {
                self->updateGameModeState();
            }
        });
    observations_.observeStore(*this);
    // The monitor is captured by reference beside the weak model, so it has to stay alive for as
    // long as this callback can run, even if the model does not.
    localeChanges_.start([weak, &applications = runningApplicationMonitor_] {
        return CentralObservations::handleLocaleChange(weak, applications);
    });
    observations_.observeSystem(*this);
}

void ZelmarModel::sortPaletteModels(PaletteModels& models) {
    PaletteModelTable::sort(models);
}

// Brings the table in line with the store and then gives every model its current inputs. The steps
// build on each other: attachment first, then the copy of the palettes, the reconciliation, the
// layout of new models, publishing, and the deliveries last. `animated` reaches the application
// delivery only; new models are laid out without animation.
void ZelmarModel::synchronizePaletteModels(bool animated, bool refreshingApplicationIconSources) {
    IconSizingDiagnostics::setEnabled(store_.global().iconSizingDiagnostics);
    store_.updateRunningApplicationClaimEvidence(runningApplicationMonitor_.applications());

    std::set<Uuid> displayRecordIDs;
    for (const DisplayRecord& record : store_.displayRecords()) {
        displayRecordIDs.insert(record.id);
    }
    const std::set<Uuid> attached = attachedDisplayRecordIDs();
    // Comes before the palettes are copied. A model whose attachment changes may lay out and write
    // the store, and the copy below then already contains what it wrote.
    updateDisplayAttachment(paletteModels(), attached);
    // A copy: a model that takes a new configuration may write the store.
    const std::vector<PaletteConfiguration> palettes = store_.palettes();
    // `working` is the resulting list of models, `uncomputed` the ones that still lack their first
    // layout, and `changed` tells whether the table has to be published. The callback makes a
    // missing model and tells the factory whether its display is attached, from the same snapshot
    // used above.
    auto [working, uncomputed, changed] = table_.reconcile(
        palettes, displayRecordIDs,
        [this, &attached](const auto& configuration, const auto& ownership, const auto& iconSizing,
                          bool computesCells) {
            return factory_.make(configuration, ownership, iconSizing, computesCells,
                                 attached.contains(configuration.singleDisplayRecordID), weak_from_this());
        });
    // The context is given `working` explicitly, because paletteModels() answers with the old
    // table until publish has run, and the new models are not in it.
    if (changed) {
        // The new models lay out once, with what the delivery below would bring them, so that it
        // finds them unchanged.
        ApplicationDelivery::giveCurrentInputs(deliveryContext(&working), uncomputed);
        // The inputs have to be in place by now. Laid out earlier, a new model would compute its
        // cells without the running applications and then change again in the delivery below.
        for (const auto& model : uncomputed) {
            model->recomputePresentation({.animated = false});
        }
        // Published after the layouts, so that whoever reacts to the new table finds models that
        // already have their cells.
        table_.publish(working);
    }

    // Collected over all models before it is used: failures are kept by item, and the Trash
    // setting needs a single Trash item in any palette. An item of a palette that has models on
    // two displays is counted once, as this is a set.
    std::set<Uuid> itemIDs;
    bool showsTrash = false;
    for (const auto& model : working) {
        model->setUnavailableShortcutIDs(unavailableShortcutIDs());
        for (const PaletteItem& item : model->configuration().items) {
            itemIDs.insert(item.id);
            showsTrash = showsTrash || item.kind == PaletteItemKind::trash;
        }
    }
    resolution_.keepFailuresOf(itemIDs);
    applyIconSettings(showsTrash);
    updateDockGeometry();
    updateGameModeState();
    deliverApplicationsToPalettes(animated, refreshingApplicationIconSources);
    // The new models decorated every cell afresh a moment ago, from the same customizations and
    // settings; the delivery kept those decorations.
    const PaletteModels table = paletteModels();
    // The table is read again instead of walking `working`, because the delivery can call
    // synchronizePaletteModels through its context and publish another one. If two models were
    // there before and one is new, the two are decorated here and the new one is skipped.
    for (const auto& model : table) {
        if (std::ranges::find(uncomputed, model) == uncomputed.end()) {
            model->refreshPresentationDecorations();
        }
    }
}

// The monitor drops its caches first, so the applications read afterwards are not taken from them.
// The identity service is optional; where there is one, the identities of the running applications
// are invalidated before the same applications are handed to it again, since the other order would
// discard what the update had just brought.
void ZelmarModel::invalidateApplicationIdentities() {
    runningApplicationMonitor_.invalidateApplicationCaches();
    if (applicationCustomizationIdentities_ != nullptr) {
        std::unordered_set<RunningApplicationIdentity> identities;
        for (const RunningApplicationDescriptor& application : runningApplicationMonitor_.applications()) {
            identities.insert(application.id);
        }
        applicationCustomizationIdentities_->invalidateIdentities(identities);
        applicationCustomizationIdentities_->updateRunningApplications(runningApplicationMonitor_.applications());
    }
}
void ZelmarModel::applyIconSettings(bool showsTrash) {
    iconSettings_.apply(store_.global(), showsTrash);
}

// Null if the table has no match, which callers have to test. A palette can have one model for
// each of several displays, so the palette ID alone does not name a single model.
std::shared_ptr<PaletteModel> ZelmarModel::paletteModel(const Uuid& paletteID,
                                                        const std::optional<Uuid>& displayRecordID) const {
    return table_.model(paletteID, displayRecordID);
}

ZelmarModel::PaletteModels ZelmarModel::paletteModelsOnDisplay(const Uuid& displayRecordID) const {
    return table_.modelsOnDisplays({displayRecordID});
}

ZelmarModel::PaletteModels ZelmarModel::attachedPaletteModels() const {
    return table_.modelsOnDisplays(attachedDisplayRecordIDs());
}

// A snapshot, built from the directory on each call. A pass that compares several models should
// take it once, as synchronizePaletteModels does, so that all of them are judged by the same set
// of displays.
std::set<Uuid> ZelmarModel::attachedDisplayRecordIDs() const {
    std::set<Uuid> attached;
    for (const auto& display : displayDirectory_.attachedDisplays()) {
        attached.insert(display.id());
    }
    return attached;
}

void ZelmarModel::updateDisplayAttachment() {
    updateDisplayAttachment(paletteModels(), attachedDisplayRecordIDs());
}

// The part of a synchronization that depends on displays, for the models already in the table. It
// does not reconcile palettes itself; that happens here only if the delivery asks for a
// synchronization.
void ZelmarModel::followAttachedDisplays() {
    updateDisplayAttachment();
    updateDockGeometry();
    deliverApplicationsToPalettes(true, false);
}

// Each model is told its state whether or not it changed. With displays A and B in the table and
// only A in `attached`, the models on A get true and those on B false.
void ZelmarModel::updateDisplayAttachment(const PaletteModels& models, const std::set<Uuid>& attached) {
    // A copy: a model that lays out may write the store, which may replace the table.
    const PaletteModels table = models;
    for (const auto& model : table) {
        model->setDisplayIsAttached(attached.contains(model->displayRecordID()));
    }
}

void ZelmarModel::setUnavailableShortcutIDs(std::set<std::string> shortcutIDs) {
    unavailableShortcutIDs_.set(std::move(shortcutIDs));
}

// Null stands for the published table; synchronizePaletteModels passes its unpublished list
// instead. The closures capture `this`, so a context must not outlive the model. One of them lets
// a delivery start a synchronization, so code that delivers has to expect the table to be a
// different one afterwards.
ApplicationDeliveryContext ZelmarModel::deliveryContext(const PaletteModels* models) {
    return {models != nullptr ? *models : paletteModels(),
            table_.applicationOwnershipByPalette(),
            store_,
            displayDirectory_,
            runningApplicationMonitor_,
            windowMonitor_,
            *dockBadgeMonitor_,
            applicationCustomizationIdentities_,
            applicationLaunchFeedback_,
            [this] { return hasSpaceReservingPaletteOnAttachedDisplay(); },
            [this](bool animated, bool refreshing) { synchronizePaletteModels(animated, refreshing); },
            [this](const std::set<std::string>& identifiers) { applicationIconSourcesChanged_.emit(identifiers); }};
}

void ZelmarModel::deliverApplicationsToPalettes(bool animated, bool refreshingApplicationIconSources) {
    delivery_.deliver(deliveryContext(), animated, refreshingApplicationIconSources);
}
void ZelmarModel::requestRunningApplicationDisplayScope(RunningApplicationDisplayScope scope,
                                                        const PaletteInstanceID& instance) {
    displayScopes_.request(*this, scope, instance);
}

// Zero matches means that nothing is flushed and no model is touched. Otherwise the store's
// pending writes go out first, and then the models take up the new visibility with animation.
std::size_t ZelmarModel::setVisibilityOfPalettesNamed(PaletteVisibility visibility,
                                                      const std::vector<std::string>& names) {
    const std::size_t matched = storeVisibilityOfPalettesNamed(store_, visibility, names);
    if (matched > 0) {
        store_.flushPendingWrites();
        synchronizePaletteModels(true, false);
    }
    return matched;
}

// Judged from the store and the attached displays, not from the table, so the answer also holds
// while a synchronization is still under way and the table is the old one.
bool ZelmarModel::hasSpaceReservingPaletteOnAttachedDisplay() const {
    std::set<Uuid> attached;
    for (const auto& display : displayDirectory_.attachedDisplays()) {
        attached.insert(display.id());
    }
    return hasSpaceReservingPalette(store_, attached);
}

void ZelmarModel::synchronizeResolvedPlacement(const PalettePlacement& placement,
                                               const std::optional<PaletteRelativePlacement>& relativePlacement,
                                               const PaletteInstanceID& instance, const ResolutionKey& resolution) {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function of the same name.
    zelmar::synchronizeResolvedPlacement(store_, paletteModels(), placement, relativePlacement, instance, resolution);
}

// Takes the resolved items of one palette. Pending overrides go first, then resolution_ applies
// the items, then this palette's models are decorated at once, and the rest of the table follows
// in a later run.
void ZelmarModel::applyResolvedItems(std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID, bool animated,
                                     bool isFinal) {
    // Overrides reported before this delivery reach the models before it, as they were reported.
    overrideDeliveries_.runNowIfRequested();
    resolution_.apply(paletteModels(), std::move(resolvedItems), paletteID, animated, isFinal,
                      [this](const std::set<std::string>& paths) { itemIconSourcesChanged_.emit(paths); });
    // A copy: a model's update may write the store and so change the table.
    const PaletteModels table = paletteModels();
    // No early exit after a match, because the palette may have a model on each of several
    // displays.
    for (const auto& model : table) {
        if (model->id() == paletteID) {
            model->refreshPresentationDecorations();
        }
    }
    // The other palettes can wait, and deliveries that come close together can share the run.
    // After stopFollowingChanges no run is requested, and only the palette just resolved is
    // decorated.
    if (followsChanges_) {
        tableDecorations_.request();
    }
}

// Delivers waiting overrides first, for the same reason as applyResolvedItems: the models should
// see the events in the order in which they were reported.
void ZelmarModel::markMountAttemptFailed(const Uuid& itemID) {
    overrideDeliveries_.runNowIfRequested();
    resolution_.markMountAttemptFailed(paletteModels(), itemID);
}

// Queues the override instead of applying it. Overrides for item A, item B and A again make three
// entries in that order, and the next run takes all three together. That run may be the requested
// one, or an earlier one forced by applyResolvedItems or markMountAttemptFailed.
void ZelmarModel::applyApplicationCustomizationOverride(const Uuid& itemID,
                                                        const ApplicationCustomizationOverride& value) {
    pendingOverrides_.emplace_back(itemID, value);
    overrideDeliveries_.request();
}

// The handler may be called long after this returns, so it copies the palette ID and holds the
// model weakly. Items that arrive after the model's end are dropped.
std::function<void(std::vector<ResolvedItem>)> ZelmarModel::resolutionHandler(const Uuid& paletteID, bool animated,
                                                                              bool isFinal) {
    return [weak = weak_from_this(), paletteID, animated, isFinal](std::vector<ResolvedItem> resolvedItems) {
        if (const auto self = weak.lock()) {
            self->applyResolvedItems(std::move(resolvedItems), paletteID, animated, isFinal);
        }
    };
}

// Also what a run of tableDecorations_ calls. The link resolution is made anew for each pass and
// shared by its models, so nothing resolved in one pass is carried into the next.
void ZelmarModel::refreshPresentationDecorations() {
    // This decorates the whole table: a run asked for by deliveries would do it again.
    tableDecorations_.cancel();
    const PaletteModels table = paletteModels();
    // The palettes mostly show the same applications: each path is resolved once for all.
    SymbolicLinkResolution links(factory_.linkReads());
    for (const auto& model : table) {
        model->refreshPresentationDecorations(links);
    }
}

// A palette the store does not have leaves its models as they are. The stored configuration is
// held here by value, so each display's model gets the same one, even if applying it to the first
// leads to a write to the store.
void ZelmarModel::reloadStoredPaletteConfiguration(const Uuid& paletteID) {
    const std::optional<PaletteConfiguration> stored = store_.palette(paletteID);
    if (!stored) {
        return;
    }
    const PaletteModels table = paletteModels();
    for (const auto& model : table) {
        if (model->id() == paletteID) {
            applyStoredConfiguration(*model, *stored);
        }
    }
}

// Lets one model at most act for a palette shown on several displays: the first in the table that
// is being edited. With the palette on displays A and B and edited on B, the model on B gets true
// and the one on A false. While no model of the palette is being edited, the answer is false for
// all of them.
bool ZelmarModel::mayReconcileApplicationPositions(const PaletteModel& model) const {
    for (const auto& candidate : paletteModels()) {
        if (candidate->id() == model.id() && candidate->isEditing()) {
            return candidate.get() == &model;
        }
    }
    return false;
}

void ZelmarModel::updateDockGeometry() {
    dockConditions_.updateDockGeometry(paletteModels());
}

void ZelmarModel::updateGameModeState() {
    dockConditions_.updateGameModeState(paletteModels());
}

// The request is built from the model found and not from the arguments, so it names a definite
// display even when the caller gave none. Without a model nothing is requested.
void ZelmarModel::requestEditPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<PaletteModel> model = paletteModel(paletteID, displayRecordID);
    if (model) {
        requestEditing(PaletteInstanceID{model->id(), model->displayRecordID()});
    }
}

// Reports with the found model's own IDs, as requestEditPalette does. If the palette is gone by
// the time its menu closes, no closing is reported, so listeners cannot rely on one for each
// opening.
void ZelmarModel::reportContextMenuTracking(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                                            bool isOpen) {
    const std::shared_ptr<PaletteModel> model = paletteModel(paletteID, displayRecordID);
    if (model) {
        paletteContextMenuTracking_.emit(PaletteInstanceID{model->id(), model->displayRecordID()}, isOpen);
    }
}

std::optional<PaletteConfiguration>
ZelmarModel::firstLaunchPaletteCandidate(const std::vector<platform::DisplayID>& preferredDisplayNumbers) const {
    return zelmar::firstLaunchPaletteCandidate(store_, displayDirectory_, preferredDisplayNumbers);
}

// One preset serves for both the name and the contents, so the two cannot disagree. The Dock's
// edge decides the locations offered to the new palette.
PaletteConfiguration ZelmarModel::makeFirstLaunchPalette(const DisplayDirectory::AttachedDisplay& display,
                                                         PaletteEdge dockEdge) {
    const PalettePreset& preset = PalettePreset::empty();
    return creation_.makePaletteFromPreset(firstLaunchPaletteName(store_, display.id(), preset), display.id(), preset,
                                           firstLaunchPaletteLocations(dockEdge));
}

void ZelmarModel::beginEditingPalette(PaletteModel& model) {
    EditModes::beginEditingPalette(*this, model);
}

void ZelmarModel::beginQuickEditingPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                                           QuickEditMode mode) {
    EditModes::beginQuickEditingPalette(*this, paletteID, displayRecordID, mode);
}

bool ZelmarModel::switchEditorToPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    return EditModes::switchEditorToPalette(*this, paletteID, displayRecordID);
}

void ZelmarModel::refreshPaletteItems(const Uuid& paletteID, ModelHold hold) {
    // Held strongly, the refresh lives until its pass has been asked for; the model itself is never
    // kept alive past the components it borrows.
    struct Holding {
        // A static function and not a capturing lambda, because a coroutine's frame keeps its
        // parameters but not a lambda's captures. Both parameters are by value for that reason,
        // and the shared_ptr in the frame is what keeps the refresh alive across the await.
        static Task<void> run(std::shared_ptr<ItemRefresh> refresh, Uuid paletteID) {
            co_await ItemRefresh::reresolvePalette(refresh, paletteID, std::nullopt,
                                                   ItemResolutionTrigger::configuration,
                                                   ItemRefresh::Refresh::joinsRunningPass);
        }
    };
    if (hold == ModelHold::strongly) {
        spawn(mainExecutor_, Holding::run(refresh_, paletteID));
        return;
    }
    // The same request without the extra holder: here the call itself does not make sure that the
    // refresh lives until the pass has been asked for.
    spawn(mainExecutor_,
          ItemRefresh::reresolvePalette(refresh_, paletteID, std::nullopt, ItemResolutionTrigger::configuration,
                                        ItemRefresh::Refresh::joinsRunningPass));
}

void ZelmarModel::removeItem(const Uuid& itemID, const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    PinnedItemEdits::removeItem(*this, itemID, paletteID, displayRecordID);
}

void ZelmarModel::keepRunningApplication(const RunningApplicationDescriptor& application, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID) {
    PinnedItemEdits::keepRunningApplication(*this, application, paletteID, displayRecordID);
}

void ZelmarModel::requestItemAuthorization(const ResolvedItem& item, const Uuid& paletteID,
                                           const std::optional<Uuid>& displayRecordID,
                                           platform::ModifierFlags modifierFlags) {
    ItemAuthorization::requestItemAuthorization(*this, item, paletteID, displayRecordID, modifierFlags);
}

TaskHandle<void> ZelmarModel::completeItemFileSelection(const ItemFileSelectionRequest& request,
                                                        const PaletteInstanceID& instance, const Url& url) {
    return spawn(mainExecutor_, ItemAuthorization::completeItemFileSelection(weak_from_this(), request, instance, url));
}

void ZelmarModel::requestItemCustomization(const PalettePresentationItem& cell, const Uuid& paletteID,
                                           const std::optional<Uuid>& displayRecordID, const Rect& anchorRect) {
    CustomizationRequests::requestItemCustomization(*this, cell, paletteID, displayRecordID, anchorRect);
}

void ZelmarModel::requestSquircleJailbreak(const PalettePresentationItem& cell,
                                           const SquircleJailbreakCandidate& candidate, const Uuid& paletteID,
                                           const std::optional<Uuid>& displayRecordID) {
    CustomizationRequests::requestSquircleJailbreak(*this, cell, candidate, paletteID, displayRecordID);
}

// Also where the closure from makeFolderContentsSession ends up, so a sort order changed within an
// open session takes this same way.
void ZelmarModel::saveFolderContentsSortSettings(const Uuid& itemID, const Uuid& paletteID, FolderContentsStyle style,
                                                 const FolderContentsSortSettings& sort) {
    FolderItemSettings::saveFolderContentsSortSettings(*this, itemID, paletteID, style, sort);
}

void ZelmarModel::setFolderContentsStyle(const Uuid& itemID, const Uuid& paletteID,
                                         std::optional<FolderContentsStyle> style) {
    FolderItemSettings::setFolderContentsStyle(*this, itemID, paletteID, style);
}

void ZelmarModel::setFolderIconStyle(const Uuid& itemID, const Uuid& paletteID, FolderIconStyle style) {
    FolderItemSettings::setFolderIconStyle(*this, itemID, paletteID, style);
}

void ZelmarModel::toggleVolumeVisibility(const Uuid& itemID, const Uuid& paletteID) {
    FolderItemSettings::toggleVolumeVisibility(*this, itemID, paletteID);
}

void ZelmarModel::addDivider(const Uuid& paletteID) {
    PaletteAdditions::addDivider(*this, paletteID);
}

void ZelmarModel::addTrash(const Uuid& paletteID) {
    PaletteAdditions::addTrash(*this, paletteID);
}

void ZelmarModel::addSpacer(PaletteSpacerKind kind, const Uuid& paletteID) {
    PaletteAdditions::addSpacer(*this, kind, paletteID);
}

bool ZelmarModel::applyShortcutChoice(ShortcutReference reference, const ShortcutPickerRequest& request) {
    return PaletteAdditions::applyShortcutChoice(*this, std::move(reference), request);
}

// Spawns the choice as a task and gives its answer through the handle, where applyShortcutChoice
// answers at once. Both arguments are taken by value and moved on, so the caller need not keep
// them.
TaskHandle<bool> ZelmarModel::chooseShortcut(ShortcutReference reference, ShortcutPickerRequest request) {
    return spawn(mainExecutor_,
                 PaletteAdditions::chooseShortcut(weak_from_this(), std::move(reference), std::move(request)));
}

// False means only that the table has no model for the palette. True is returned both when the
// experience begins and when it had begun before, and it does not tell whether the editor is open
// yet.
bool ZelmarModel::beginFirstLaunchExperience(const Uuid& paletteID) {
    const std::shared_ptr<PaletteModel> model = paletteModel(paletteID);
    if (!model) {
        Loggers::windows.error("Could not begin the first-launch experience for missing palette %{public}s",
                               paletteID.uuidString());
        return false;
    }
    // A repeated call ends here, so editing is not begun again and no second editor request is
    // made.
    if (model->requests().isFirstLaunchPalette()) {
        return true;
    }
    // Marked before editing begins, so that whatever editing sets off already sees a first-launch
    // palette, and a call that comes back here stops at the check above.
    model->markFirstLaunchPalette();
    beginEditingPalette(*model);
    // The editor opens at once if one has been presented or the palette has something to show. A
    // palette with no stored items and no cells, and no editor so far, is deferred; with a single
    // stored item it would take the first branch.
    if (hasPresentedPalettesEditor || !model->configuration().items.empty() || !model->presentationItems().empty()) {
        requestEditPalette(model->id(), model->displayRecordID());
    } else {
        deferredFirstLaunchEditor_.defer(PaletteInstanceID{model->id(), model->displayRecordID()});
    }
    return true;
}

// Looks again at the request that beginFirstLaunchExperience deferred. Readiness is decided by the
// closure given to the constructor, which asks EditModes.
void ZelmarModel::requestDeferredFirstLaunchPaletteEditor() {
    deferredFirstLaunchEditor_.check();
}

} // namespace zelmar
