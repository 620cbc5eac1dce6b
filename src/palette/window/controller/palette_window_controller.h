#pragma once

// PaletteWindowController: the object behind one palette on one display. It owns the palette's
// panel (with its frame presentation and hosting view) and the parts that drive it, and wires them
// together in one place (`connect`):
//
//   status/           what the window may do now (presentable, available, revealed, menus open)
//   geometry/         where the window stands and the geometric answers asked of it
//   pointer_intake/   the local monitor, the global subscription and the judgement of each event
//   magnifier/        magnification, the drawing outset and click-through of the drawing space
//   presence/         auto-hide reveal and conceal with the ghost window; level and ordering
//   edit_chrome/      the Done button, the edit rings and quick edit
//   tooltip_bubble/   the tooltip bubble and the hovered minimized window
//   name_text_shade/  the automatic shade of the item names
//   update_pass/      the passes that bring every part in line, withdrawal and restoring
//
// plus the item file selection's open panel and the popovers (first-launch tip, item
// customization, folder contents). The coordinator creates one per palette instance through the
// factory the composition root gives it, sets its callbacks, runs a first update pass without
// animation (`applyLayoutSolution`), then `restoreWindows`; it calls `destroy` before it drops the
// controller.
//
// - Nothing is shown by creation; `restoreWindows` orders the panel in.
// - The controller talks back only through the `on…` callbacks; each may be empty.
// - Every closure it and its parts hand to windows, monitors and tasks holds it weakly and does
//   nothing once it is gone; after `destroy` auto-hide events, subscription updates and callbacks
//   change nothing.
// - Presentable: not temporarily ordered out, the global presentation is not hidden and the model is
//   not suppressed. Available: presentable and not being destroyed. It acts on pointer events,
//   tooltips, magnification and its companions only while available.
// - Each companion has one idempotent update that recomputes it from the current state; the update
//   pass runs them in a fixed order (tooltip, first-launch tip, customization, folder contents).
// - Passes over derived state (layout, interaction mode, presented geometry) defer updates of the
//   global pointer subscription to the end of the outermost pass: one update per pass.
// Main thread only.

#include "palette/window/companions/palette_companion_panels.h"
#include "palette/window/controller/edit_chrome/palette_window_edit_chrome.h"
#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/item_file_selection.h"
#include "palette/window/controller/magnifier/palette_window_magnifier.h"
#include "palette/window/controller/name_text_shade/palette_window_name_shade.h"
#include "palette/window/controller/owner_lifetime.h"
#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/controller/pointer_intake/palette_pointer_intake.h"
#include "palette/window/controller/presence/palette_window_ordering.h"
#include "palette/window/controller/presence/palette_window_reveal.h"
#include "palette/window/controller/status/palette_window_status.h"
#include "palette/window/controller/tooltip_bubble/palette_window_tooltip.h"
#include "palette/window/controller/update_pass/palette_window_update_pass.h"
#include "palette/window/popovers/palette_popovers.h"

#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette_model/palette_model.h"
#include "palette_model/palette_presentation.h"

