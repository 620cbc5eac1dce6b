/*
 * Drives one genie flight from start to completion. `start` builds the flight, draws its first
 * frame and then arms two sources of progress: a display link that calls `render`, and a deadline
 * task that ends the flight if frames stop. Both hold the renderer weakly. The normal end, the
 * failures and the deadline all pass through `finish`, which shows the final image before it calls
 * the completion, whereas `reset` drops the completion and leaves the last frame in place.
 */
#include "minimize/animation/zelmar_vek_minimization_genie_animation.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace zelmar {

namespace {

using Geometry = ZelmarVekMinimizationGenieGeometry;

double seconds(Instant instant) {
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

std::string rectText(const Rect& rect) {
    // Large enough: four `%g` numbers take at most 13 characters each and the punctuation 12, 64
    // in all.
    char text[160];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", rect.origin.x, rect.origin.y, rect.size.width,
                  rect.size.height);
    return text;
}

} // namespace

std::shared_ptr<ZelmarVekMinimizationGenieAnimation>
ZelmarVekMinimizationGenieAnimation::create(Context context, Clock& clock, Executor& main,
                                            bool automaticallySchedulesFrames) {
    return std::shared_ptr<ZelmarVekMinimizationGenieAnimation>(
        new ZelmarVekMinimizationGenieAnimation(std::move(context), clock, main, automaticallySchedulesFrames));
}

// The strip count is fixed here from the window's frame, which is the destination when restoring;
// a later `update` does not change it. The initializer reads `isRestoring_`, the frames and the
// edge, so those members must stay declared before `stripCount_`.
ZelmarVekMinimizationGenieAnimation::ZelmarVekMinimizationGenieAnimation(Context context, Clock& clock, Executor& main,
                                                                         bool automaticallySchedulesFrames)
    : clock_(clock), main_(main), sourceFrame_(context.sourceFrame), destinationFrame_(context.destinationFrame),
      viewportBounds_(context.viewportBounds), paletteEdge_(context.paletteEdge), isRestoring_(context.isRestoring),
      automaticallySchedulesFrames_(automaticallySchedulesFrames), makeDisplayLink_(std::move(context.makeDisplayLink)),
      stripCount_(Geometry::stripCount(isRestoring_ ? destinationFrame_ : sourceFrame_, paletteEdge_)) {
    frame_.imageFrame = sourceFrame_;
}

double ZelmarVekMinimizationGenieAnimation::now() const {
    return seconds(clock_.now());
}

// Only stores the values. A running flight keeps its old target until `retarget` passes the new
// one on, but `finish` reads the stored frame directly.
void ZelmarVekMinimizationGenieAnimation::update(Rect destinationFrame, Rect viewportBounds) {
    destinationFrame_ = destinationFrame;
    viewportBounds_ = viewportBounds;
}

void ZelmarVekMinimizationGenieAnimation::start(double duration, std::function<void()> completion) {
    // Must come before the completion is stored, since `reset` clears it; it also raises the
    // generation, which disowns an earlier deadline task.
    reset();
    completion_ = std::move(completion);
    // Written as a negation so that NaN also ends the flight at once.
    if (!(duration > 0)) {
        finish();
        return;
    }
    const double t0 = now();
    lastFrameTime_ = t0;
    flight_ = ZelmarVekMinimizationGenieFlight::make(sourceFrame_, destinationFrame_, paletteEdge_, isRestoring_, t0,
                                                     duration);
    render(t0);
    // Drawing the first frame can already end the flight, for instance on a degenerate strip; an
    // empty `flight_` then means there is nothing left to schedule.
    if (!automaticallySchedulesFrames_ || !flight_) {
        return;
    }
    const std::weak_ptr<ZelmarVekMinimizationGenieAnimation> weak = weak_from_this();
    std::optional<ui::Animator::Subscription> link;
    if (makeDisplayLink_) {
        link = makeDisplayLink_([weak](Instant time) {
            const auto self = weak.lock();
            if (!self) {
                return false;
            }
            // The link's frame time may lie ahead of or behind the clock, and the later of the two
            // is drawn.
            self->render(std::max(self->now(), seconds(time)));
            return true;
        });
    }
    if (!link) {
        Loggers::windows.error("Unable to create a display link for Genie window animation from %{public}s to "
                               "%{public}s",
                               rectText(sourceFrame_), rectText(destinationFrame_));
        finish();
        return;
    }
    displayLink_ = std::move(link);
    const auto deadline = clock_.now() + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(duration));
    deadlineTask_ = spawn(main_, awaitDeadline(weak, generation_, &clock_, deadline));
}

