#pragma once

// PalettePanel: the window of one palette, as the controller drives it. It owns the window (made by
// the PaletteWindowSurfaces) and the window's frame presentation, and keeps three promises:
//
// - The window's real frame is a drawing envelope: the palette's target frame grown by the room
//   magnification and launch animations need, clipped to the display (never clipped inside the
//   target frame itself). An animated move first grows the window over old and new frames; only
//   after the content reports the end of that animation does one deferred update shrink it. Any
//   number of outset changes and completion reports within one main-executor turn lead to one
//   frame change; identical target frames change nothing.
// - It sees every mouse event of its window first and turns the palette gestures into callbacks:
//   a press in the interactive area, Command-Shift-click, edit-mode drags and plain clicks (a press
//   that moved at most 4.0 points).
// - It answers what the user sees: presented frame, interaction frame, interactive hit test.
// - While the Accessibility permission window is the application's modal window, the panel works
//   when modal but passes no event on: a press brings the permission window forward instead.
// After `close` it takes no deferred frame updates or completion reports. Main thread only; the
// deferred update holds the panel weakly.

#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette/window/panel/plain_click_tracker.h"

#include "platform/apps/application.h"
#include "platform/windows/input_event.h"
#include "platform/windows/own_window.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekAccessibilityPermissionWindowController;

class PalettePanel : public std::enable_shared_from_this<PalettePanel> {
public:
    // Everything the window shows belongs to all Spaces, is transient and stationary, stays out of
    // full-screen spaces and joins every application.
    static constexpr std::uint64_t kCollectionBehavior = 0x40219;
    static constexpr std::uint64_t kAutoHideCollectionBehavior = 0x40119;

    using MakeWindow = std::function<std::unique_ptr<platform::OwnWindow>(
        const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation)>;

    // `restoreMoveWindows` brings open file-move windows forward after a press on the palette.
    // `application` tells whether a permission window is modal; without it none ever is.
    static std::shared_ptr<PalettePanel> create(Executor& mainExecutor, const MakeWindow& makeWindow,
                                                std::function<void()> restoreMoveWindows,
                                                platform::Application* application);
    ~PalettePanel();
    PalettePanel(const PalettePanel&) = delete;
    PalettePanel& operator=(const PalettePanel&) = delete;

    // The palette panel with this window number, while it is open (the window-class check of the
    // window order: which windows in it are palette panels).
    static const PalettePanel* livePanel(platform::WindowNumber number);

    platform::OwnWindow& window() const { return *window_; }
    const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation() const { return framePresentation_; }

    // Callbacks of the controller.
    std::function<void()> onMouseDown;
    std::function<void()> onCommandShiftClick;
    // True when it took over the press (an edit-mode drag).
    std::function<bool(const platform::InputEvent&)> onEditDragMouseDown;
    // True when it handled the plain click.
    std::function<bool()> onPlainClick;
    // The events the panel passes on to its content view (the hosting view).
    std::function<void(const platform::InputEvent&)> sendToContent;
    // Whether the window takes mouse-moved events (while its content follows the pointer).
    bool acceptsMouseMovedEvents = false;

    Rect presentedFrame() const;
    Rect interactionFrame() const;
    bool containsInteractivePoint(Point point) const;
    // The last target frame the panel was asked to show.
    const std::optional<Rect>& trackedTargetFrame() const { return trackedTargetFrame_; }

    // An animated change of frame without an animation of its own takes this one.
    static ui::Animation defaultResizeAnimation();
    void setTargetFrame(const Rect& frame, bool animate, std::optional<ui::Animation> animation = std::nullopt);
    void applyTargetFrame(const Rect& frame);

    void setMagnificationDrawingOutset(double outset) { magnificationDrawingOutset_ = outset; }
    double magnificationDrawingOutset() const { return magnificationDrawingOutset_; }
    void setNeedsDrawingEnvelopeUpdate() { needsDrawingEnvelopeUpdate_ = true; }
    void setAnimationDrawingOutset(double outset, const Uuid& owner);
    void removeAnimationDrawingOutset(const Uuid& owner);
    Rect drawingEnvelope(const Rect& frame) const;

    // The content finished animating to the viewport of `revision`; true when the report was taken.
    bool frameTransitionDidComplete(std::uint64_t revision);
    void scheduleFrameUpdate();
    bool hasScheduledFrameUpdate() const { return frameUpdateScheduled_; }

    // Whether the window takes events while another window is modal.
    bool worksWhenModal() const;
    // False while the permission window is modal: then no event of the window reaches its content,
    // those of the content's tracking areas included (they pass the window first).
    bool passesEventsOn() const { return modalPermissionWindowController() == nullptr; }
    void setWorksWhenModal(bool worksWhenModal) { worksWhenModal_ = worksWhenModal; }

    // The platform's sendEvent: for this window; answers whether the event went on to the content
    // (the inherited sendEvent:), which no press the window takes for itself does.
    bool sendEvent(const platform::InputEvent& event);
    void close();

private:
    PalettePanel(Executor& mainExecutor, std::function<void()> restoreMoveWindows, platform::Application* application);

    void performDeferredFrameUpdate();
    void updateDrawingEnvelope();
    double largestOutset() const;
    void callRestoreMoveWindows() const;
    // Always true: the event went on.
    bool passToContent(const platform::InputEvent& event) const;
    // The permission window's controller while that window is the application's modal window.
    ZelmarVekAccessibilityPermissionWindowController* modalPermissionWindowController() const;
    void bringPermissionWindowForward(ZelmarVekAccessibilityPermissionWindowController& controller) const;

    Executor& mainExecutor_;
    std::function<void()> restoreMoveWindows_;
    platform::Application* application_;
    bool worksWhenModal_ = false;
    std::shared_ptr<PaletteWindowFramePresentation> framePresentation_;
    std::unique_ptr<platform::OwnWindow> window_;
    PlainClickTracker plainClick_;
    std::optional<Rect> trackedTargetFrame_;
    double magnificationDrawingOutset_ = 0;
    std::optional<Rect> baseEnvelopeFrame_;
    std::map<Uuid, double> animationDrawingOwners_;
    bool frameUpdateScheduled_ = false;
    std::uint64_t frameUpdateGeneration_ = 0;
    std::optional<std::uint64_t> pendingCompletionRevision_;
    bool needsDrawingEnvelopeUpdate_ = false;
    bool acceptsDeferredFrameUpdates_ = true;
};

} // namespace zelmar
