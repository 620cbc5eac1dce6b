#pragma once

// PaletteWindowController: the object behind one palette on one display. It owns the palette's
// panel (with its frame presentation and hosting view), the ghost window that catches the pointer
// at the edge while the palette auto-hides, the snap-resistance window, the auto-hide driver, the
// palette's subscription at the global pointer monitor, and its companions: the Done button and
// quick edit of edit mode, the tooltip bubble, the first-launch tip, the item-customization popover
// and the folder-contents popup. The coordinator creates one per palette instance through the
// factory the composition root gives it, sets its callbacks, runs a first update pass without
// animation (`applyLayoutSolution`), then `restoreWindows`; it calls `destroy` before it drops the
// controller.
//
// - Nothing is shown by creation; `restoreWindows` orders the panel in.
// - The controller talks back only through the `on…` callbacks; each may be empty.
// - Every closure it hands to its windows, monitors and tasks holds it weakly and does nothing once
//   it is gone; after `destroy` auto-hide events, subscription updates and callbacks change nothing.
// - Presentable: not temporarily ordered out, the global presentation is not hidden and the model is
//   not suppressed. Available: presentable and not being destroyed. It acts on pointer events,
//   tooltips, magnification and its companions only while available.
// - Each companion has one idempotent update that recomputes it from the current state; the update
//   pass runs them in a fixed order (tooltip, first-launch tip, customization, folder contents).
// - Passes over derived state (layout, interaction mode, presented geometry) defer updates of the
//   global pointer subscription to the end of the outermost pass: one update per pass.
// Main thread only.

#include "palette/window/companions/palette_companion_panels.h"
#include "palette/window/controller/item_file_selection.h"
#include "palette/window/controller/palette_window_geometry.h"
#include "palette/window/controller/palette_window_surfaces.h"
#include "palette/window/edit/palette_quick_edit.h"
#include "palette/window/name_shade/palette_name_shade_sampling.h"
#include "palette/window/popovers/palette_popovers.h"
#include "palette/window/tooltip/palette_tooltip_panel.h"

#include "palette/model/palette_model.h"
#include "palette/model/palette_presentation.h"
#include "palette/window/auto_hide/auto_hide_transition.h"
#include "palette/window/auto_hide/palette_auto_hide_driver.h"
#include "palette/window/auto_hide/palette_hover_eligibility.h"
#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette/window/ghost/palette_ghost_view.h"
#include "palette/window/hosting/palette_hosting_view.h"
#include "palette/window/panel/palette_panel.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/pointer_event_memory.h"

#include "display/display_identity.h"
#include "layout/geometry/metrics/edit_button_corner_selection.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "platform/input/pointer_input.h"
#include "platform/system/system_appearance.h"
#include "platform/windows/own_window.h"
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

// What a palette's drop session shows: the drop gap opening among its cells (how far open) and the
// item being dragged out of it.
struct PaletteDropLayout {
    std::optional<GapState> gap;
    double gapScale = 0;
    std::optional<PalettePresentationItemID> hiddenItem;
};

// What every controller of the program shares; all of it outlives the controllers.
struct PaletteWindowControllerServices {
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    PaletteWindowSurfaces* surfaces = nullptr;
    std::shared_ptr<PalettePresentation> presentation;
    // May be null: the palette then follows only the pointer events of its own windows.
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
    platform::WindowServer* windowServer = nullptr;
    platform::PointerInput* pointerInput = nullptr;
    std::int32_t dockWindowLevel = platform::windowLevel(platform::WindowLevelKey::dock);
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
    bool backdropSamplingAvailable = false;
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

    // The coordinator's entry points.
    void applyLayoutSolution(const PaletteFrameSolution& solution, const DisplaySnapshot& screen, bool animated,
                             std::optional<ui::Animation> animation = std::nullopt);
    void destroy();
    void setTemporarilyOrderedOut(bool orderedOut) { isTemporarilyOrderedOut_ = orderedOut; }
    void withdrawWindows();
    void restoreWindows();
    void setDockMaskFrames(std::vector<Rect> frames);
    void updateWindowLevel();
    void applyDragFrame(const Rect& windowFrame);
    void updateDoneButton(std::optional<ui::Animation> animation = std::nullopt);
    void setDoneButtonTemporarilyHidden(bool hidden) { isDoneButtonTemporarilyHidden_ = hidden; }
    void refreshPointerPresence();
    void refreshPointer(const std::string& sourceName);
    void setIsDraggingPalette(bool dragging);
    void contextMenuVisibilityChanged(bool opened);
    // Shows the open panel for the model's pending item file selection request when allowed.
    void updateItemFileSelectionPanel();

