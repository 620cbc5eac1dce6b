#pragma once

// ZelmarVekMinimizationProxy: a flying window image's own panel: transparent, click-through and
// borderless, covering the part of the screen the flight needs, with one animation session and its
// renderer (the genie, or the scale for the other styles). It grows when the destination moves,
// never shrinks during a flight, and clips the image to a display when the palette is hidden: a
// clip to another display than the window's is lifted for the first 80 % of the flight.
//
// - A flight given a window to stand above (a minimize of a window other than the frontmost
//   application's focused one) stands at the normal level directly above that window; every other
//   flight at the status level, in front. It is ordered in when `create` returns; the window
//   system draws it at its first expose, a turn or more later: `whenFirstFrameShown` tells when
//   its first frame is on screen, so that what it covers may change under it.
// - `close` ends the flight at once (the session's end is told once) and removes the panel; every
//   call after it does nothing.
// Screen coordinates are AppKit's (origin at the bottom left of the main display, y up). Main
// thread only; the stack, clock, executor and animator outlive the proxy.

#include "minimize/animation/zelmar_vek_minimization_animation_session.h"
#include "minimize/animation/zelmar_vek_minimization_animation_style.h"
#include "minimize/animation/zelmar_vek_minimization_clipping.h"
#include "minimize/animation/zelmar_vek_minimization_genie_animation.h"
#include "minimize/animation/zelmar_vek_minimization_scale_animation.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "ui/animation/animator.h"

#include "foundation/observation/signal.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationProxyView;

class ZelmarVekMinimizationProxy : public std::enable_shared_from_this<ZelmarVekMinimizationProxy> {
public:
    using Direction = ZelmarVekMinimizationAnimationStyle::Direction;

    struct Options {
        platform::qt::QtWindowStack& stack;
        Clock& clock;
        Executor& main;
        ui::Animator& animator;
        ZelmarVekMinimizationAnimationStyle style;
        Direction direction = Direction::minimize;
        QImage image;
        Rect sourceFrame;
        Rect destinationFrame;
        PaletteEdge paletteEdge = PaletteEdge::bottom;
        std::optional<Rect> sourceDisplayFrame;
        std::optional<Rect> clipDisplayFrame;
        // A minimize's window to stand directly above.
        std::optional<platform::WindowNumber> orderAbove;
    };

    static std::shared_ptr<ZelmarVekMinimizationProxy> create(Options options);
    ~ZelmarVekMinimizationProxy();

    Task<void> animate(double duration);
    void update(Rect destinationFrame, std::optional<Rect> displayFrame);
    void close();
    // Calls `shown` once: when the panel's first frame is on screen, or at once when it already
    // is or the flight is closed (it will never show one).
    void whenFirstFrameShown(std::function<void()> shown);

    const platform::qt::Panel& panel() const { return *panel_; }
    bool isClosed() const { return isClosed_; }
    // The panel's picture now, as the flight shows it.
    QImage grab() const;

private:
    friend class ZelmarVekMinimizationProxyView;

    explicit ZelmarVekMinimizationProxy(Options options);
    void setUp();
    static Task<void> animateIn(std::shared_ptr<ZelmarVekMinimizationProxy> self, double duration);
    Rect viewportOf(const Rect& screen) const;
    double now() const;
    void tellFirstFrameShown();

    Options options_;
    Point coordinateOrigin_;
    Rect destinationFrame_;
    std::optional<Rect> flightDestinationFrame_;
    Rect viewportBounds_;
    std::optional<ZelmarVekMinimizationClipping> clipping_;
    bool isClosed_ = false;
    std::shared_ptr<ZelmarVekMinimizationGenieAnimation> genie_;
    std::shared_ptr<ZelmarVekMinimizationScaleAnimation> scale_;
    std::shared_ptr<ZelmarVekMinimizationAnimationSession> session_;
    std::unique_ptr<platform::qt::Panel> panel_;
    ZelmarVekMinimizationProxyView* view_ = nullptr;
    std::optional<ui::Animator::Subscription> repaint_;
    std::vector<std::function<void()>> firstFrameWaiters_;
    Connection firstFrameDrawn_;
};

} // namespace zelmar
