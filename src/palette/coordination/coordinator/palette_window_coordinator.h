#pragma once

// PaletteWindowCoordinator: the one owner of the palette windows, one PaletteWindowController per
// palette instance (palette and display record), and of the layout state of all palettes.
//
// - The layout refresh (`refreshLayout`) is the one place where palette configurations, palette
//   models, displays and settings become window geometry. Once started, it runs under observation
//   tracking: the first change of anything it read schedules one re-run on the main executor (a
//   generation number drops notices of an abandoned tracking), so one change costs one refresh
//   (ObservedLayoutRefresh).
// - A window is created once a refresh lays its instance out and the palette is ready for its
//   first presentation (items resolved, identities known, icons prepared, or 5 s passed), and
//   closed by the first refresh that no attached display produces it in. A window is never shown
//   before it has a solved frame. Windows are made a few per turn (WindowCreationPacing): a
//   refresh makes the first share, a posted job each next one, with the newest placement.
// - What asks for a refresh from outside the tracked one (a palette that became ready, a change
//   notice of the tracked refresh) and the icon-source pass share runs of a CoalescedPass each, so
//   the changes of a thousand palettes coming one by one cost a bounded share of the main thread.
// - While the displays are unsettled, or the first presentation waits for the Dock reservation,
//   every window is withdrawn and (while unsettled) nothing is laid out; afterwards they return
//   without animation.
// - Geometry is published after every refresh and whenever a window's area changes: to the
//   minimization coordinator, the Dock mask (window levels), the space reservation and, when the
//   frames changed, the companion switcher. A refresh, a share of windows made and the windows
//   withdrawn or restored together publish once; a single window's change publishes in a later turn,
//   with the changes of the windows that come before it.
// - Item transitions that windows ask for start together, one animated batch a main turn
//   (PaletteItemTransitionScheduler).
// - Every closure it installs holds it weakly and does nothing once it is gone; destroying it
//   cancels its tasks and releases its windows.
// Main thread only, except `noteNativeDragSessionDidEnd`.

#include "palette/coordination/drag/palette_drag_tracking.h"
#include "palette/coordination/layout/display_layout_pass.h"
#include "palette/coordination/layout/observed_layout_refresh.h"
#include "palette/coordination/panels/companion_panels.h"
#include "palette/coordination/presentation/initial_presentation.h"
#include "palette/coordination/presentation/window_creation_pacing.h"
#include "palette/coordination/publication/palette_geometry_publication.h"
#include "palette/coordination/publication/palette_geometry_update_gate.h"
#include "palette/coordination/publication/paravel_palette_frame.h"
#include "palette/coordination/sizing/icon_size_sessions.h"
#include "palette/coordination/transitions/palette_item_transition_scheduler.h"

#include "palette/window/controller/palette_window_controller.h"

#include "central/zelmar_model.h"
#include "display/display_directory.h"
#include "display/dock_geometry.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/coalesced_pass.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/turn_share.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

struct PaletteWindowCoordinatorServices {
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    std::shared_ptr<ZelmarModel> model;
    DisplayDirectory* displayDirectory = nullptr;
    ZelmarStore* store = nullptr;
    // The global presentation of palettes; palettes count as shown normally without it.
    std::shared_ptr<PalettePresentation> presentation;
    PaletteWindowControllerFactory makeController;
    std::shared_ptr<ItemIconPreparing> icons;
    std::function<ItemCustomizationAppearance()> appearance;
    // Resolves a palette's saved items before its first presentation; by default the central
    // model's resolution of that palette.
    std::function<Task<void>(Uuid paletteID)> resolveInitialItems;
    Duration iconPreparationTimeout = std::chrono::seconds(5);
    // The tracking loops of the resize ring and the move drag, and the pointer they follow.
    platform::EventLoop* eventLoop = nullptr;
    platform::PointerInput* pointerInput = nullptr;
    // The anchor marker of a whole-palette drag: its window and the edit outline's triangle
    // (edge, anchor, bumped, usable area, content rectangle) to its corners; no marker without either.
    PaletteWindowSurfaces* surfaces = nullptr;
    std::function<std::vector<Point>(PaletteEdge, PaletteAnchor, bool, const Rect&, const Rect&)> anchorMarkerTriangle;
    // Hands a change notice to the main executor; by default a run of the coordinator's refresh
    // pass takes it.
    std::function<void(std::function<void()>)> scheduleObservationChange;
    // The folder-contents popups the windows were given, for the settings that reach all of them.
    std::shared_ptr<FolderContentsPopupPanels> folderContentsPopups;
};