Task<void> ZelmarVekMinimizationGenieAnimation::awaitDeadline(std::weak_ptr<ZelmarVekMinimizationGenieAnimation> weak,
                                                              std::uint64_t generation, Clock* clock,
                                                              Instant deadline) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError&) {
        co_return;
    }
    // A cancelled sleep normally stops above, but a task already past its sleep can still resume
    // after a restart. With generation 1 captured and 2 current, it must not end the new flight.
    const auto self = weak.lock();
    if (self && self->generation_ == generation) {
        self->finish();
    }
}

void ZelmarVekMinimizationGenieAnimation::render(double time) {
    if (!flight_) {
        return;
    }
    const double t = std::max(time, lastFrameTime_);
    lastFrameTime_ = t;
    if (t >= flight_->endTime()) {
        finish();
        return;
    }
    const Rect destination = flight_->destination(t);
    const double progress = flight_->progress(t);
    // The geometry runs from window to thumbnail. A restore therefore swaps the frames and runs
    // the shape backwards: at progress 0.25 it draws the shape of 0.75.
    const Geometry geometry = isRestoring_ ? Geometry{destination, flight_->sourceFrame, paletteEdge_}
                                           : Geometry{flight_->sourceFrame, destination, paletteEdge_};
    const auto strips =
        Geometry::strips(geometry.sections(stripCount_, isRestoring_ ? 1 - progress : progress), paletteEdge_);
    // Every strip is checked before anything is shown, so a frame with an undrawable strip never
    // reaches the view.
    for (std::size_t k = 0; k < strips.size(); ++k) {
        if (!strips[k].transform()) {
            Loggers::windows.error("Genie window animation produced a degenerate strip %{public}ld of %{public}ld at "
                                   "%{public}f seconds from %{public}s to %{public}s",
                                   static_cast<long>(k), static_cast<long>(strips.size()), t - flight_->startTime,
                                   rectText(sourceFrame_), rectText(destinationFrame_));
            finish();
            return;
        }
    }
    show({false, frame_.imageFrame, strips});
}

// Bends the flight without moving its end: the link and the deadline task carry on, and `duration`
// is only tested for being positive. When no flight is left to bend, the new completion is called
// before this returns.
void ZelmarVekMinimizationGenieAnimation::retarget(double duration, std::function<void()> completion) {
    completion_ = std::move(completion);
    const double t = std::max(now(), lastFrameTime_);
    if (duration > 0 && flight_ && flight_->endTime() > t) {
        flight_->retarget(destinationFrame_, t);
        return;
    }
    finish();
}

void ZelmarVekMinimizationGenieAnimation::finish() {
    stopScheduling();
    flight_.reset();
    show({true, destinationFrame_, {}});
    // The completion is taken out before it is called, so it may start another flight without the
    // new completion being overwritten. The explicit null is needed because a moved-from
    // `std::function` has an unspecified value.
    std::function<void()> completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion();
    }
}

void ZelmarVekMinimizationGenieAnimation::reset() {
    ++generation_;
    completion_ = nullptr;
    flight_.reset();
    stopScheduling();
}

void ZelmarVekMinimizationGenieAnimation::stopScheduling() {
    displayLink_.reset();
    deadlineTask_.cancel();
    deadlineTask_ = {};
}

void ZelmarVekMinimizationGenieAnimation::show(Frame frame) {
    frame_ = std::move(frame);
    if (onFrame_) {
        onFrame_();
    }
}

} // namespace zelmar