#include "display/display_identity.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "platform/input/pointer_input.h"
#include "platform/system/system_appearance.h"
#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// What every controller of the program shares; all of it outlives the controllers.
struct PaletteWindowControllerServices {
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    PaletteWindowSurfaces* surfaces = nullptr;
    std::shared_ptr<PalettePresentation> presentation;
    // May be null: the palette then follows only the pointer events of its own windows.
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
    platform::WindowServer* windowServer = nullptr;
    // The window the concealed Dock's input routing sends a point to, given the window found
    // there; none without it.
    std::function<std::optional<std::int64_t>(std::int64_t, Point)> dockMaskRoutedWindowNumber;
    platform::PointerInput* pointerInput = nullptr;
    // The application object, whose modal window the panels let through; none without it.
    platform::Application* application = nullptr;
    // The open panel of item file selection; without it no panel is shown.
    platform::FilePanels* filePanels = nullptr;
    // Brings the application forward, ignoring other applications (for the open panel).
    std::function<void()> activateApplication;
    // Whether the application's drag is under way (the drag registry's active drag); the read is
    // observed. Without it no drag is ever under way.
    std::function<bool()> isDragSessionActive;
    // The drop layout of a palette model's drop state; no gap and no hidden item without it.
    std::function<PaletteDropLayout(const PaletteModel&)> dropLayout;
    // The application's effective appearance; light without it.
    platform::SystemAppearance* systemAppearance = nullptr;
    // Live backdrop sampling behind the name labels is available; else the wallpaper is sampled.
    bool baselineSamplingAvailable = false;
    // The wallpaper's luminance behind a screen rectangle of a display; none without it.
    std::function<Task<std::optional<double>>(DisplaySnapshot display, Rect frame)> sampleWallpaperLuminance;
    // The companion panels of each window; inert ones where a factory is empty.
    PaletteCompanionPanelFactories companionPanels;
    // Brings the open file-move conflict and issue windows forward after a press on a palette.
    std::function<void()> restoreMoveWindows;
};

class PaletteWindowController : public std::enable_shared_from_this<PaletteWindowController> {
public:
    using ItemCustomizationPresentation = PalettePopovers::ItemCustomizationPresentation;
    using FolderContentsPresentation = PalettePopovers::FolderContentsPresentation;

    static std::shared_ptr<PaletteWindowController> create(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                                                           const PaletteWindowControllerServices& services);
    ~PaletteWindowController();
    PaletteWindowController(const PaletteWindowController&) = delete;
    PaletteWindowController& operator=(const PaletteWindowController&) = delete;

    // Callbacks the coordinator sets.
    std::function<void(const platform::InputEvent&)> onEditRingDrag;
    std::function<void(const platform::InputEvent&)> onEditRingResize;
    std::function<void()> onToggleEditing;
    // A plain click on the palette background; true when handled.
    std::function<bool()> onPlainClick;
    std::function<void()> onRaiseEditors;
    std::function<void()> onDoneEditing;
    std::function<void()> onQuickEditRequested;
    std::function<void()> onEditPaletteRequested;
    // The user chose a file for the model's item file selection request.
    std::function<void(const ItemFileSelectionRequest&, const Url&)> onItemFileSelection;
    // The area the palette occupies on screen changed.
    std::function<void()> onParavelExclusionFrameChanged;
    // The minimized-window cell under the pointer changed (none: no such cell).
    std::function<void(const std::optional<ZelmarVekMinimizedWindowID>&)> onMinimizedWindowHoverChanged;
    // The window's item views ask to start the item transition of a generation.
    std::function<void(std::uint64_t generation)> onRequestItemTransition;

    // The coordinator's entry points.
    void applyLayoutSolution(const PaletteFrameSolution& solution, const DisplaySnapshot& screen, bool animated,
                             std::optional<ui::Animation> animation = std::nullopt) {
        updatePass_->applyLayoutSolution(solution, screen, animated, std::move(animation));
    }
    void destroy();
    void setTemporarilyOrderedOut(bool orderedOut) { status_->setTemporarilyOrderedOut(orderedOut); }
    void withdrawWindows() { updatePass_->withdrawWindows(); }
    void restoreWindows() { updatePass_->restoreWindows(); }
    void setDockMaskFrames(std::vector<Rect> frames) { ordering_->setDockMaskFrames(std::move(frames)); }
    void updateWindowLevel() { ordering_->updateWindowLevel(); }
    void applyDragFrame(const Rect& windowFrame) { updatePass_->applyDragFrame(windowFrame); }
    void updateDoneButton(std::optional<ui::Animation> animation = std::nullopt) {
        editChrome_->updateDoneButton(std::move(animation));
    }
    // Keeps the Done button out of the way while a gesture runs (a move drag, a resize-ring drag)
    // and brings it back after: the pointer's presence, the button and the first-launch tip are
    // judged anew at once, and the companion switcher hears of the exclusion frame.
    void setDoneButtonTemporarilyHidden(bool hidden) {
        editChrome_->setDoneButtonTemporarilyHidden(hidden);
        refreshPointerPresence();
        updateDoneButton();
        updateFirstLaunchPopover();
        if (onParavelExclusionFrameChanged) {
            onParavelExclusionFrameChanged();
        }
    }
    void refreshPointerPresence() { editChrome_->refreshPointerPresence(); }
    // Judges the pointer where it is now as if `event` had arrived; `sourceName` says who asked,
    // for reading logs.
    void refreshPointer(const std::optional<platform::InputEvent>& event, const std::string& sourceName);
    void setIsDraggingPalette(bool dragging) { pointer_->setIsDraggingPalette(dragging); }
    void contextMenuVisibilityChanged(bool opened);
    // Shows the open panel for the model's pending item file selection request when allowed.
    void updateItemFileSelectionPanel() { itemFileSelection_->update(); }