    // Companions.
    void updateTooltipPanel();
    void updateFirstLaunchPopover() { popovers_->updateFirstLaunchPopover(); }
    void updateItemCustomizationPopover() { popovers_->updateItemCustomizationPopover(); }
    void updateFolderContentsPopover() { popovers_->updateFolderContentsPopover(); }
    void setIconSizeTooltipVisible(bool visible);
    // Reports the hovered tooltip item when it is a minimized window of a palette that shows them.
    void updateHoveredMinimizedWindow(const std::optional<PalettePresentationItemID>& item);
    // Moves a visible tooltip to its item in a freshly reported geometry.
    void showTooltipForCurrentRequest(const PalettePresentedWindowGeometry& geometry);
    // A folder item asks for its popup; a second request for the open folder closes it.
    void presentFolderContents(const PalettePresentationItemID& itemID, std::shared_ptr<FolderContentsSession> session,
                               FolderContentsStyle style, double listMaxHeightPercent,
                               std::function<void(bool)> filterCaseSensitivityChanged);
    void closeFolderContents() { popovers_->closeFolderContents(); }
    bool handleFolderParentMouseDown(const platform::InputEvent& event) {
        return popovers_->handleFolderParentMouseDown(event);
    }
    // Anchor in the hosting view's flipped space.
    void presentItemCustomization(const PalettePresentationItemID& itemID, const ItemCustomizationTarget& target,
                                  std::shared_ptr<ItemCustomizationPopoverSession> session, const Rect& anchorRect);
    void dismissItemCustomization() { popovers_->dismissItemCustomization(); }
    // Sets the model's name shade from the appearance, the application's appearance and a sampled
    // luminance.
    void applyNameTextShade(const PaletteAppearance& appearance, bool applicationIsDark,
                            std::optional<double> luminance);

    // Geometry services. Window points and frames are relative to the panel's frame (y up) unless
    // said otherwise; item frames are in the hosting view's flipped space (top left, y down).
    PaletteInteractionFrames baseInteractionFrames() const;
    PaletteInteractionFrames interactionFrames() const;
    // Screen space: what edit mode outlines.
    Rect editFrame() const;
    platform::Cursor resizeCursor(PaletteEdge edge) const;
    Rect itemFrame(const PalettePresentationItemID& item, bool requireCurrentItems, const Rect& fallback) const;
    // Whether a window point (flipped) lies in the edit frame but off the palette's content.
    bool pointIsOutsidePresentedContent(Point windowPoint) const;
    // Screen space: where a window of `contentSize` minimized into `item` lands.
    std::optional<Rect> minimizationDestinationFrame(const PalettePresentationItemID& item, bool preferTargetGeometry,
                                                     Size contentSize) const;

