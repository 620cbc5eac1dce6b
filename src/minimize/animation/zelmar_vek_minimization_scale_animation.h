#pragma once

// ZelmarVekMinimizationScaleAnimation: the scale renderer of the "scale" and "no effect" styles. It
// moves and resizes the whole image from where it is shown toward the destination, without bending
// it: the model frame is the destination at once, and additive offsets that ease in and out to zero
// carry the shown frame there, so a new start continues from where the image is on screen.
//
// - A moved destination is reached through one more additive correction within at most 0.12 s.
// - A non-positive duration moves the image and calls the completion at once; `cancel` and a new
//   `start` drop the pending completion.
// Main thread only; the clock and the executor outlive the renderer.

#include "minimize/animation/zelmar_vek_minimization_animation_session.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationScaleAnimation final
    : public ZelmarVekMinimizationAnimationRenderer,
      public std::enable_shared_from_this<ZelmarVekMinimizationScaleAnimation> {
public:
    static constexpr double kCorrectionTime = 0.12;

    static std::shared_ptr<ZelmarVekMinimizationScaleAnimation> create(Rect sourceFrame, Rect destinationFrame,
                                                                       Clock& clock, Executor& main);

    void update(Rect destinationFrame, Rect viewportBounds) override;
    void start(double duration, std::function<void()> completion) override;
    void retarget(double duration, std::function<void()> completion) override;
    void cancel() override;

    // Where the image is shown at `time` (seconds of the clock's uptime), and now.
    Rect presentationFrame(double time) const;
    Rect presentationFrame() const { return presentationFrame(now()); }
    const Rect& modelFrame() const { return modelFrame_; }
    bool isAnimating(double time) const;

private:
    // An additive offset from the model frame that eases to zero.
    struct Offset {
        Point position;
        Size size;
        double begin = 0;
        double duration = 0;
    };

    ZelmarVekMinimizationScaleAnimation(Rect sourceFrame, Rect destinationFrame, Clock& clock, Executor& main)
        : clock_(clock), main_(main), modelFrame_(sourceFrame), destinationFrame_(destinationFrame) {}

    static Task<void> awaitEnd(std::weak_ptr<ZelmarVekMinimizationScaleAnimation> weak, std::uint64_t generation,
                               Clock* clock, Instant end);
    double now() const;
    void complete();

    Clock& clock_;
    Executor& main_;
    Rect modelFrame_;
    Rect destinationFrame_;
    std::vector<Offset> offsets_;
    std::function<void()> completion_;
    std::uint64_t generation_ = 0;
    double deadline_ = 0;
    TaskHandle<void> endTask_;
};

} // namespace zelmar
