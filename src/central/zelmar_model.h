#pragma once

// ZelmarModel: the central model. It keeps exactly one PaletteModel for every stored palette on
// every display record the palette targets (attached or not), and one ownership state and one
// icon-sizing state per palette, shared by that palette's models. It keeps them in step with the
// store, the displays and the running applications, and delivers item-resolution results.
//
// - `create` synchronizes once (not animated) and then observes the store's palettes, global
//   settings and display records (each change synchronizes, animated), the attached displays (which
//   models are on attached displays, Dock geometry, then delivery) and the running applications,
//   the Handoff item and the window snapshot (delivery). Observation stops when the model is
//   destroyed.
// - The models of displays that are not attached put their cells off until their display attaches
//   or something reads them (see PaletteModel), so that a palette nobody sees costs no layout.
// - `paletteModels` is replaced only as a whole, and each replacement notifies; it is ordered by
//   the text of the palette identifier, then of the display record identifier. A configuration
//   change never rebuilds a model: the model takes its new per-display configuration in place.
// - Per-palette states live from the first synchronization that sees the palette until the first
//   one after its deletion, so a palette moved between displays keeps them.
// - Callbacks it installs on palette models hold it weakly and do nothing once it is gone.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "central/actions/central_item_actions.h"
#include "central/actions/immediate_item_clicks.h"
#include "central/actions/primary_item_action.h"
#include "central/actions/running_application_actions.h"
#include "central/actions/shortcut_actions.h"
#include "central/actions/trash_item_actions.h"
#include "central/application_delivery.h"
#include "central/application_windows_restoration.h"
#include "central/central_model_client.h"
#include "central/central_monitors.h"
#include "central/first_launch/deferred_first_launch_editor.h"
#include "central/folder_contents_sessions.h"
#include "central/item_refresh.h"
#include "central/minimized_windows_access.h"
#include "central/palette_creation.h"
#include "central/palette_model_table.h"
#include "central/palette_states.h"
#include "central/parts/central_observations.h"
#include "central/parts/display_scope_requests.h"
#include "central/parts/dock_conflict_conditions.h"
#include "central/parts/icon_presentation_settings.h"
#include "central/parts/locale_change_handling.h"
#include "central/parts/palette_model_factory.h"
#include "central/requests/item_editing.h"
#include "central/resolution_delivery.h"
#include "central/shortcut_library_refresh.h"
#include "central/shortcut_state.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "foundation/async/coalesced_pass.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"
#include "items/interaction/item_interaction_router.h"
#include "items/shortcuts/shortcut_artwork_cache.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/resolution_key.h"
#include "palette_model/content/palette_item_customization_request.h"
#include "palette_model/palette_model.h"

namespace zelmar {

class ZelmarStore;
class DisplayDirectory;
class DockPositionMonitoring;
class RunningApplicationMonitoring;
class RunningApplicationWindowMonitoring;
class ApplicationCustomizationIdentityService;
class ApplicationLaunchFeedback;

// What the central model is built over. References and pointers must outlive it; a missing
// monitor is replaced by an inert one.
struct ZelmarModelEnvironment {
    ZelmarModelEnvironment(ZelmarStore& store, DisplayDirectory& displayDirectory,
                           RunningApplicationMonitoring& runningApplicationMonitor, Executor& mainExecutor,
                           std::shared_ptr<PaletteStateFactory> paletteStates)
        : store(store), displayDirectory(displayDirectory), runningApplicationMonitor(runningApplicationMonitor),
          mainExecutor(mainExecutor), paletteStates(std::move(paletteStates)) {}

