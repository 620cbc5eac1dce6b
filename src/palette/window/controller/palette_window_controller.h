#pragma once

// PaletteWindowController: the object behind one palette on one display. It owns the palette's
// panel (with its frame presentation and hosting view), the ghost window that catches the pointer
// at the edge while the palette auto-hides, the snap-resistance window, the auto-hide driver and
// the palette's subscription at the global pointer monitor. The coordinator creates one per
// palette instance through the factory the composition root gives it, sets its callbacks, runs a
// first update pass without animation (`applyLayoutSolution`), then `restoreWindows`; it calls
// `destroy` before it drops the controller.
//
// - Nothing is shown by creation; `restoreWindows` orders the panel in.
// - The controller talks back only through the `on…` callbacks; each may be empty.
// - Every closure it hands to its windows, monitors and tasks holds it weakly and does nothing once
//   it is gone; after `destroy` auto-hide events, subscription updates and callbacks change nothing.
// - Availability: it acts on pointer events only while not being destroyed, not temporarily
//   ordered out, the global presentation is not hidden and the model is not suppressed.
// Main thread only.

#include "palette/window/controller/item_file_selection.h"
#include "palette/window/controller/palette_window_geometry.h"
#include "palette/window/controller/palette_window_surfaces.h"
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

#include "display/display_identity.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "platform/input/pointer_input.h"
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
};

class PaletteWindowController : public std::enable_shared_from_this<PaletteWindowController> {
public:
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
    // The area the palette occupies on screen changed.
    std::function<void()> onParavelExclusionFrameChanged;
    // The minimized-window cell under the pointer changed (none: no such cell).
    std::function<void(const std::optional<ZelmarVekMinimizedWindowID>&)> onMinimizedWindowHoverChanged;
    // The user chose a file for the model's item file selection request.
    std::function<void(const ItemFileSelectionRequest&, const Url&)> onItemFileSelection;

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
    void refreshPointerPresence();
    void refreshPointer(const std::string& sourceName);
    void setIsDraggingPalette(bool dragging);
    void contextMenuVisibilityChanged(bool opened);
    void setDoneButtonTemporarilyHidden(bool hidden);
    // Shows the open panel for the model's pending item file selection request when allowed.
    void updateItemFileSelectionPanel();
    // Places or hides the tooltip bubble: the icon size while it is being edited, else the current
    // request's item.
    void updateTooltipPanel();
    void setIconSizeTooltipVisible(bool visible);
    // Reports the hovered tooltip item when it is a minimized window of a palette that shows them.
    void updateHoveredMinimizedWindow(const std::optional<PalettePresentationItemID>& item);
    // Moves a visible tooltip to its item in a freshly reported geometry.
    void showTooltipForCurrentRequest(const PalettePresentedWindowGeometry& geometry);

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
    bool isPointerHoverEligible(Point point);
    // How many pointer events reached the palette's judgement (a duplicate is judged once).
    int judgedPointerEvents() const { return judgedPointerEvents_; }
    bool isItemFileSelectionPanelShown() const { return itemFileSelection_->isPanelShown(); }
    const std::optional<PaletteTooltipRequest>& currentTooltipRequest() const { return currentTooltipRequest_; }
    const PaletteTooltipPanel& tooltipPanel() const { return *tooltipPanel_; }
    // Feeds one event the controller's monitors saw (the handlers call it).
    void handleMonitoredPointerEvent(const platform::InputEvent& event, GlobalPointerSample* global);

private:
    // One pointer event, as two paths may deliver it.
    struct PointerEventKey {
        std::int64_t number = 0;
        double timestamp = 0;
        platform::EventType type = platform::EventType::mouseMoved;
        std::int64_t windowNumber = 0;
        Point location;
        std::uint64_t modifiers = 0;
        bool operator==(const PointerEventKey&) const = default;
    };

    PaletteWindowController(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                            const PaletteWindowControllerServices& services);
    void connect();

    // Availability and modes.
    bool isPresentable() const;
    bool isAvailable() const { return !isBeingDestroyed_ && isPresentable(); }
    bool isAutoHideActive() const;
    bool isEditing() const { return model_->editingMode().has_value(); }
    bool isPresentationHidden() const;
    Point pointerLocation() const;

