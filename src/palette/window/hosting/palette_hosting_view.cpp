#include "palette/window/hosting/palette_hosting_view.h"

namespace zelmar {

namespace {

using platform::EventType;
using platform::TrackingAreaOptions;

constexpr std::uint32_t kFollowsPointer = TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved |
                                          TrackingAreaOptions::activeAlways | TrackingAreaOptions::inVisibleRect |
                                          TrackingAreaOptions::enabledDuringMouseDrag;
constexpr std::uint64_t kQuickEditKeys =
    platform::ModifierFlags::control | platform::ModifierFlags::option | platform::ModifierFlags::command;

} // namespace

std::shared_ptr<PaletteHostingView> PaletteHostingView::create(platform::OwnWindow& window,
                                                               platform::PointerInput& pointer) {
    return std::shared_ptr<PaletteHostingView>(new PaletteHostingView(window, pointer));
}

PaletteHostingView::~PaletteHostingView() {
    removeTrackingArea();
}

Point PaletteHostingView::windowPoint(Point screen) const {
    const Rect frame = window_.frame();
    return {screen.x - frame.minX(), screen.y - frame.minY()};
}

Point PaletteHostingView::screenPoint(Point window) const {
    const Rect frame = window_.frame();
    return {window.x + frame.minX(), window.y + frame.minY()};
}

bool PaletteHostingView::contentContains(Point point) const {
    const Rect bounds{0, 0, window_.frame().width(), window_.frame().height()};
    return presentedContentFrame.value_or(bounds).contains(point);
}

void PaletteHostingView::removeTrackingArea() {
    if (trackingArea_) {
        pointer_.removeTrackingArea(*trackingArea_);
        trackingArea_.reset();
        trackingOptions_ = 0;
    }
}

void PaletteHostingView::refreshTrackingArea() {
    std::uint32_t options = 0;
    if (tracksPointer || tracksMagnification) {
        options = kFollowsPointer;
    } else if (allowsMoveModifierDrag || isQuickMoveResize || onQuickEditRequested) {
        options = onQuickEditRequested ? kFollowsPointer
                                       : (TrackingAreaOptions::activeAlways | TrackingAreaOptions::inVisibleRect);
    } else {
        removeTrackingArea();
        resetPointer();
        return;
    }
    if (allowsMoveModifierDrag || isQuickMoveResize) {
        options |= TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved |
                   TrackingAreaOptions::cursorUpdate;
    }
    // The area covers the visible window; the platform's rectangle is rebuilt when the size changes.
    const Rect rect{0, 0, window_.frame().width(), window_.frame().height()};
    if (trackingArea_ && trackingOptions_ == options && trackingRect_ == rect) {
        return;
    }
    removeTrackingArea();
    trackingOptions_ = options;
    trackingRect_ = rect;
    trackingArea_ = pointer_.addTrackingArea(window_.windowNumber(), rect, options,
                                             [weakView = weak_from_this()](const platform::InputEvent& event) {
                                                 if (const auto self = weakView.lock()) {
                                                     self->handleTrackingEvent(event);
                                                 }
                                             });
}

void PaletteHostingView::resetPointer() {
    entryState_ = PointerEntryState::pending;
    pointerIsInsideContent_ = false;
    if (onPointerInsideChanged) {
        onPointerInsideChanged(false);
    }
}

void PaletteHostingView::handleTrackingEvent(const platform::InputEvent& event) {
    if (event.type != EventType::mouseEntered && event.type != EventType::mouseExited &&
        event.type != EventType::mouseMoved) {
        return;
    }
    const Point screen = pointer_.mouseLocation();
    handlePointer(event, screen);
    if (tracksMagnification && onMagnificationPointerChanged) {
        onMagnificationPointerChanged(event.type == EventType::mouseExited ? std::nullopt
                                                                           : std::optional<Point>(screen));
    }
}

void PaletteHostingView::handlePointer(const platform::InputEvent& event, Point screen) {
    const Point point = windowPoint(screen);
    if (event.type == EventType::mouseExited) {
        refreshPointerInside(point);
        return;
    }
    handlePointerEntry(point, screen);
    if (pointerIsInsideContent_ && !allowsMoveModifierDrag && !isQuickMoveResize &&
        event.modifierFlags.contains(kQuickEditKeys) && onQuickEditRequested) {
        onQuickEditRequested();
    }
}

void PaletteHostingView::refreshPointerInside(Point point) {
    const bool tracked = trackingArea_.has_value() && contentContains(point);
    const bool inside = tracked && (!pointerHoverIsEligible || pointerHoverIsEligible(screenPoint(point)));
    setPointerInside(inside, tracked);
}

void PaletteHostingView::setPointerInside(bool inside, bool tracked) {
    if (tracked && !inside && entryState_ == PointerEntryState::handled) {
        entryState_ = PointerEntryState::attemptedWithoutHover;
    } else if (!tracked) {
        entryState_ = PointerEntryState::pending;
    }
    pointerIsInsideContent_ = inside;
    if (onPointerInsideChanged) {
        onPointerInsideChanged(inside);
    }
}

void PaletteHostingView::handlePointerEntry(Point point, Point screen) {
    if (!trackingArea_ || !contentContains(point)) {
        refreshPointerInside(point);
        return;
    }
    switch (entryState_) {
    case PointerEntryState::handled:
        refreshPointerInside(point);
        return;
    case PointerEntryState::attemptedWithoutHover:
        if (pointerHoverIsEligible && !pointerHoverIsEligible(screen)) {
            refreshPointerInside(point);
            return;
        }
        break;
    case PointerEntryState::pending:
        break;
    }
    entryState_ = PointerEntryState::handled;
    if (onPointerEntered) {
        onPointerEntered(screen);
    }
    refreshPointerInside(point);
    if (pointerIsInsideContent_) {
        entryState_ = PointerEntryState::handled;
    }
}

} // namespace zelmar