    ZelmarStore& store;
    DisplayDirectory& displayDirectory;
    RunningApplicationMonitoring& runningApplicationMonitor;
    Executor& mainExecutor;
    std::shared_ptr<PaletteStateFactory> paletteStates;
    std::shared_ptr<PalettePresentation> palettePresentation = std::make_shared<PalettePresentation>();
    RunningApplicationWindowMonitoring* windowMonitor = nullptr;
    DockPositionMonitoring* dockPositionMonitor = nullptr;
    GameModeMonitoring* gameModeMonitor = nullptr;
    DockBadgeMonitoring* dockBadgeMonitor = nullptr;
    TrashStateMonitoring* trashStateMonitor = nullptr;
    DisplayScopeSelection* displayScopeSelection = nullptr;
    ItemIconPresentationConfiguring* iconPresentation = nullptr;
    FolderIconStateConfiguring* folderContentsIconPresentation = nullptr;
    ApplicationCustomizationIdentityService* applicationCustomizationIdentities = nullptr;
    ApplicationLaunchFeedback* applicationLaunchFeedback = nullptr;
    // Without an item store nothing is resolved again, and without its edits nothing is added,
    // replaced or re-authorized.
    std::shared_ptr<ItemResolving> itemStore;
    std::shared_ptr<ItemEditing> itemEditing;
    PathDisplayName displayName;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker;
    // How the palettes resolve the links of application paths; without it, none is resolved.
    std::shared_ptr<const SymbolicLinkReads> linkReads;
    bool supportsFolderIconState = true;
    // What the actions on running applications and items go through. The default operations refuse
    // everything; without a clock a Force Quit is not escalated.
    RunningApplicationOperations runningApplicationOperations;
    Clock* clock = nullptr;
    // Chooses the action of a click on an item and gives actions their services (revealing a
    // running application goes through its access and file operations too); none when not given.
    ItemInteractionRouter router;
    // Whether two file URLs name one item on disk; by standardized path when not given.
    std::function<bool(const Url&, const Url&)> fileURLsReferToSameItem;
    // Brackets an action aimed at the Finder (true when it brings the Finder forward); answers the
    // completion to call once the action has ended, if any.
    std::function<std::optional<std::function<void()>>(bool activatesFinder)> beginFinderItemAction;
    // What folder-contents sessions of folder items are made with.
    FolderContentsServices folderContents;
    // Subscribes to the notice that the system's current locale changed; no notices when not given.
    std::function<Connection(std::function<void()>)> observeLocaleChanges;
    // Where a literal macOS path of a new palette's item lives on this host; the path itself when not given.
    std::function<std::string(const std::string&)> systemPath;
    // The macOS Dock's items and settings for a new palette; the model knows no Dock when not given.
    std::function<std::optional<ZelmarVekDockImport>()> dockImportForNewPalette;
    // The process a customization of a running application is made from, when it can be told apart;
    // none when not given.
    std::function<std::optional<RunningApplicationCustomizationProvenance>(const RunningApplicationDescriptor&)>
        makeRunningApplicationProvenance;
};

class ZelmarModel : public std::enable_shared_from_this<ZelmarModel> {
    struct Private {};

public:
    using PaletteModels = std::vector<std::shared_ptr<PaletteModel>>;

    static std::shared_ptr<ZelmarModel> create(ZelmarModelEnvironment environment);
    // The Dock badge access of a host that makes none (a test host): never trusted, it reads,
    // presses and observes nothing, so a badge monitor on it shows no badges and no Handoff item.
    static std::unique_ptr<ZelmarVekDockBadgeAccessing> makeDisabledDockBadgeAccess();
    ZelmarModel(Private, ZelmarModelEnvironment environment);
    ~ZelmarModel();
    ZelmarModel(const ZelmarModel&) = delete;
    // Lets go of the monitors it borrows, switching them off; a task may keep the model a little
    // longer than the components that own them. The destructor does it too.
    void stop();
    // At the quit: the palette models no longer follow the store, the displays, the running
    // applications or the customizations, and no pass over the whole table runs any more. The
    // windows go unchanged, and a thousand palettes are not decorated again while the quit waits.
    void stopFollowingChanges();
    ZelmarModel& operator=(const ZelmarModel&) = delete;

    // What the model's requests work on.
    ZelmarStore& store() const { return store_; }
    const SymbolicLinkReads& linkReads() const { return factory_.linkReads(); }
    ItemEditing* itemEditing() const { return itemEditing_.get(); }
    Executor& mainExecutor() const { return mainExecutor_; }