    // Geometry.
    bool usesCurrentItems(const PalettePresentedWindowGeometry& geometry) const;
    Rect flippedFromScreen(const Rect& rect) const;
    Rect screenFromFlipped(const Rect& rect) const;
    Rect referenceFrame() const;
    std::optional<Rect> layoutItemFrame(std::size_t index, const PalettePresentedWindowGeometry* geometry) const;

    // Update pass and derived state.
    void enterPointerUpdateScope() { ++globalPointerUpdateDepth_; }
    void leavePointerUpdateScope();
    void finishAutoHideTransition();
    void updateGhostWindowFrame();
    void updateInteractionMode();
    void handlePresentedGeometryChange();

    // Reveal, conceal, level and ordering.
    void enableAutoHide();
    void disableAutoHide();
    void reveal();
    void conceal(bool animated);
    void prepareAutoHideTransition();
    void updateAutoHidePin();
    void updatePointerTracking();
    void updateSnapResistanceWindow();
    void updateMagnificationPointer(std::optional<Point> point, Point location);
    void restoreMagnificationOrdering();

    // Pointer intake.
    void updatePointerMonitors();
    bool wantsPointerMonitoring() const;
    void removeLocalPointerMonitor();
    void unsubscribeGlobalPointer();
    void updateGlobalPointerSubscription(std::optional<Point> point = std::nullopt);
    void handlePointerLocation(Point point);
    bool isPointerButtonHeld() const;
    bool isInMagnificationRegion(Point point) const;
    std::vector<Rect> pointerInterestRegions() const;

    std::shared_ptr<PaletteModel> model_;
    DisplaySnapshot screen_;
    PaletteWindowControllerServices services_;
    std::shared_ptr<PalettePanel> panel_;
    std::shared_ptr<PaletteHostingView> hostingView_;
    std::unique_ptr<platform::OwnWindow> ghostWindow_;
    std::shared_ptr<PaletteGhostView> ghostView_;
    std::unique_ptr<platform::OwnWindow> snapResistanceWindow_;
    std::shared_ptr<PaletteAutoHideDriver> autoHide_;
    std::shared_ptr<ItemFileSelection> itemFileSelection_;
    std::unique_ptr<PaletteTooltipPanel> tooltipPanel_;
    std::optional<PaletteTooltipRequest> currentTooltipRequest_;
    bool isIconSizeTooltipVisible_ = false;
    std::optional<ZelmarVekMinimizedWindowID> hoveredMinimizedWindowID_;
    PaletteHoverEligibility hoverEligibility_;
    std::optional<AutoHideTransition> autoHideTransition_;
    std::optional<PaletteFrameSolution> currentSolution_;
    std::vector<Rect> dockMaskFrames_;
    std::optional<platform::MonitorToken> pointerLocalMonitor_;
    std::optional<Uuid> pointerGlobalMonitor_;
    std::uint64_t globalPointerEvents_ = 0;
    std::optional<std::vector<Rect>> cachedGlobalPointerInterestRegions_;
    int globalPointerUpdateDepth_ = 0;
    bool globalPointerUpdateIsPending_ = false;
    std::optional<Point> pendingGlobalPointerPoint_;
    std::optional<PointerEventKey> lastJudgedEvent_;
    std::optional<PointerHoverSample> pointerHoverSample_;
    std::optional<platform::WindowNumber> magnificationOrderingSuccessor_;
    std::optional<Rect> coordinatedFrame_;
    std::optional<Rect> coordinatedBackgroundFrame_;
    bool isBeingDestroyed_ = false;
    bool isRevealed_ = true;
    bool isTemporarilyOrderedOut_ = false;
    bool isDraggingPalette_ = false;
    bool isDoneButtonTemporarilyHidden_ = false;
    int openContextMenuCount_ = 0;
    int judgedPointerEvents_ = 0;
};

// How the coordinator makes controllers: the composition root binds the shared services.
using PaletteWindowControllerFactory = std::function<std::shared_ptr<PaletteWindowController>(
    std::shared_ptr<PaletteModel> model, DisplaySnapshot screen)>;

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services);

} // namespace zelmar
