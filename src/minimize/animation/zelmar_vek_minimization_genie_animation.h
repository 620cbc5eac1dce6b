#pragma once

// ZelmarVekMinimizationGenieAnimation: the genie renderer. Each display frame it cuts the window
// image into strips and bends each onto its outline at the flight's progress (the geometry and the
// flight's timing are their own values); the view paints `frame()` whenever `onFrame` says so.
//
// - Before the first frame and after the end the whole image is shown, at the source and at the
//   destination; while flying only the strips are.
// - A flight ends, once, with its completion: when its time is over, when no display link can be
//   made, when a strip collapses (both logged), or at its deadline when frames stop coming.
//   `cancel` and a new `start` drop the pending completion without calling it.
// - Time never runs backwards for the drawing.
// Main thread only. The clock, the executor and the display links' animator outlive the renderer.

#include "minimize/animation/zelmar_vek_minimization_animation_session.h"
#include "minimize/animation/zelmar_vek_minimization_genie_flight.h"
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include "ui/animation/animator.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationGenieAnimation final
    : public ZelmarVekMinimizationAnimationRenderer,
      public std::enable_shared_from_this<ZelmarVekMinimizationGenieAnimation> {
public:
    // A display-synchronised frame timer calling back with each frame's time; none when the view
    // has none.
    using MakeDisplayLink = std::function<std::optional<ui::Animator::Subscription>(std::function<bool(Instant)>)>;

    struct Context {
        Rect sourceFrame;
        Rect destinationFrame;
        Rect viewportBounds;
        bool isRestoring = false;
        PaletteEdge paletteEdge = PaletteEdge::bottom;
        MakeDisplayLink makeDisplayLink;
    };

    // What the view draws: the whole image at `imageFrame`, or the strips.
    struct Frame {
        bool showsImage = true;
        Rect imageFrame;
        std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral> strips;
    };

    static std::shared_ptr<ZelmarVekMinimizationGenieAnimation> create(Context context, Clock& clock, Executor& main,
                                                                       bool automaticallySchedulesFrames = true);

    void update(Rect destinationFrame, Rect viewportBounds) override;
    void start(double duration, std::function<void()> completion) override;
    void retarget(double duration, std::function<void()> completion) override;
    void cancel() override { reset(); }

    const Frame& frame() const { return frame_; }
    int stripCount() const { return stripCount_; }
    PaletteEdge paletteEdge() const { return paletteEdge_; }
    const Rect& viewportBounds() const { return viewportBounds_; }
    // Called after each change of `frame()`.
    void setOnFrame(std::function<void()> onFrame) { onFrame_ = std::move(onFrame); }
    // Draws the frame of time `time` (seconds of the clock's uptime).
    void render(double time);

private:
    ZelmarVekMinimizationGenieAnimation(Context context, Clock& clock, Executor& main,
                                        bool automaticallySchedulesFrames);

    static Task<void> awaitDeadline(std::weak_ptr<ZelmarVekMinimizationGenieAnimation> weak, std::uint64_t generation,
                                    Clock* clock, Instant deadline);
    double now() const;
    void finish();
    void reset();
    void stopScheduling();
    void show(Frame frame);

    Clock& clock_;
    Executor& main_;
    Rect sourceFrame_;
    Rect destinationFrame_;
    Rect viewportBounds_;
    PaletteEdge paletteEdge_;
    bool isRestoring_;
    bool automaticallySchedulesFrames_;
    MakeDisplayLink makeDisplayLink_;
    int stripCount_;
    std::optional<ui::Animator::Subscription> displayLink_;
    TaskHandle<void> deadlineTask_;
    std::optional<ZelmarVekMinimizationGenieFlight> flight_;
    std::function<void()> completion_;
    std::uint64_t generation_ = 0;
    double lastFrameTime_ = 0;
    Frame frame_;
    std::function<void()> onFrame_;
};

} // namespace zelmar