    // The palette-model table.
    const PaletteModels& paletteModels() const { return table_.models(); }
    // How all palettes are presented together (hidden, auto-hidden, full-screen displays).
    const PalettePresentation& palettePresentation() const { return factory_.presentation(); }
    void synchronizePaletteModels(bool animated, bool refreshingApplicationIconSources);
    // The first model of the palette in table order, on the display record when one is given.
    std::shared_ptr<PaletteModel> paletteModel(const Uuid& paletteID,
                                               const std::optional<Uuid>& displayRecordID = std::nullopt) const;
    PaletteModels paletteModelsOnDisplay(const Uuid& displayRecordID) const;
    PaletteModels attachedPaletteModels() const;
    // By palette identifier text, then display record identifier text.
    static void sortPaletteModels(PaletteModels& models);
    std::shared_ptr<PaletteApplicationOwnershipState> applicationOwnership(const Uuid& paletteID) const {
        return table_.applicationOwnership(paletteID);
    }
    std::shared_ptr<PaletteIconSizingState> iconSizingState(const Uuid& paletteID) const {
        return table_.iconSizingState(paletteID);
    }
    const std::map<Uuid, std::shared_ptr<PaletteApplicationOwnershipState>>& applicationOwnershipByPalette() const {
        return table_.applicationOwnershipByPalette();
    }

    // Shortcut availability, mirrored into every palette model.
    const std::set<std::string>& unavailableShortcutIDs() const { return unavailableShortcutIDs_.get(); }
    void setUnavailableShortcutIDs(std::set<std::string> shortcutIDs);

    ShortcutState& shortcuts() { return shortcuts_; }
    const ShortcutState& shortcuts() const { return shortcuts_; }
    // The Shortcuts library, one refresh task at a time (see ShortcutLibraryRefresh).
    Task<void> refreshShortcuts() { return ShortcutLibraryRefresh::refreshShortcuts(weak_from_this()); }
    Task<void> refreshShortcutsIfNeeded() { return ShortcutLibraryRefresh::refreshShortcutsIfNeeded(weak_from_this()); }
    struct ShortcutRefreshTask {
        std::optional<TaskHandle<void>> task;
        // Another pass is wanted after the current one.
        bool isRequested = false;
    };
    ShortcutRefreshTask& shortcutRefresh() { return shortcutRefresh_; }
    // All shortcut artwork of the model is fetched through it.
    ShortcutArtworkCache& shortcutArtwork() { return *shortcutArtwork_; }

    // Running applications, saved applications and the Handoff item.
    void deliverApplicationsToPalettes(bool animated, bool refreshingApplicationIconSources);
    const std::optional<std::map<PaletteInstanceID, RunningApplicationDisplayScope>>&
    runningApplicationDisplayScopesByPaletteID() const {
        return delivery_.displayScopes();
    }
    // A palette editor's request for another display scope of running applications; the next
    // delivery filters by it.
    void requestRunningApplicationDisplayScope(RunningApplicationDisplayScope scope, const PaletteInstanceID& instance);
    // Whether such a request of the palette still waits for the permission it needs; an observed read.
    bool hasPendingDisplayScopeRequest(const Uuid& paletteID) const {
        return displayScopes_.hasPendingRequest(paletteID);
    }
    // Emitted with the applications whose icon source changed, to redraw their icons.
    Signal<const std::set<std::string>&>& applicationIconSourcesChanged() { return applicationIconSourcesChanged_; }

    // Visibility by name and the screenshot-protection demand.
    std::size_t setVisibilityOfPalettesNamed(PaletteVisibility visibility, const std::vector<std::string>& names);
    bool hasSpaceReservingPaletteOnAttachedDisplay() const;

    // A placement the window coordination resolved becomes the stored one.
    void synchronizeResolvedPlacement(const PalettePlacement& placement,
                                      const std::optional<PaletteRelativePlacement>& relativePlacement,
                                      const PaletteInstanceID& instance, const ResolutionKey& resolution);