    // Companions.
    void updateTooltipPanel() { tooltip_->update(); }
    void updateFirstLaunchPopover() { popovers_->updateFirstLaunchPopover(); }
    void updateItemCustomizationPopover() { popovers_->updateItemCustomizationPopover(); }
    void updateFolderContentsPopover() { popovers_->updateFolderContentsPopover(); }
    void setIconSizeTooltipVisible(bool visible) { tooltip_->setIconSizeTooltipVisible(visible); }
    // Reports the hovered tooltip item when it is a minimized window of a palette that shows them.
    void updateHoveredMinimizedWindow(const std::optional<PalettePresentationItemID>& item) {
        tooltip_->updateHoveredMinimizedWindow(item);
    }
    // Moves a visible tooltip to its item in a freshly reported geometry.
    void showTooltipForCurrentRequest(const PalettePresentedWindowGeometry& geometry) {
        tooltip_->showForCurrentRequest(geometry);
    }
    // A folder item asks for its popup; a second request for the open folder closes it.
    void presentFolderContents(const PalettePresentationItemID& itemID, std::shared_ptr<FolderContentsSession> session,
                               FolderContentsStyle style, double listMaxHeightPercent,
                               std::function<void(bool)> filterCaseSensitivityChanged) {
        popovers_->presentFolderContents(itemID, std::move(session), style, listMaxHeightPercent,
                                         std::move(filterCaseSensitivityChanged));
    }
    void closeFolderContents() { popovers_->closeFolderContents(); }
    bool handleFolderParentMouseDown(const platform::InputEvent& event) {
        return popovers_->handleFolderParentMouseDown(event);
    }
    // Anchor in the hosting view's flipped space.
    void presentItemCustomization(const PalettePresentationItemID& itemID, const ItemCustomizationTarget& target,
                                  std::shared_ptr<ItemCustomizationPopoverSession> session, const Rect& anchorRect) {
        popovers_->presentItemCustomization(itemID, target, std::move(session), anchorRect);
    }
    void dismissItemCustomization() { popovers_->dismissItemCustomization(); }
    // The customization's session ended: the popover goes, and what it held back comes back.
    void endItemCustomization() {
        popovers_->endItemCustomization();
        refreshPointerPresence();
        updateTooltipPanel();
        updateFirstLaunchPopover();
    }
    // Sets the model's name shade from the appearance, the application's appearance and a sampled
    // luminance.
    void applyNameTextShade(const PaletteAppearance& appearance, bool applicationIsDark,
                            std::optional<double> luminance) {
        nameShade_->apply(appearance, applicationIsDark, luminance);
    }