class PaletteWindowCoordinator : public std::enable_shared_from_this<PaletteWindowCoordinator> {
public:
    using Controllers = std::map<PaletteInstanceID, std::shared_ptr<PaletteWindowController>>;

    static std::shared_ptr<PaletteWindowCoordinator> create(PaletteWindowCoordinatorServices services);
    ~PaletteWindowCoordinator();
    PaletteWindowCoordinator(const PaletteWindowCoordinator&) = delete;
    PaletteWindowCoordinator& operator=(const PaletteWindowCoordinator&) = delete;

    // What the palettes' geometry tells others (palette_geometry_publication.h): the frames of the
    // presented palettes for the companion switcher, a change the space reservation looks at, and
    // the record id of a display whose palettes' frames changed (a palette moved, grew, shrank, came
    // or went), so that the editor there keeps clear of them.
    Signal<const std::vector<ParavelPaletteFrame>&>& paravelPaletteFramesChanged() {
        return paravelPaletteFramesChanged_;
    }
    Signal<>& spaceReservationGeometryChanged() { return spaceReservationGeometryChanged_; }
    Signal<const Uuid&>& displayPaletteFramesChanged() { return displayPaletteFramesChanged_; }
    // Requests of the palette windows that the editor answers: edit mode of a palette toggled, the
    // editors brought forward (also after a whole-palette drag), editing ended.
    Signal<const PaletteInstanceID&>& editingToggleRequested() { return editingToggleRequested_; }
    Signal<>& editorsRaiseRequested() { return editorsRaiseRequested_; }
    Signal<>& editingEndRequested() { return editingEndRequested_; }

    // Lifecycle and gates.
    void start();
    void refreshObservedLayout(bool animated);
    void setInitialPresentationDeferred(bool deferred);
    void beginWaitingForDisplayConfiguration();
    void displayConfigurationDidSettle();
    // Any thread: the program's native drag session ended.
    void noteNativeDragSessionDidEnd();
    // The program quits: the windows waiting to be made are dropped and no refresh makes another;
    // those made stay until they are released. A quit after a start of a thousand palettes went on
    // making their windows while it waited for the Dock.
    void stopMakingWindows();
    bool makesWindows() const { return !stopsMakingWindows_; }
    // The program quits, after `stopMakingWindows`: every window is closed at once and nothing is
    // laid out, published or drawn any more, so that the wait for the Dock runs nothing of the
    // palettes beside it. The controllers stay, closed, until the coordinator goes. A quit after a
    // start of a thousand palettes laid them out and painted them while it waited for the Dock.
    void closeWindowsForQuit();
    bool hasClosedWindowsForQuit() const { return hasClosedWindowsForQuit_; }

    // The layout refresh. Of the palettes without a window whose items and identities are known, it
    // asks at most this many whether they are ready for their first one, and fewer once the turn's
    // share is spent (TurnShare); the others are asked by the next refreshes, one asked for at its
    // end. Asking prepares a palette's icons, which for a thousand palettes held one turn for a third
    // of a second; the first palettes laid out are asked first, so their icons are prepared first.
    // A palette still waiting for its items answers at once and is asked by every refresh.
    static constexpr std::size_t kReadinessChecksPerRefresh = 64;
    void refreshLayout(bool animated);