    // Item-resolution results. The palette's own models are decorated at once; the decoration of
    // the whole table that follows is shared with the deliveries that come before it runs.
    void applyResolvedItems(std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID, bool animated,
                            bool isFinal);
    void markMountAttemptFailed(const Uuid& itemID);
    void clearMountAttemptFailure(const Uuid& itemID) { resolution_.clearMountAttemptFailure(itemID); }
    // Applied on a later turn with the others reported until then, or before the next delivery.
    void applyApplicationCustomizationOverride(const Uuid& itemID, const ApplicationCustomizationOverride& value);
    const std::set<Uuid>& failedMountItemIDs() const { return resolution_.failedMountItemIDs(); }
    // The handlers a resolution pass reports through; they drop results once the model is gone.
    std::function<void(std::vector<ResolvedItem>)> resolutionHandler(const Uuid& paletteID, bool animated,
                                                                     bool isFinal);
    // Emitted with the file paths whose icons are stale.
    Signal<const std::set<std::string>&>& itemIconSourcesChanged() { return itemIconSourcesChanged_; }
    void refreshPresentationDecorations();
    // How many times the deliveries' shared decoration of the whole table ran.
    std::uint64_t sharedTableDecorationCount() const { return tableDecorations_.runCount(); }
    // What a locale change does: application names and identities are read again and delivered.
    std::optional<TaskHandle<void>> localeObservationTask() const { return localeChanges_.task(); }

    // A palette's items resolved for a caller that shows them (the palette window's first request,
    // access restored): it joins a pass already under way that covers it, and items whose inputs
    // did not change keep their last resolution. Returns when the pass has finished.
    Task<void> reresolvePalette(Uuid paletteID, std::optional<std::set<Uuid>> itemIDs, ItemResolutionTrigger trigger) {
        return ItemRefresh::reresolvePalette(refresh_, paletteID, std::move(itemIDs), trigger,
                                             ItemRefresh::Refresh::joinsRunningPass);
    }
    // Items resolved again after outside changes; each returns when its passes have finished.
    Task<void> refreshApplicationCustomizationIdentities(ItemResolutionTrigger trigger) {
        return ItemRefresh::refreshApplicationCustomizationIdentities(refresh_, trigger);
    }
    Task<void> refreshItemsAtPath(std::string path) {
        return ItemRefresh::refreshItemsAtPath(refresh_, std::move(path));
    }
    Task<void> handleVolumeChange(VolumeChange change) {
        return ItemRefresh::handleVolumeChange(refresh_, std::move(change));
    }
    const ItemRefresh& itemRefresh() const { return *refresh_; }
    // The palette's items resolved again after an edit of its stored items: unchanged items keep
    // their resolution. Held weakly, the task ends at once when the model is gone; held strongly, the
    // pass runs even so (its results are dropped then).
    enum class ModelHold { strongly, weakly };
    void refreshPaletteItems(const Uuid& paletteID, ModelHold hold = ModelHold::weakly);
    // Removing a pinned item, and keeping a running application where its cell stands (see
    // PinnedItemEdits).
    void removeItem(const Uuid& itemID, const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    void keepRunningApplication(const RunningApplicationDescriptor& application, const Uuid& paletteID,
                                const std::optional<Uuid>& displayRecordID);

    // New palettes; the caller synchronizes afterwards.
    PaletteCreation& paletteCreation() { return creation_; }
    double estimatedDockIconSize(double fallback) const { return creation_.estimatedDockIconSize(fallback); }
    PaletteConfiguration makePaletteFromPreset(std::string_view name, const Uuid& displayRecordID,
                                               const PalettePreset& preset,
                                               const std::vector<PreferredPaletteLocation>& candidates) {
        return creation_.makePaletteFromPreset(name, displayRecordID, preset, candidates);
    }
    PaletteConfiguration makeNewPalette(std::string_view name, const Uuid& displayRecordID,
                                        const PalettePreset& preset) {
        return creation_.makeNewPalette(name, displayRecordID, preset);
    }
    PaletteConfiguration makePaletteFromTemplate(std::string_view name, const Uuid& displayRecordID,
                                                 const PaletteTemplate& paletteTemplate) {
        return creation_.makePaletteFromTemplate(name, displayRecordID, paletteTemplate);
    }
    PaletteConfiguration makePaletteFromDockImport(std::string_view name, const Uuid& displayRecordID,
                                                   const ZelmarVekDockImport& dockImport, double dockTileSize,
                                                   bool replacesMacOSDock) {
        return creation_.makePaletteFromDockImport(name, displayRecordID, dockImport, dockTileSize, replacesMacOSDock);
    }

    // The first launch: which stored palette to introduce, a new one when there is none, and the
    // start of the experience (edit mode, then the editor, deferred while the palette is empty).
    std::optional<PaletteConfiguration>
    firstLaunchPaletteCandidate(const std::vector<platform::DisplayID>& preferredDisplayNumbers) const;
    PaletteConfiguration makeFirstLaunchPalette(const DisplayDirectory::AttachedDisplay& display, PaletteEdge dockEdge);
    bool beginFirstLaunchExperience(const Uuid& paletteID);
    const std::optional<PaletteInstanceID>& deferredFirstLaunchPaletteID() const {
        return deferredFirstLaunchEditor_.paletteID();
    }
    // The palettes editor was shown: the first-launch palette waits for it no longer.
    void clearDeferredFirstLaunchPaletteID() { deferredFirstLaunchEditor_.cancel(); }
    bool hasPresentedPalettesEditor = false;
    // Edit modes and the editor (see EditModes).
    void beginEditingPalette(PaletteModel& model);
    void beginQuickEditingPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                                  QuickEditMode mode);
    bool switchEditorToPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    void requestDeferredFirstLaunchPaletteEditor();

