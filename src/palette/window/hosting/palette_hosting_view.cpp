/*
 * Turns tracking events, modifier-key changes and presses into callbacks, cursors and drag starts.
 * A tracking event becomes a window point, one content test on that point feeds both the cursor
 * and the entry state, and the resulting inside flag decides which modifier monitors are
 * installed. Those monitors repeat the inside and cursor steps when a key changes without pointer
 * movement. Presses take a separate path: they go to a ring at once, or are held until a release
 * or a longer drag settles what they are. Owner callbacks run in the middle of these steps, so the
 * order of state changes around them matters.
 */
#include "palette/window/hosting/palette_hosting_view.h"

#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette/window/pointer/tooltip_pointer_signpost.h"

#include <cmath>

namespace zelmar {

namespace {

using platform::Cursor;
using platform::EventType;
using platform::ModifierFlags;
using platform::TrackingAreaOptions;

constexpr std::uint32_t kFollowsPointer = TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved |
                                          TrackingAreaOptions::activeAlways | TrackingAreaOptions::inVisibleRect |
                                          TrackingAreaOptions::enabledDuringMouseDrag;
// Names no activity or rectangle option, because refreshTrackingArea adds it to a set that already
// holds activeAlways and inVisibleRect.
constexpr std::uint32_t kFollowsCursor =
    TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved | TrackingAreaOptions::cursorUpdate;
constexpr std::uint64_t kQuickEditKeys = ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
constexpr platform::EventMask kFlagsChangedMask = platform::EventMask{1} << 12;

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool isExactlyControl(const platform::InputEvent& event) {
    return event.modifierFlags.keys().rawValue == ModifierFlags::control;
}

} // namespace

std::shared_ptr<PaletteHostingView>
PaletteHostingView::create(platform::OwnWindow& window, platform::PointerInput& pointer,
                           std::shared_ptr<PaletteWindowFramePresentation> framePresentation) {
    // The constructor is private, which rules out make_shared. Shared ownership is required
    // because the handlers are built from weak_from_this.
    return std::shared_ptr<PaletteHostingView>(new PaletteHostingView(window, pointer, std::move(framePresentation)));
}

PaletteHostingView::~PaletteHostingView() {
    // The handlers' weak references keep them from reaching a destroyed view, but the
    // registrations belong to pointer_ and have to be taken out here. pointer_ is a reference, so
    // it must outlive the view.
    removeTrackingArea();
    stopMoveModifierMonitor();
    removeQuickEditModifierHandler();
}

Point PaletteHostingView::windowPoint(Point screen) const {
    // The frame is read on each call, so the result follows a moved window. With the window's
    // origin at (100, 200), screen point (130, 250) becomes (30, 50).
    const Rect frame = window_.frame();
    return {screen.x - frame.minX(), screen.y - frame.minY()};
}

Point PaletteHostingView::screenPoint(Point window) const {
    const Rect frame = window_.frame();
    return {window.x + frame.minX(), window.y + frame.minY()};
}

bool PaletteHostingView::contentContains(Point point) const {
    const Rect bounds{0, 0, window_.frame().width(), window_.frame().height()};
    if (!presentedContentFrame.value_or(bounds).contains(point)) {
        return false;
    }
    return !presentedContentContains || presentedContentContains(point);
}

// MARK: Tracking

void PaletteHostingView::removeTrackingArea() {
    // trackingRect_ may keep its old value: refreshTrackingArea compares it only while an area
    // exists.
    if (trackingArea_) {
        pointer_.removeTrackingArea(*trackingArea_);
        trackingArea_.reset();
        trackingOptions_ = 0;
    }
}

void PaletteHostingView::refreshTrackingArea() {
    const bool editsByPointer = editRingContains || allowsMoveModifierDrag || isQuickMoveResize;
    std::uint32_t options = 0;
    // Following the pointer needs enter, exit, move and drag events. Quick edit alone needs them
    // too, while ring editing alone starts from the two base options and gains its events from
    // kFollowsCursor below.
    if (tracksPointer || tracksMagnification) {
        options = kFollowsPointer;
    } else if (editsByPointer || onQuickEditRequested) {
        options = onQuickEditRequested ? kFollowsPointer
                                       : (TrackingAreaOptions::activeAlways | TrackingAreaOptions::inVisibleRect);
    } else {
        // The area goes first, so hasTrackingArea is already false when resetPointer calls the
        // owner back.
        removeTrackingArea();
        resetPointer();
        return;
    }
    if (editsByPointer) {
        options |= kFollowsCursor;
    }
    // The area covers the visible window; the platform's rectangle is rebuilt when the size changes.
    const Rect rect{0, 0, window_.frame().width(), window_.frame().height()};
    if (trackingArea_ && trackingOptions_ == options && trackingRect_ == rect) {
        return;
    }
    // The old number must be removed before the assignment below overwrites it, or that area could
    // no longer be unregistered.
    removeTrackingArea();
    trackingOptions_ = options;
    trackingRect_ = rect;
    trackingArea_ = pointer_.addTrackingArea(window_.windowNumber(), rect, options,
                                             [weakView = weak_from_this()](const platform::InputEvent& event) {
                                                 // Locking also keeps the view alive until the event
                                                 // is handled, even if a callback drops the owner's
                                                 // last reference.
                                                 if (const auto self = weakView.lock()) {
                                                     self->handleTrackingEvent(event);
                                                 }
                                             });
}

void PaletteHostingView::resetPointer() {
    // Saved because the flag is cleared before the monitors are adjusted, and they are touched
    // only when the pointer really was inside.
    const bool wasInside = pointerIsInsideContent_;
    entryState_ = PointerEntryState::pending;
    pointerIsInsideContent_ = false;
    if (wasInside) {
        // With Shift-drag allowed, the local monitor runs while the pointer is outside as well;
        // only the quick-edit handler depends on being inside.
        if (allowsMoveModifierDrag) {
            startMoveModifierMonitor();
        } else {
            stopMoveModifierMonitor();
        }
        removeQuickEditModifierHandler();
    }
    // Sent even when the pointer was already outside, so receivers must accept a repeated false.
    if (onPointerInsideChanged) {
        onPointerInsideChanged(false);
    }
}

void PaletteHostingView::handleTrackingEvent(const platform::InputEvent& event) {
    if (windowPassesEvents && !windowPassesEvents()) {
        return;
    }
    if (event.type != EventType::mouseEntered && event.type != EventType::mouseExited &&
        event.type != EventType::mouseMoved && event.type != EventType::leftMouseDragged &&
        event.type != EventType::rightMouseDragged && event.type != EventType::otherMouseDragged) {
        if (event.type == EventType::cursorUpdate) {
            updateCursor(event.locationInWindow);
        }
        return;
    }
    if (onPointerMotion) {
        // The lambda refers to the event by reference and is valid only during this call. On this
        // path the tooltip and magnification steps below do not run.
        onPointerMotion(event, [&](Point point) { handlePointer(event, point); });
        return;
    }
    // The pointer's current location decides, not the location recorded in the event.
    const Point point = pointerLocation();
    handlePointer(event, point);
    if (framePresentation_) {
        emitTooltipPointerSignpost(event, "tracking area",
                                   {window_.windowNumber(), true, event.timestamp, event.location, point});
        // An ineligible point, or tracking being off, clears the tooltip pointer. The value is
        // stored before the change call so that the call can read it.
        const bool eligible = !tooltipPointerIsEligible || tooltipPointerIsEligible(point);
        framePresentation_->tooltipPointerInScreen =
            tracksPointer && eligible ? std::optional<Point>(point) : std::nullopt;
        framePresentation_->tooltipPointerDidChange();
    }
    if (tracksMagnification && onMagnificationPointerChanged) {
        onMagnificationPointerChanged(point);
    }
}

void PaletteHostingView::handlePointer(const platform::InputEvent& event, Point screen) {
    const Point point = windowPoint(screen);
    if (event.type == EventType::mouseExited) {
        // An exit does not simply mean outside: the point is tested again, and this path never
        // calls onPointerEntered. The cursor is touched only when a ring, a drag mode or a running
        // resize may have changed it.
        refreshPointerInside(point);
        if (isResizeDragging_ || editRingContains || allowsMoveModifierDrag || isQuickMoveResize) {
            updateCursor(point);
        }
        return;
    }
    // Nothing between the cursor and the entry changes what the content holds: it is asked once.
    const bool contained = contentContains(point);
    updateCursor(point, contained);
    handlePointerEntry(point, screen, trackingArea_.has_value() && contained);
    // Covers keys that were already down when the pointer arrived, for which no modifier change
    // would be reported.
    if (pointerIsInsideContent_ && !allowsMoveModifierDrag && !isQuickMoveResize &&
        event.modifierFlags.contains(kQuickEditKeys) && onQuickEditRequested) {
        onQuickEditRequested();
    }
}

void PaletteHostingView::refreshPointerInside(Point point) {
    updatePointerInside(point, trackingArea_.has_value() && contentContains(point));
}

void PaletteHostingView::updatePointerInside(Point point, bool tracked) {
    // The hover test takes screen points, hence the conversion back. It is asked only for a
    // tracked point.
    const bool inside = tracked && (!pointerHoverIsEligible || pointerHoverIsEligible(screenPoint(point)));
    setPointerInside(inside, tracked);
}

void PaletteHostingView::setPointerInside(bool inside, bool tracked) {
    const bool changed = pointerIsInsideContent_ != inside;
    bool quickEdit = false;
    // A tracked point that fails the hover test turns handled into attemptedWithoutHover, so the
    // entry can be tried again. An untracked point returns to pending, so the next one counts as a
    // new entry.
    if (tracked && inside) {
        pointerIsInsideContent_ = true;
        quickEdit = static_cast<bool>(onQuickEditRequested);
    } else {
        if (tracked && entryState_ == PointerEntryState::handled) {
            entryState_ = PointerEntryState::attemptedWithoutHover;
        } else if (!tracked) {
            entryState_ = PointerEntryState::pending;
        }
        pointerIsInsideContent_ = inside;
        quickEdit = inside && onQuickEditRequested;
    }
    // Monitors change only when the pointer crosses the boundary; repeated calls with the same
    // value leave them alone.
    if (changed) {
        if (allowsMoveModifierDrag || quickEdit) {
            startMoveModifierMonitor();
            if (quickEdit) {
                installQuickEditModifierHandler();
            } else {
                removeQuickEditModifierHandler();
            }
        } else {
            stopMoveModifierMonitor();
            removeQuickEditModifierHandler();
        }
    }
    if (onPointerInsideChanged) {
        onPointerInsideChanged(inside);
    }
}

void PaletteHostingView::handlePointerEntry(Point point, Point screen, bool tracked) {
    if (!tracked) {
        updatePointerInside(point, false);
        return;
    }
    // Suppose the hover test fails on arrival: onPointerEntered is called and the state ends as
    // attemptedWithoutHover. Further moves only refresh the inside flag until the test passes;
    // then onPointerEntered is called a second time and the state stays handled.
    switch (entryState_) {
    case PointerEntryState::handled:
        updatePointerInside(point, true);
        return;
    case PointerEntryState::attemptedWithoutHover:
        if (pointerHoverIsEligible && !pointerHoverIsEligible(screen)) {
            updatePointerInside(point, true);
            return;
        }
        break;
    case PointerEntryState::pending:
        break;
    }
    // Set before the refresh because setPointerInside downgrades only from handled. Left at
    // pending, a failed hover test would make every later move call onPointerEntered again.
    entryState_ = PointerEntryState::handled;
    if (onPointerEntered) {
        onPointerEntered(screen);
    }
    // Asks the content again instead of reusing the earlier answer, since onPointerEntered may
    // have changed the view's configuration. If it reset the state, the check below restores
    // handled once the pointer is inside.
    refreshPointerInside(point);
    if (pointerIsInsideContent_) {
        entryState_ = PointerEntryState::handled;
    }
}

void PaletteHostingView::resetPointerIfOutside(Point point) {
    // Nothing to undo, so the owner is spared another onPointerInsideChanged(false).
    if (entryState_ == PointerEntryState::pending && !pointerIsInsideContent_) {
        return;
    }
    if (trackingArea_ && contentContains(point)) {
        return;
    }
    resetPointer();
}

// MARK: Modifiers

bool PaletteHostingView::requestsQuickEdit(platform::ModifierFlags flags) const {
    return pointerIsInsideContent_ && !allowsMoveModifierDrag && !isQuickMoveResize && flags.contains(kQuickEditKeys);
}

void PaletteHostingView::modifiersDidChange(platform::ModifierFlags flags) {
    // The inside flag is brought up to date first because requestsQuickEdit reads it. The cursor
    // comes last, so it reflects any mode the request switched on.
    if (window_.isVisible()) {
        refreshPointerInside(windowPoint(pointerLocation()));
    }
    if (requestsQuickEdit(flags) && onQuickEditRequested) {
        onQuickEditRequested();
    }
    refreshCursorAtPointer();
}

void PaletteHostingView::startMoveModifierMonitor() {
    if (moveModifierMonitor_) {
        return;
    }
    moveModifierMonitor_ = pointer_.addLocalMonitor(
        kFlagsChangedMask,
        [weakView = weak_from_this()](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
            if (const auto self = weakView.lock()) {
                self->modifiersDidChange(event.modifierFlags);
            }
            // Returning the event lets it continue to its normal receiver; returning nothing would
            // swallow it.
            return event;
        });
}

void PaletteHostingView::stopMoveModifierMonitor() {
    if (moveModifierMonitor_) {
        pointer_.removeMonitor(*moveModifierMonitor_);
        moveModifierMonitor_.reset();
    }
}

// Modifier changes while another application is active reach us through a global monitor.
void PaletteHostingView::installQuickEditModifierHandler() {
    if (quickEditModifierHandler_) {
        return;
    }
    quickEditModifierHandler_ =
        pointer_.addGlobalMonitor(kFlagsChangedMask, [weakView = weak_from_this()](const platform::InputEvent&) {
            if (const auto self = weakView.lock()) {
                // Uses the current flags from pointer_ and ignores those of the event.
                self->modifiersDidChange(self->pointer_.modifierFlags());
            }
        });
}

void PaletteHostingView::removeQuickEditModifierHandler() {
    if (quickEditModifierHandler_) {
        pointer_.removeMonitor(*quickEditModifierHandler_);
        quickEditModifierHandler_.reset();
    }
}

// MARK: Cursor

Cursor PaletteHostingView::resizeCursor() const {
    return resizeRingCursor ? resizeRingCursor() : Cursor::arrow;
}

void PaletteHostingView::updateCursor(Point point) {
    updateCursor(point, contentContains(point));
}

void PaletteHostingView::updateCursor(Point point, bool contained) {
    // Leaves the closed hand that ringMouseDown set in place for the whole move.
    if (isMoveDragging_) {
        return;
    }
    if (isResizeDragging_) {
        pointer_.setCursor(resizeCursor());
        return;
    }
    if (!contained) {
        pointer_.setCursor(Cursor::arrow);
        return;
    }
    const ModifierFlags flags = pointer_.modifierFlags();
    const bool moveModifier = allowsMoveModifierDrag && flags.contains(ModifierFlags::shift);
    const bool inResize = resizeRingContains && resizeRingContains(point);
    const bool inEdit = editRingContains && editRingContains(point);
    const bool option = flags.contains(ModifierFlags::option);
    // Follows the same precedence as ringMouseDown, so the cursor announces what a press would do.
    // Over the resize ring, Shift alone shows the open hand, and Shift with Option shows the
    // resize cursor. The two must be changed together.
    if (isQuickMoveResize) {
        pointer_.setCursor(inResize ? resizeCursor() : Cursor::openHand);
    } else if (inResize && (option || !moveModifier)) {
        pointer_.setCursor(resizeCursor());
    } else if (moveModifier || inEdit) {
        pointer_.setCursor(Cursor::openHand);
    } else {
        pointer_.setCursor(Cursor::arrow);
    }
}

void PaletteHostingView::refreshCursorAtPointer() {
    if (!window_.isVisible()) {
        return;
    }
    const Point point = windowPoint(pointerLocation());
    // Outside the window the cursor belongs to whatever is there, so it is not set, not even to
    // the arrow.
    if (Rect(0, 0, window_.frame().width(), window_.frame().height()).contains(point)) {
        updateCursor(point);
    }
}

// MARK: Presses

void PaletteHostingView::handleMouseEvent(const platform::InputEvent& event) {
    // While a press is held, every event goes to it, and a second mouse-down is ignored there.
    if (quickEditPress_) {
        continueQuickEditPress(event);
        return;
    }
    if (event.type == EventType::leftMouseDown) {
        mouseDown(event);
    }
}

void PaletteHostingView::mouseDown(const platform::InputEvent& event) {
    // In quick move-resize mode a press with exactly Control skips the rings and is treated like
    // one outside the content. A press that no ring accepts also falls through to the margin and
    // background checks.
    if (!(isQuickMoveResize && isExactlyControl(event)) && contentContains(event.locationInWindow)) {
        if (isQuickMoveResize ? quickEditMouseDown(event) : ringMouseDown(event)) {
            return;
        }
    }
    // Clicking a palette never brings it or the application forward: the panel does not activate.
    if (clickableMarginContains && clickableMarginContains(event.locationInWindow)) {
        return;
    }
    if (onEditBackgroundClick) {
        onEditBackgroundClick();
    }
}

bool PaletteHostingView::ringMouseDown(const platform::InputEvent& event) {
    const Point point = event.locationInWindow;
    // Modifiers come from the event, not from the live state, so a held press that is replayed
    // later keeps the keys it was made with.
    const bool moveModifier = allowsMoveModifierDrag && event.modifierFlags.contains(ModifierFlags::shift);
    const bool inResize = resizeRingContains && resizeRingContains(point);
    const bool inEdit = editRingContains && editRingContains(point);
    const bool option = event.modifierFlags.contains(ModifierFlags::option);
    bool resize = false;
    // In this mode the edit ring is not consulted: any point off the resize ring moves the
    // palette.
    if (isQuickMoveResize) {
        resize = inResize;
    } else if (inResize && option) {
        resize = true;
    } else if (moveModifier) {
        resize = false;
    } else if (inResize) {
        resize = true;
    } else if (!inEdit) {
        return false;
    }
    const auto& start = resize ? onResizeRingMouseDown : onEditRingMouseDown;
    // Checked before the flag, cursor and magnification are touched, so a refused press leaves no
    // trace.
    if (!start) {
        return false;
    }
    bool& dragging = resize ? isResizeDragging_ : isMoveDragging_;
    dragging = true;
    pointer_.setCursor(resize ? resizeCursor() : Cursor::closedHand);
    if (onMagnificationPointerChanged) {
        onMagnificationPointerChanged(std::nullopt);
    }
    // The drag tracks the pointer on its own from here.
    start(event);
    // Must be cleared before the refresh, because updateCursor returns early during a move and
    // would keep the closed hand.
    dragging = false;
    refreshCursorAtPointer();
    return true;
}

bool PaletteHostingView::quickEditMouseDown(const platform::InputEvent& event) {
    if (onQuickEditInteractionChanged) {
        onQuickEditInteractionChanged(true);
    }
    if (resizeRingContains && resizeRingContains(event.locationInWindow)) {
        const bool result = ringMouseDown(event);
        endQuickEditInteraction();
        return result;
    }
    // Click or move is still open here, so the interaction stays on until continueQuickEditPress
    // ends it.
    pointer_.setCursor(Cursor::closedHand);
    quickEditPress_ = event;
    return true;
}

void PaletteHostingView::continueQuickEditPress(const platform::InputEvent& event) {
    // A copy, because quickEditPress_ is reset before the press is used again.
    const platform::InputEvent press = *quickEditPress_;
    // Measured straight from the press, not along the path: from (10, 10), a pointer at (12, 13)
    // is about 3.6 away and still a click, while (13, 14) is 5 away and a move. Exactly 4.0 counts
    // as a click.
    const double moved = distance(event.locationInWindow, press.locationInWindow);
    switch (event.type) {
    case EventType::leftMouseUp:
        quickEditPress_.reset();
        if (moved <= kClickMovementLimit && contentContains(event.locationInWindow) && onQuickEditClick) {
            onQuickEditClick();
        }
        endQuickEditInteraction();
        return;
    case EventType::leftMouseDragged:
        if (moved > kClickMovementLimit) {
            quickEditPress_.reset();
            // Replays the original press, so the drag starts from where the button went down.
            ringMouseDown(press);
            endQuickEditInteraction();
        }
        return;
    default:
        return;
    }
}

void PaletteHostingView::endQuickEditInteraction() {
    // The owner is told first, so the cursor refresh sees any mode it changes in response.
    if (onQuickEditInteractionChanged) {
        onQuickEditInteractionChanged(false);
    }
    refreshCursorAtPointer();
}

} // namespace zelmar