    // Questions other subsystems ask.
    Uuid paletteID() const { return model_->id(); }
    const std::shared_ptr<PaletteModel>& model() const { return model_; }
    const DisplaySnapshot& screen() const { return screen_; }
    const std::optional<PaletteFrameSolution>& currentSolution() const { return currentSolution_; }
    bool isConcealed() const;
    bool isRevealed() const { return isRevealed_; }
    bool isTemporarilyOrderedOut() const { return isTemporarilyOrderedOut_; }
    bool isBeingDestroyed() const { return isBeingDestroyed_; }
    int openContextMenuCount() const { return openContextMenuCount_; }
    PalettePanel& panel() { return *panel_; }
    const PalettePanel& panel() const { return *panel_; }
    PaletteHostingView& hostingView() { return *hostingView_; }
    const platform::OwnWindow* ghostWindow() const { return ghostWindow_.get(); }
    const platform::OwnWindow* snapResistanceWindow() const { return snapResistanceWindow_.get(); }
    const PaletteAutoHideDriver& autoHide() const { return *autoHide_; }
    const std::optional<AutoHideTransition>& autoHideTransition() const { return autoHideTransition_; }
    const std::optional<Uuid>& pointerGlobalSubscription() const { return pointerGlobalMonitor_; }
    std::uint64_t globalPointerEvents() const { return globalPointerEvents_; }
    bool hasLocalPointerMonitor() const { return pointerLocalMonitor_.has_value(); }
    bool passesThroughDrawingSpace() const { return passesThroughDrawingSpace_; }
    bool isPointerHoverEligible(Point point);
    // How many pointer events reached the palette's judgement (a duplicate is judged once).
    int judgedPointerEvents() const { return judgedPointerEvents_; }
    // How many subscription updates ran (deferred ones count once, when they run).
    int globalPointerSubscriptionUpdates() const { return globalPointerSubscriptionUpdates_; }
    bool isItemFileSelectionPanelShown() const { return itemFileSelection_->isPanelShown(); }
    const std::optional<PaletteTooltipRequest>& currentTooltipRequest() const { return currentTooltipRequest_; }
    const PaletteTooltipPanel& tooltipPanel() const { return *tooltipPanel_; }
    const DoneEditingButtonPanel& doneButton() const { return *doneButton_; }
    const EditButtonCornerSelection& doneButtonCornerSelection() const { return doneButtonCornerSelection_; }
    PaletteQuickEdit& quickEdit() { return *quickEdit_; }
    const std::optional<FolderContentsPresentation>& folderContentsPresentation() const {
        return popovers_->folderContentsPresentation();
    }
    const std::optional<ItemCustomizationPresentation>& itemCustomizationPresentation() const {
        return popovers_->itemCustomizationPresentation();
    }
    const std::optional<Rect>& coordinatedFrame() const { return coordinatedFrame_; }
    const std::optional<PaletteTargetWindowGeometry>& coordinatedMinimizationTarget() const {
        return coordinatedMinimizationTarget_;
    }

    // Feeds one event the controller's monitors saw (the handlers call it). `continuation`: the
    // hosting view's own handling of a tracking-area event, given the point it is judged at.
    void handleMonitoredPointerEvent(const platform::InputEvent& event, PointerEventSource source,
                                     GlobalPointerSample* global, const std::function<void(Point)>& continuation = {});

private:
    PaletteWindowController(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                            const PaletteWindowControllerServices& services);
    void connect();
    void connectPanel();
    void connectHostingView();
    void connectFramePresentation();
    PalettePopovers::Environment popoverEnvironment();

    // Availability and modes.
    bool isPresentable() const;
    bool isAvailable() const { return !isBeingDestroyed_ && isPresentable(); }
    bool isAutoHideActive() const;
    bool isEditing() const { return model_->editingMode().has_value(); }
    bool isQuickEdit() const;
    bool isPresentationHidden() const;
    bool isApplicationDark() const;
    Point pointerLocation() const;
    double uptime() const;
    Rect presentedFrameOrTransitionTarget() const;
    PalettePopovers::WindowState popoverWindowState() const;

    // Geometry.
    bool usesCurrentItems(const PalettePresentedWindowGeometry& geometry) const;
    Rect flippedFromScreen(const Rect& rect) const;
    Rect screenFromFlipped(const Rect& rect) const;
    Rect referenceFrame() const;
    std::optional<Rect> layoutItemFrame(std::size_t index, const PalettePresentedWindowGeometry* geometry) const;
    Rect backgroundScreenFrame() const;

    // Update pass and derived state.
    void enterPointerUpdateScope() { ++globalPointerUpdateDepth_; }
    void leavePointerUpdateScope();
    void finishAutoHideTransition();
    void updateGhostWindowFrame();
    void updateNameTextShade();
    void updateInteractionMode(std::optional<ui::Animation> animation = std::nullopt);
    void installEditRingOperations();
    void removeEditRingOperations();
    void handlePresentedGeometryChange();
    void resyncPointerState();
    void setTooltipPointer(Point point);
    void clearTooltipPointer();

    // Edit-mode chrome.
    void doneButtonFrameDidChange(const std::optional<Rect>& previous);
    void performDone();
    bool isQuickEditHeldOpen() const;
    void endQuickEdit();

    // Reveal, conceal, level and ordering.
    void enableAutoHide();
    void disableAutoHide();
    void reveal();
    void conceal(bool animated);
    void prepareAutoHideTransition();
    void updateAutoHidePin();
    void updatePointerTracking();
    void updateSnapResistanceWindow();
    void updateMagnificationPointer(std::optional<Point> point, std::optional<ContinuousInstant> instant,
                                    Point location);
    void restoreMagnificationOrdering();
    // The first palette panel of this panel's level in front of it, in the window order.
    std::optional<platform::WindowNumber> palettePanelInFront();