    // Services to the palette models and requests from their views.
    void reloadStoredPaletteConfiguration(const Uuid& paletteID);
    bool mayReconcileApplicationPositions(const PaletteModel& model) const;
    void updateDockGeometry();
    // Takes in a change of the attached displays: which models are on attached displays, the Dock
    // geometry, then an animated delivery of the running applications.
    void followAttachedDisplays();
    void updateGameModeState();
    void requestEditPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID = std::nullopt);
    void reportContextMenuTracking(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID, bool isOpen);
    // A palette's context menu opened (true) or closed.
    Signal<const PaletteInstanceID&, bool>& paletteContextMenuTracking() { return paletteContextMenuTracking_; }
    // Requests of the palettes editor, as palette windows, menus and the model itself make them;
    // each is emitted to whoever listens (the program's editor windows), and does nothing without.
    void requestEditing(const PaletteInstanceID& instance) { editPaletteRequested_.emit(instance); }
    void requestToggleEditing(const PaletteInstanceID& instance) { toggleEditingRequested_.emit(instance); }
    void requestRaiseEditors() { raiseEditorsRequested_.emit(); }
    void requestEndEditing() { endEditingRequested_.emit(); }
    Signal<const PaletteInstanceID&>& editPaletteRequested() { return editPaletteRequested_; }
    Signal<const PaletteInstanceID&>& toggleEditingRequested() { return toggleEditingRequested_; }
    Signal<>& raiseEditorsRequested() { return raiseEditorsRequested_; }
    Signal<>& endEditingRequested() { return endEditingRequested_; }
    // A live icon sizing of one of its palettes ended.
    Signal<>& iconSizingEnded() { return iconSizingEnded_; }

