#pragma once

// PaletteHostingView: the pointer side of a palette window's content. It keeps one tracking area
// over the window while its owner wants the pointer followed, decides when the palette counts as
// entered (a small entry state machine with a hover test), and reports the pointer inside the
// presented content, the magnification pointer and quick-edit requests. In edit mode it runs the
// edit ring (a press starts a move drag), the resize ring (a press starts a resize drag) and their
// cursors; in quick move-resize mode a press within 4.0 points is a click and a longer drag a move.
//
// It holds no palette state: the controller configures it through its flags and operations and
// calls `refreshTrackingArea` after changing them. Points in window space are the window's own
// (bottom left, y up); the eligibility tests and callbacks take screen points. Drags are started
// through the ring operations and run on their own; the view does not wait for them.
// Main thread only; its tracking and monitor handlers hold it weakly.

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowFramePresentation;

class PaletteHostingView : public std::enable_shared_from_this<PaletteHostingView> {
public:
    enum class PointerEntryState { pending, attemptedWithoutHover, handled };

    // A press counts as a click while the pointer stays within this distance of where it went down.
    static constexpr double kClickMovementLimit = 4.0;

    // `framePresentation` receives the tooltip pointer of the view's own motion handling.
    static std::shared_ptr<PaletteHostingView>
    create(platform::OwnWindow& window, platform::PointerInput& pointer,
           std::shared_ptr<PaletteWindowFramePresentation> framePresentation);
    ~PaletteHostingView();
    PaletteHostingView(const PaletteHostingView&) = delete;
    PaletteHostingView& operator=(const PaletteHostingView&) = delete;

    bool tracksPointer = false;
    // Whether the window lets its events through to the view now; tracking-area events pass the
    // window first, as every other event does. Always, when none.
    std::function<bool()> windowPassesEvents;
    std::function<bool(Point)> tooltipPointerIsEligible;
    std::function<bool(Point)> pointerHoverIsEligible;
    // Replaces the view's own reading of the pointer location: the owner calls `deliver` with the
    // point it judges the event at, during the call only.
    std::function<void(const platform::InputEvent&, const std::function<void(Point)>& deliver)> onPointerMotion;
    bool tracksMagnification = false;
    std::function<void(std::optional<Point>)> onMagnificationPointerChanged;
    std::function<void(Point)> onPointerEntered;
    std::function<void(bool)> onPointerInsideChanged;
    bool isQuickMoveResize = false;
    // Also decides whether quick edit is available at all.
    std::function<void()> onQuickEditRequested;
    std::function<void()> onQuickEditClick;
    std::function<void(bool)> onQuickEditInteractionChanged;
    // Shift-drag anywhere on the palette moves it.
    bool allowsMoveModifierDrag = false;
    std::function<bool(Point)> editRingContains;
    std::function<bool(Point)> resizeRingContains;
    std::function<platform::Cursor()> resizeRingCursor;
    std::function<void(const platform::InputEvent&)> onEditRingMouseDown;
    std::function<void(const platform::InputEvent&)> onResizeRingMouseDown;
    std::function<void()> onEditBackgroundClick;
    std::function<bool(Point)> clickableMarginContains;
    // Window space; none means the whole window.
    std::optional<Rect> presentedContentFrame;
    // A finer shape test inside `presentedContentFrame`; none means true.
    std::function<bool(Point)> presentedContentContains;

    Point pointerLocation() const { return pointer_.mouseLocation(); }
    bool pointerIsInsideContent() const { return pointerIsInsideContent_; }
    PointerEntryState pointerEntryState() const { return entryState_; }
    bool hasTrackingArea() const { return trackingArea_.has_value(); }
    bool isMoveDragging() const { return isMoveDragging_; }
    bool isResizeDragging() const { return isResizeDragging_; }
    bool hasModifierMonitor() const { return moveModifierMonitor_.has_value(); }
    bool hasQuickEditModifierHandler() const { return quickEditModifierHandler_.has_value(); }
    bool isTrackingQuickEditPress() const { return quickEditPress_.has_value(); }

    void refreshTrackingArea();
    void refreshPointerInside(Point windowPoint);
    void resetPointerIfOutside(Point windowPoint);
    void resetPointer();
    void refreshCursorAtPointer();
    Point windowPoint(Point screenPoint) const;
    Point screenPoint(Point windowPoint) const;
    // A tracking event of the window (entered, exited, moved).
    void handleTrackingEvent(const platform::InputEvent& event);
    // A mouse event the panel passed on to its content (mouse-downs, and the drags and releases of
    // a quick-edit press).
    void handleMouseEvent(const platform::InputEvent& event);
    bool quickEditMouseDown(const platform::InputEvent& event);
    bool ringMouseDown(const platform::InputEvent& event);

private:
    PaletteHostingView(platform::OwnWindow& window, platform::PointerInput& pointer,
                       std::shared_ptr<PaletteWindowFramePresentation> framePresentation)
        : window_(window), pointer_(pointer), framePresentation_(std::move(framePresentation)) {}

    bool contentContains(Point windowPoint) const;
    void handlePointer(const platform::InputEvent& event, Point screenPoint);
    // `tracked`: the tracking area is there and the content holds the point.
    void handlePointerEntry(Point windowPoint, Point screenPoint, bool tracked);
    void updatePointerInside(Point windowPoint, bool tracked);
    void setPointerInside(bool inside, bool tracked);
    void removeTrackingArea();
    void mouseDown(const platform::InputEvent& event);
    void continueQuickEditPress(const platform::InputEvent& event);
    void endQuickEditInteraction();
    void updateCursor(Point windowPoint);
    // `contained`: whether the content holds the point.
    void updateCursor(Point windowPoint, bool contained);
    platform::Cursor resizeCursor() const;
    void startMoveModifierMonitor();
    void stopMoveModifierMonitor();
    void installQuickEditModifierHandler();
    void removeQuickEditModifierHandler();
    void modifiersDidChange(platform::ModifierFlags flags);
    bool requestsQuickEdit(platform::ModifierFlags flags) const;

    platform::OwnWindow& window_;
    platform::PointerInput& pointer_;
    std::shared_ptr<PaletteWindowFramePresentation> framePresentation_;
    std::optional<platform::TrackingAreaNumber> trackingArea_;
    std::uint32_t trackingOptions_ = 0;
    Rect trackingRect_;
    PointerEntryState entryState_ = PointerEntryState::pending;
    bool pointerIsInsideContent_ = false;
    std::optional<platform::MonitorToken> moveModifierMonitor_;
    std::optional<platform::MonitorToken> quickEditModifierHandler_;
    bool isMoveDragging_ = false;
    bool isResizeDragging_ = false;
    // The press of a quick move-resize click or drag, until its release or its first long drag.
    std::optional<platform::InputEvent> quickEditPress_;
};

} // namespace zelmar