    // Geometry services. Window points and frames are relative to the panel's frame (y up) unless
    // said otherwise; item frames are in the hosting view's flipped space (top left, y down).
    PaletteInteractionFrames baseInteractionFrames() const { return geometry_->baseInteractionFrames(); }
    PaletteInteractionFrames interactionFrames() const { return geometry_->interactionFrames(); }
    // Screen space: what edit mode outlines.
    Rect editFrame() const { return geometry_->editFrame(); }
    platform::Cursor resizeCursor(PaletteEdge edge) const { return geometry_->resizeCursor(edge); }
    Rect itemFrame(const PalettePresentationItemID& item, bool requireCurrentItems, const Rect& fallback) const {
        return geometry_->itemFrame(item, requireCurrentItems, fallback);
    }
    // Whether a window point (flipped) lies in the edit frame but off the palette's content.
    bool pointIsOutsidePresentedContent(Point windowPoint) const {
        return geometry_->pointIsOutsidePresentedContent(windowPoint);
    }
    // Screen space: where a window of `contentSize` minimized into `item` lands.
    std::optional<Rect> minimizationDestinationFrame(const PalettePresentationItemID& item, bool preferTargetGeometry,
                                                     Size contentSize) const {
        return geometry_->minimizationDestinationFrame(item, preferTargetGeometry, contentSize);
    }

    // Questions other subsystems ask.
    Uuid paletteID() const { return model_->id(); }
    const std::shared_ptr<PaletteModel>& model() const { return model_; }
    const DisplaySnapshot& screen() const { return geometry_->screen(); }
    const std::optional<PaletteFrameSolution>& currentSolution() const { return geometry_->solution(); }
    bool isConcealed() const { return geometry_->isConcealed(); }
    bool isRevealed() const { return status_->isRevealed(); }
    bool isTemporarilyOrderedOut() const { return status_->isTemporarilyOrderedOut(); }
    bool isBeingDestroyed() const { return status_->isBeingDestroyed(); }
    int openContextMenuCount() const { return status_->openContextMenuCount(); }
    PalettePanel& panel() { return *panel_; }
    const PalettePanel& panel() const { return *panel_; }
    PaletteHostingView& hostingView() { return *hostingView_; }
    const platform::OwnWindow* ghostWindow() const { return reveal_->ghostWindow(); }
    const platform::OwnWindow* snapResistanceWindow() const { return ordering_->snapResistanceWindow(); }
    const PaletteAutoHideDriver& autoHide() const { return reveal_->autoHide(); }
    const std::optional<AutoHideTransition>& autoHideTransition() const { return reveal_->transition(); }
    const std::optional<Uuid>& pointerGlobalSubscription() const { return pointer_->subscription().subscription(); }
    std::uint64_t globalPointerEvents() const { return pointer_->subscription().events(); }
    const std::optional<std::vector<Rect>>& pointerInterestRegions() const {
        return pointer_->subscription().interestRegions();
    }
    bool hasLocalPointerMonitor() const { return pointer_->hasLocalMonitor(); }
    bool passesThroughDrawingSpace() const { return magnifier_->passesThroughDrawingSpace(); }
    bool isPointerHoverEligible(Point point) { return pointer_->isPointerHoverEligible(point); }
    // How many pointer events reached the palette's judgement (a duplicate is judged once).
    int judgedPointerEvents() const { return pointer_->judgedPointerEvents(); }
    // How many subscription updates ran (deferred ones count once, when they run).
    int globalPointerSubscriptionUpdates() const { return pointer_->subscription().updates(); }
    bool isItemFileSelectionPanelShown() const { return itemFileSelection_->isPanelShown(); }
    // Whether the window shows item views, which ask for their item transitions themselves.
    bool showsItemViews() const { return services_.surfaces->showsItemViews(); }
    const std::optional<PaletteTooltipRequest>& currentTooltipRequest() const { return tooltip_->request(); }
    const TooltipPanelController& tooltipPanel() const { return tooltip_->tooltipPanel(); }
    const DoneEditingButtonPanel& doneButton() const { return editChrome_->doneButton(); }
    const EditButtonCornerSelection& doneButtonCornerSelection() const {
        return editChrome_->doneButtonCornerSelection();
    }
    const PaletteQuickEdit& quickEdit() const { return editChrome_->quickEdit(); }
    const std::optional<FolderContentsPresentation>& folderContentsPresentation() const {
        return popovers_->folderContentsPresentation();
    }
    const std::optional<ItemCustomizationPresentation>& itemCustomizationPresentation() const {
        return popovers_->itemCustomizationPresentation();
    }
    const std::optional<Rect>& coordinatedFrame() const { return updatePass_->coordinatedFrame(); }
    const std::optional<PaletteTargetWindowGeometry>& coordinatedMinimizationTarget() const {
        return updatePass_->coordinatedMinimizationTarget();
    }