    // Actions on running applications. A click on a running-application cell answers true, also
    // when nothing could be done; every other cell answers false.
    bool handleRunningApplicationClick(const PalettePresentationItem& cell, const PaletteInstanceID& instance,
                                       std::uint64_t modifierFlags);
    RunningApplicationActions& runningApplicationActions() { return actions_.runningApplicationActions(); }
    // Shortcut cells: run or edit, one run of a shortcut at a time.
    TaskHandle<void> performShortcutAction(ShortcutContextMenuCommand command, const PalettePresentationItem& cell,
                                           const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    const std::set<std::string>& runningShortcutIDs() const { return shortcuts_.runningShortcutIDs(); }
    // Emitted whenever one of the model's actions activates another application.
    Signal<>& appActivationHandled() { return appActivationHandled_; }
    void noteAppActivationHandled() const { appActivationHandled_.emit(); }
    // Brackets an action aimed at the Finder (true when it brings the Finder forward); answers the
    // completion to call once the action has ended, if any.
    std::function<std::optional<std::function<void()>>(bool activatesFinder)> beginFinderItemAction;

    // Clicks handled on the spot (Handoff, minimized windows, running applications); true when handled.
    bool handleImmediateItemClick(const PalettePresentationItem& cell, const Uuid& paletteID,
                                  const std::optional<Uuid>& displayRecordID, std::uint64_t modifierFlags) {
        return item_clicks::handleImmediateItemClick(*this, cell, paletteID, displayRecordID, modifierFlags);
    }
    bool handlePinnedApplicationClick(const PalettePresentationItem& cell, const PaletteInstanceID& instance) {
        return item_clicks::handlePinnedApplicationClick(*this, cell, instance);
    }
    std::optional<TaskHandle<void>> showAllWindows(const RunningApplicationDescriptor& descriptor,
                                                   const PaletteInstanceID& instance) {
        return item_clicks::showAllWindows(*this, descriptor, instance);
    }
    void unminimizeAllApplicationWindows(const RunningApplicationDescriptor& descriptor,
                                         const PaletteInstanceID& instance) {
        item_clicks::unminimizeAllApplicationWindows(*this, descriptor, instance);
    }
    bool isApplicationLaunching(const PalettePresentationItem& cell) const {
        return item_clicks::isApplicationLaunching(*this, cell);
    }
    // What the model asks of the program (see CentralModelClient), held weakly; the absent client
    // answers until one is set and once it is gone.
    void setClient(std::weak_ptr<CentralModelClient> client) { client_.set(std::move(client)); }
    std::shared_ptr<CentralModelClient> client() const { return client_.get(); }
    // The windows minimized into its palettes, held weakly; none until the program joins them.
    void setMinimizedWindows(std::weak_ptr<MinimizedWindowsAccess> access) { minimizedWindows_ = std::move(access); }
    std::shared_ptr<MinimizedWindowsAccess> minimizedWindows() const { return minimizedWindows_.lock(); }
    // The native part of showing all windows, held weakly; none until the program joins it.
    void setApplicationWindowsRestoration(std::weak_ptr<ApplicationWindowsRestoration> restoration) {
        windowsRestoration_ = std::move(restoration);
    }
    // The native part of showing all windows, after the first step's task: through the joined
    // restoration, else bringing the application forward with all its windows once that task ended.
    std::optional<TaskHandle<void>> restoreApplicationWindowsNatively(const RunningApplicationDescriptor& descriptor,
                                                                      std::optional<TaskHandle<void>> restoring);

    // The Trash cell's Open (`empty` false) and Empty Trash.
    bool canPerformTrashAction(bool empty, const PalettePresentationItem& cell) const {
        return trash_actions::canPerformTrashAction(*this, empty, cell);
    }
    TaskHandle<void> performTrashAction(bool empty, const PalettePresentationItem& cell);

    // Files dragged onto a cell: the operation the drop would make, nothing when the cell takes
    // none of them; and the drop, started at once (false: refused). A failure is logged; the file
    // operations report transfer problems themselves.
    std::optional<ItemDropOperation> dropOperation(const PalettePresentationItem& cell,
                                                   const DropPayload& payload) const;
    bool performDrop(const PalettePresentationItem& cell, DropPayload payload);

    // The primary click on a cell not handled on the spot, and the primary action of a pinned item.
    primary_action::LaunchRequest makeLaunchFeedbackRequest(const ResolvedItem& item) {
        return primary_action::makeLaunchFeedbackRequest(*this, item);
    }
    TaskHandle<void> performPrimaryClick(const PalettePresentationItem& cell, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID, std::uint64_t modifierFlags,
                                         primary_action::LaunchRequest request);
    TaskHandle<void> performPrimaryAction(const ResolvedItem& item, const Uuid& paletteID,
                                          const std::optional<Uuid>& displayRecordID, std::uint64_t modifierFlags,
                                          primary_action::LaunchRequest request);
    // Asked to show a pinned folder's contents in its palette; unanswered without a listener.
    using FolderContentsRequested =
        Signal<const PaletteInstanceID&, const PalettePresentationItemID&, const Url&, FolderContentsStyle>;
    FolderContentsRequested& folderContentsRequested() { return folderContentsRequested_; }

    // What the actions act through.
    const ItemInteractionRouter& router() const { return actions_.router(); }
    RunningApplicationMonitoring& runningApplicationMonitor() const { return runningApplicationMonitor_; }
    ApplicationLaunchFeedback* applicationLaunchFeedback() const { return applicationLaunchFeedback_; }
    DockBadgeMonitoring& dockBadgeMonitor() const { return *dockBadgeMonitor_; }
    const std::function<bool(const Url&, const Url&)>& fileURLsReferToSameItem() const {
        return actions_.fileURLsReferToSameItem();
    }

    // Lost access to pinned items (see ItemAuthorization).
    void requestItemAuthorization(const ResolvedItem& item, const Uuid& paletteID,
                                  const std::optional<Uuid>& displayRecordID, platform::ModifierFlags modifierFlags);
    TaskHandle<void> completeItemFileSelection(const ItemFileSelectionRequest& request,
                                               const PaletteInstanceID& instance, const Url& url);
    // The primary action of an item whose access was restored, with the keys of the first click.
    std::function<Task<void>(ResolvedItem, Uuid paletteID, std::optional<Uuid> displayRecordID,
                             platform::ModifierFlags)>
        performRestoredPrimaryAction;

    // Customization and own-icon requests of palette views (see CustomizationRequests).
    void requestItemCustomization(const PalettePresentationItem& cell, const Uuid& paletteID,
                                  const std::optional<Uuid>& displayRecordID, const Rect& anchorRect);
    void requestSquircleJailbreak(const PalettePresentationItem& cell, const SquircleJailbreakCandidate& candidate,
                                  const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
    // The requests the palette's window presents; with nobody connected, a request is an error.
    using ItemCustomizationRequested = Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&>;
    using SquircleJailbreakRequested =
        Signal<const PaletteInstanceID&, const PaletteItemCustomizationRequest&, const SquircleJailbreakCandidate&>;
    ItemCustomizationRequested& itemCustomizationRequested() { return itemCustomizationRequested_; }
    SquircleJailbreakRequested& squircleJailbreakRequested() { return squircleJailbreakRequested_; }
    // The process a customization of a running application is made from, when it can be told apart.
    const std::function<std::optional<RunningApplicationCustomizationProvenance>(const RunningApplicationDescriptor&)>&
    makeRunningApplicationProvenance() const {
        return makeRunningApplicationProvenance_;
    }

    // Folder and volume item settings (see FolderItemSettings). The folder-contents popups store
    // their sort changes through the first one too.
    void saveFolderContentsSortSettings(const Uuid& itemID, const Uuid& paletteID, FolderContentsStyle style,
                                        const FolderContentsSortSettings& sort);
    void setFolderContentsStyle(const Uuid& itemID, const Uuid& paletteID, std::optional<FolderContentsStyle> style);
    void setFolderIconStyle(const Uuid& itemID, const Uuid& paletteID, FolderIconStyle style);
    void toggleVolumeVisibility(const Uuid& itemID, const Uuid& paletteID);

    // Items without a file, and the shortcut picker's choice (see PaletteAdditions).
    void addDivider(const Uuid& paletteID);
    void addTrash(const Uuid& paletteID);
    void addSpacer(PaletteSpacerKind kind, const Uuid& paletteID);
    bool applyShortcutChoice(ShortcutReference reference, const ShortcutPickerRequest& request);
    TaskHandle<bool> chooseShortcut(ShortcutReference reference, ShortcutPickerRequest request);
    using ShortcutArtworkFetch = std::function<Task<std::optional<Bytes>>(std::string shortcutID, std::int64_t pixels)>;
    // The shortcut's artwork from the shared artwork cache; none without one.
    ShortcutArtworkFetch fetchShortcutArtwork;
    // The contents popup of a pinned folder or volume item; none (with an error line) for any other
    // item, or one whose palette is gone.
    std::shared_ptr<FolderContentsSession> makeFolderContentsSession(const Uuid& itemID, const Uuid& paletteID,
                                                                     const Url& folder, FolderContentsStyle style,
                                                                     const std::optional<std::string>& title);

private:
    std::optional<TaskHandle<void>> bringForwardWithAllWindows(const RunningApplicationDescriptor& descriptor,
                                                               std::optional<TaskHandle<void>> restoring);
    // The closures its windows and controllers call, over the item actions.
    void installActionClosures();
    void markShortcutUnavailable(const std::string& shortcutID);
    void startObserving();
    std::set<Uuid> attachedDisplayRecordIDs() const;
    // Tells every model whether its display is attached: models on displays that are not put their
    // cells off, and those whose display attached lay out now.
    void updateDisplayAttachment();
    static void updateDisplayAttachment(const PaletteModels& models, const std::set<Uuid>& attached);
    void applyIconSettings(bool showsTrash);
    void invalidateApplicationIdentities();
    // A delivery to `models`, the published ones by default.
    ApplicationDeliveryContext deliveryContext(const PaletteModels* models = nullptr);

    ZelmarStore& store_;
    DisplayDirectory& displayDirectory_;
    RunningApplicationMonitoring& runningApplicationMonitor_;
    Executor& mainExecutor_;
    // Paces the reactions that work over every palette; none in tests that give none.
    Clock* clock_;
    PaletteModelFactory factory_;
    RunningApplicationWindowMonitoring* windowMonitor_;
    DockBadgeMonitoring* dockBadgeMonitor_;
    ApplicationCustomizationIdentityService* applicationCustomizationIdentities_;
    ApplicationLaunchFeedback* applicationLaunchFeedback_;

    // Inert stand-ins for the monitors the environment did not give.
    InactiveDockBadges inactiveDockBadges_;

    DockConflictConditions dockConditions_;
    IconPresentationSettings iconSettings_;
    DisplayScopeRequests displayScopes_;
    PaletteModelTable table_;
    Observed<std::set<std::string>> unavailableShortcutIDs_;
    ShortcutState shortcuts_;
    std::unique_ptr<ShortcutArtworkCache> shortcutArtwork_;
    ShortcutRefreshTask shortcutRefresh_;
    ResolutionDelivery resolution_;
    ApplicationDelivery delivery_;
    CentralModelClientHold client_;
    Signal<const PaletteInstanceID&> editPaletteRequested_;
    Signal<const PaletteInstanceID&> toggleEditingRequested_;
    Signal<> raiseEditorsRequested_;
    Signal<> endEditingRequested_;
    Signal<> iconSizingEnded_;
    Signal<const PaletteInstanceID&, bool> paletteContextMenuTracking_;
    Signal<const std::set<std::string>&> applicationIconSourcesChanged_;
    Signal<const std::set<std::string>&> itemIconSourcesChanged_;
    Signal<> appActivationHandled_;
    ItemCustomizationRequested itemCustomizationRequested_;
    SquircleJailbreakRequested squircleJailbreakRequested_;
    std::function<std::optional<RunningApplicationCustomizationProvenance>(const RunningApplicationDescriptor&)>
        makeRunningApplicationProvenance_;
    FolderContentsRequested folderContentsRequested_;
    PaletteCreation creation_;
    std::shared_ptr<ItemResolving> itemStore_;
    std::shared_ptr<ItemEditing> itemEditing_;
    std::shared_ptr<ItemRefresh> refresh_;
    DeferredFirstLaunchEditor deferredFirstLaunchEditor_;

    std::function<std::optional<std::function<void()>>(bool)> beginFinderItemAction_;
    std::weak_ptr<MinimizedWindowsAccess> minimizedWindows_;
    std::weak_ptr<ApplicationWindowsRestoration> windowsRestoration_;
    FolderContentsSessions folderContentsSessions_;
    CentralItemActions actions_{{runningApplicationMonitor_, mainExecutor_, shortcuts_},
                                {table_, [this](const std::string& shortcutID) { markShortcutUnavailable(shortcutID); },
                                 [this] { return std::weak_ptr<const void>(weak_from_this()); }}};
    // The actions' activations reach `appActivationHandled`.
    Connection actionActivations_;

    CentralObservations observations_{{store_, mainExecutor_, displayDirectory_, runningApplicationMonitor_,
                                       *dockBadgeMonitor_, windowMonitor_, applicationCustomizationIdentities_,
                                       itemStore_.get(), clock_}};
    // Locale changes are handled one at a time, in order, by one task.
    LocaleChangeHandling localeChanges_;
    // The decoration of the whole table that every delivery of resolved items asks for: the
    // deliveries of a start, one per palette, share runs.
    CoalescedPass tableDecorations_;
    // The overrides the item store reported and not yet applied: those of a turn, often hundreds
    // as identifiers come in, reach each model in one update.
    std::vector<ResolutionDelivery::Override> pendingOverrides_;
    CoalescedPass overrideDeliveries_;
    // Off once the quit stopped the model following changes.
    bool followsChanges_ = true;
};

} // namespace zelmar