    // Geometry publication and routing.
    void publishPaletteGeometry();
    void setDockMaskFrames(std::vector<Rect> frames) { publication_.setDockMaskFrames(std::move(frames)); }
    std::map<PaletteInstanceID, Rect> presentedPaletteFrames() const { return publication_.presentedPaletteFrames(); }
    std::vector<Rect> paletteExclusionFrames(const Uuid& displayRecordID) {
        return publication_.paletteExclusionFrames(displayRecordID);
    }
    void resetPublishedPaletteFrames() { publication_.resetPublishedPaletteFrames(); }
    // An item customization of the instance ended: its window re-evaluates the pointer.
    void endItemCustomization(const PaletteInstanceID& instance);

    // Live icon sizing.
    void setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive) {
        iconSizing_->setIconSizeSliderActive(instance, isActive);
    }
    void saveResizedPlacement(const PaletteInstanceID& instance) { iconSizing_->saveResizedPlacement(instance); }
    void endIconSizeInteractions() { iconSizing_->endIconSizeInteractions(); }
    // Before the editor changes a palette's displays: its shown placement, stored for its display.
    void persistResolvedPlacement(const PaletteModel& model);

    // The move drag of a whole palette; returns once the button is released.
    void beginPaletteDrag(PaletteWindowController& window, const platform::InputEvent& mouseDown) {
        drag_->beginPaletteDrag(window, mouseDown);
    }
    void finishPaletteDrag(PaletteWindowController& window) { drag_->finishPaletteDrag(window); }

    // Item transitions and the minimized-window hooks.
    void requestItemTransition(const PaletteInstanceID& instance, std::uint64_t generation);
    void flushItemTransitionBatch();
    void layoutWindowsNow();
    bool restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) const;
    void startRestoreLayout(const ZelmarVekMinimizedWindowID& window);

    // The folder-contents popup of an instance's window, with the global filter case sensitivity
    // and list height; without a window the request is logged and its session closed.
    void showFolderContents(const PaletteInstanceID& instance, const PalettePresentationItemID& itemID,
                            std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style);

    // State others read.
    const Controllers& controllers() const { return controllers_; }
    PaletteWindowController* controller(const PaletteInstanceID& instance) const;
    const LayoutHistories& layoutHistory() const { return memory_.history; }
    const LayoutMemory& layoutMemory() const { return memory_; }
    const std::vector<Rect>& dockMaskFrames() const { return publication_.dockMaskFrames(); }
    bool isWaitingForDisplayConfiguration() const { return isWaitingForDisplayConfiguration_; }
    bool isInitialPresentationDeferred() const { return isInitialPresentationDeferred_; }
    bool isObservationArmed() const { return observedLayout_->isArmed(); }
    bool hasStarted() const { return observedLayout_->hasStarted(); }
    bool hasPendingInitialIconPreparation() const { return initialPresentation_->hasPendingDeadlines(); }
    const InitialPresentation& initialPresentation() const { return *initialPresentation_; }
    const std::optional<PaletteInstanceID>& draggingInstanceID() const { return drag_->draggingInstanceID(); }
    const std::set<PaletteInstanceID>& activeIconSizeSliderInstanceIDs() const {
        return iconSizing_->activeInstanceIDs();
    }
    const IconSizeSessions& iconSizing() const { return *iconSizing_; }
    // How many refreshes laid palettes out (those that returned at once do not count).
    std::uint64_t layoutPassCount() const { return layoutPassCount_; }
    // The windows waiting for a later turn to be made.
    const WindowCreationPacing& windowPacing() const { return windowPacing_; }

    // Where the palettes' cells for minimized windows stand may have changed: a layout, a move or
    // the end of a batch of item transitions.
    Signal<>& minimizationGeometryChanged() { return minimizationGeometryChanged_; }