    // Feeds one event the controller's monitors saw (the handlers call it). `continuation`: the
    // hosting view's own handling of a tracking-area event, given the point it is judged at.
    void handleMonitoredPointerEvent(const platform::InputEvent& event, PointerEventSource source,
                                     GlobalPointerSample* global, const std::function<void(Point)>& continuation = {}) {
        pointer_->handleMonitoredPointerEvent(event, source, global, continuation);
    }

private:
    PaletteWindowController(std::shared_ptr<PaletteModel> model, const PaletteWindowControllerServices& services)
        : model_(std::move(model)), services_(services) {}
    // Makes the parts and wires them to each other, to the panel, the hosting view and the frame
    // presentation, and to the callbacks.
    void connect(DisplaySnapshot screen);
    void makePanel();
    void makeParts(DisplaySnapshot screen, PaletteCompanionPanels panels);
    void connectFramePresentation();
    void connectHostingView();
    void connectPanel();
    std::function<const std::optional<AutoHideTransition>&()> autoHideTransitionReader();
    std::function<void()> pointerInterestDidChange();
    PaletteWindowReveal::Environment revealEnvironment();
    PaletteWindowOrdering::Environment orderingEnvironment();
    PalettePointerIntake::Environment pointerIntakeEnvironment();
    PaletteWindowMagnifier::Environment magnifierEnvironment();
    PaletteWindowTooltip::Environment tooltipEnvironment();
    PaletteWindowEditChrome::Environment editChromeEnvironment();
    PalettePopovers::Environment popoverEnvironment();
    PalettePopovers::WindowState popoverWindowState() const;
    ItemFileSelection::Environment itemFileSelectionEnvironment();
    void notifyExclusionFrameChanged() const;

    std::shared_ptr<PaletteModel> model_;
    PaletteWindowControllerServices services_;
    OwnerLifetime lifetime_;
    std::shared_ptr<PalettePanel> panel_;
    std::shared_ptr<PaletteHostingView> hostingView_;
    // The parts, each borrowing those made before it.
    std::unique_ptr<PaletteWindowStatus> status_;
    std::unique_ptr<PaletteWindowGeometryServices> geometry_;
    std::unique_ptr<PaletteWindowReveal> reveal_;
    std::unique_ptr<PaletteWindowOrdering> ordering_;
    std::unique_ptr<PalettePointerIntake> pointer_;
    std::unique_ptr<PaletteWindowMagnifier> magnifier_;
    std::unique_ptr<PaletteWindowTooltip> tooltip_;
    std::unique_ptr<PaletteWindowEditChrome> editChrome_;
    std::unique_ptr<PaletteWindowNameShade> nameShade_;
    std::unique_ptr<PalettePopovers> popovers_;
    std::shared_ptr<ItemFileSelection> itemFileSelection_;
    std::unique_ptr<PaletteWindowUpdatePass> updatePass_;
};

// How the coordinator makes controllers: the composition root binds the shared services.
using PaletteWindowControllerFactory = std::function<std::shared_ptr<PaletteWindowController>(
    std::shared_ptr<PaletteModel> model, DisplaySnapshot screen)>;

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services);

} // namespace zelmar