    // Pointer intake, magnification and click-through.
    void updatePointerMonitors();
    bool wantsLocalPointerMonitor() const;
    void removeLocalPointerMonitor();
    void unsubscribeGlobalPointer();
    void updateGlobalPointerSubscription(std::optional<Point> point = std::nullopt);
    void handlePointerLocation(const platform::InputEvent* event, Point point, bool usesCurrentLocation = false,
                               std::optional<ContinuousInstant> instant = std::nullopt);
    bool isPointerButtonHeld(const platform::InputEvent* event = nullptr) const;
    void invalidateHoverSample(bool keepsResult = false);
    bool isTooltipPointerEligible(Point point);
    bool isInMagnificationRegion(Point point) const;
    void updateMagnificationTracking();
    void updateMagnificationDrawingOutset();
    void updateClickThrough(Point point);
    std::vector<Rect> pointerInterestRegions() const;
    void emitTooltipPointer(const platform::InputEvent& event, PointerEventSource source, Point point) const;

    std::shared_ptr<PaletteModel> model_;
    DisplaySnapshot screen_;
    PaletteWindowControllerServices services_;
    std::shared_ptr<PalettePanel> panel_;
    std::shared_ptr<PaletteHostingView> hostingView_;
    std::vector<Rect> dockMaskFrames_;
    std::unique_ptr<platform::OwnWindow> ghostWindow_;
    std::shared_ptr<PaletteGhostView> ghostView_;
    std::unique_ptr<platform::OwnWindow> snapResistanceWindow_;
    std::shared_ptr<PaletteAutoHideDriver> autoHide_;
    std::optional<AutoHideTransition> autoHideTransition_;
    std::shared_ptr<PaletteNameShadeSampling> nameShadeSampling_;
    std::shared_ptr<PaletteQuickEdit> quickEdit_;
    std::optional<platform::MonitorToken> pointerLocalMonitor_;
    std::optional<Uuid> pointerGlobalMonitor_;
    std::uint64_t globalPointerEvents_ = 0;
    std::optional<std::vector<Rect>> cachedGlobalPointerInterestRegions_;
    int globalPointerUpdateDepth_ = 0;
    bool globalPointerUpdateIsPending_ = false;
    std::optional<Point> pendingGlobalPointerPoint_;
    PaletteHoverEligibility hoverEligibility_;
    PointerEventMemory pointerEventMemory_;
    std::optional<PointerHoverSample> pointerHoverSample_;
    bool isDraggingPalette_ = false;
    bool passesThroughDrawingSpace_ = false;
    std::optional<platform::WindowNumber> magnificationOrderingSuccessor_;
    std::optional<Rect> coordinatedFrame_;
    std::optional<Rect> coordinatedBackgroundFrame_;
    std::optional<PaletteFrameSolution> currentSolution_;
    std::optional<PaletteTargetWindowGeometry> coordinatedMinimizationTarget_;
    std::unique_ptr<DoneEditingButtonPanel> doneButton_;
    std::unique_ptr<PaletteTooltipPanel> tooltipPanel_;
    std::unique_ptr<PalettePopovers> popovers_;
    std::shared_ptr<ItemFileSelection> itemFileSelection_;
    std::optional<PaletteTooltipRequest> currentTooltipRequest_;
    bool isIconSizeTooltipVisible_ = false;
    bool isDoneButtonTemporarilyHidden_ = false;
    EditButtonCornerSelection doneButtonCornerSelection_;
    bool isBeingDestroyed_ = false;
    bool isRevealed_ = true;
    bool isTemporarilyOrderedOut_ = false;
    int openContextMenuCount_ = 0;
    std::optional<ZelmarVekMinimizedWindowID> hoveredMinimizedWindowID_;
    int judgedPointerEvents_ = 0;
    int globalPointerSubscriptionUpdates_ = 0;
};

// How the coordinator makes controllers: the composition root binds the shared services.
using PaletteWindowControllerFactory = std::function<std::shared_ptr<PaletteWindowController>(
    std::shared_ptr<PaletteModel> model, DisplaySnapshot screen)>;

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services);

} // namespace zelmar