private:
    explicit PaletteWindowCoordinator(PaletteWindowCoordinatorServices services);
    void composeParts();

    void armIconSourceObservation();
    // A refresh asked for from outside the tracked one, in the next run of the refresh pass.
    void requestRefresh();
    void runRefreshPass();
    // Makes the next share of the waiting windows and, while some wait, asks for a later turn.
    void makeDueWindows();
    // Whether the queued windows wait for a later turn, the turn's share being spent.
    bool windowsWaitForALaterTurn();
    void scheduleWindowShare();
    // A window's area changed: published with the batch it is part of, else in a later turn.
    void requestPaletteGeometryPublication();

    // Window lifecycle.
    void makeWindow(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen);
    void installCallbacks(PaletteWindowController& controller, const PaletteInstanceID& instance);
    void closeWindow(const PaletteInstanceID& instance);
    void applyWindowPlacement(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen);
    // Asks a palette without a window whether it is ready, unless it would prepare its icons and the
    // refresh may ask no more, and offers its window when it is; answers whether it did.
    bool offerIfReady(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen);
    bool mayCheckReadiness();
    // Reads, tracked, what the window's presentation follows.
    void readWindowState(const PaletteWindowPlacement& placement);
    void scheduleDragCompletion();

    PaletteWindowCoordinatorServices services_;
    ZelmarModel& model_;
    DisplayDirectory& displayDirectory_;
    std::shared_ptr<InitialPresentation> initialPresentation_;
    std::shared_ptr<IconSizeSessions> iconSizing_;
    std::shared_ptr<ObservedLayoutRefresh> observedLayout_;
    std::shared_ptr<PaletteItemTransitionScheduler> itemTransitions_;

    bool isWaitingForDisplayConfiguration_ = false;
    bool isInitialPresentationDeferred_ = false;
    bool isIconSourceObservationArmed_ = false;
    ObservationHandle iconSourceObservation_;
    std::optional<TaskHandle<void>> dragCompletionTask_;

    Signal<> minimizationGeometryChanged_;
    Signal<const std::vector<ParavelPaletteFrame>&> paravelPaletteFramesChanged_;
    Signal<> spaceReservationGeometryChanged_;
    Signal<const Uuid&> displayPaletteFramesChanged_;
    Signal<const PaletteInstanceID&> editingToggleRequested_;
    Signal<> editorsRaiseRequested_;
    Signal<> editingEndRequested_;
    Controllers controllers_;
    LayoutMemory memory_;
    PaletteGeometryPublication publication_{{services_, controllers_, model_, displayDirectory_,
                                             isWaitingForDisplayConfiguration_, [this] { refreshLayout(false); }},
                                            {minimizationGeometryChanged_, spaceReservationGeometryChanged_,
                                             paravelPaletteFramesChanged_, displayPaletteFramesChanged_}};
    // Made with the other parts, once the coordinator can be held weakly.
    std::unique_ptr<PaletteDragTracking> drag_;
    std::uint64_t layoutPassCount_ = 0;
    WindowCreationPacing windowPacing_;
    bool isWindowShareScheduled_ = false;
    // The readiness checks the running refresh may still make, and whether it left palettes unasked.
    std::size_t readinessChecksLeft_ = 0;
    bool leftPalettesUnasked_ = false;
    bool stopsMakingWindows_ = false;
    bool hasClosedWindowsForQuit_ = false;
    bool pacesObservationChanges_ = false;
    // The change notice of the tracked refresh that waits for the refresh pass, and whether a
    // refresh was asked for besides.
    std::function<void()> pendingObservationChange_;
    bool isRefreshRequested_ = false;
    TurnShare::Waits windowWaits_;
    std::unique_ptr<CoalescedPass> refreshPass_;
    std::unique_ptr<CoalescedPass> publicationPass_;
    std::unique_ptr<CoalescedPass> iconSourcePass_;
};

} // namespace zelmar
