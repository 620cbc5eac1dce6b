#pragma once

// PaletteHostingView: the pointer side of a palette window's content. It keeps one tracking area
// over the window while its owner wants the pointer followed, decides when the palette counts as
// entered (a small entry state machine with a hover test), and reports the pointer inside the
// presented content, the magnification pointer and quick-edit requests. It holds no palette state:
// the controller configures it through its flags and callbacks and calls `refreshTrackingArea`
// after changing them. Points in window space are the window's own (bottom left, y up); callbacks
// take screen points. Main thread only; its tracking handler holds it weakly.

#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteHostingView : public std::enable_shared_from_this<PaletteHostingView> {
public:
    enum class PointerEntryState { pending, attemptedWithoutHover, handled };

    static std::shared_ptr<PaletteHostingView> create(platform::OwnWindow& window, platform::PointerInput& pointer);
    ~PaletteHostingView();
    PaletteHostingView(const PaletteHostingView&) = delete;
    PaletteHostingView& operator=(const PaletteHostingView&) = delete;

    bool tracksPointer = false;
    bool tracksMagnification = false;
    bool isQuickMoveResize = false;
    bool allowsMoveModifierDrag = false;
    // Window space; none means the whole window.
    std::optional<Rect> presentedContentFrame;

    std::function<bool(Point)> tooltipPointerIsEligible;
    std::function<bool(Point)> pointerHoverIsEligible;
    std::function<void(std::optional<Point>)> onMagnificationPointerChanged;
    std::function<void(Point)> onPointerEntered;
    std::function<void(bool)> onPointerInsideChanged;
    std::function<void()> onQuickEditRequested;

    Point pointerLocation() const { return pointer_.mouseLocation(); }
    bool pointerIsInsideContent() const { return pointerIsInsideContent_; }
    PointerEntryState pointerEntryState() const { return entryState_; }
    bool hasTrackingArea() const { return trackingArea_.has_value(); }

    void refreshTrackingArea();
    void refreshPointerInside(Point windowPoint);
    void resetPointer();
    Point windowPoint(Point screenPoint) const;
    Point screenPoint(Point windowPoint) const;
    // A tracking event of the window (entered, exited, moved).
    void handleTrackingEvent(const platform::InputEvent& event);

private:
    PaletteHostingView(platform::OwnWindow& window, platform::PointerInput& pointer)
        : window_(window), pointer_(pointer) {}

    bool contentContains(Point windowPoint) const;
    void handlePointer(const platform::InputEvent& event, Point screenPoint);
    void handlePointerEntry(Point windowPoint, Point screenPoint);
    void setPointerInside(bool inside, bool tracked);
    void removeTrackingArea();

    platform::OwnWindow& window_;
    platform::PointerInput& pointer_;
    std::optional<platform::TrackingAreaNumber> trackingArea_;
    std::uint32_t trackingOptions_ = 0;
    Rect trackingRect_;
    PointerEntryState entryState_ = PointerEntryState::pending;
    bool pointerIsInsideContent_ = false;
};

} // namespace zelmar
