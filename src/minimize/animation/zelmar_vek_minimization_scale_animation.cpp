#include "minimize/animation/zelmar_vek_minimization_scale_animation.h"

#include "ui/animation/timing_curve.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"

#include <algorithm>
#include <chrono>

namespace zelmar {

namespace {

Instant instantOf(double seconds) {
    return Instant(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
}

} // namespace

std::shared_ptr<ZelmarVekMinimizationScaleAnimation>
ZelmarVekMinimizationScaleAnimation::create(Rect sourceFrame, Rect destinationFrame, Clock& clock, Executor& main) {
    return std::shared_ptr<ZelmarVekMinimizationScaleAnimation>(
        new ZelmarVekMinimizationScaleAnimation(sourceFrame, destinationFrame, clock, main));
}

double ZelmarVekMinimizationScaleAnimation::now() const {
    return std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
}

Rect ZelmarVekMinimizationScaleAnimation::presentationFrame(double time) const {
    static const ui::TimingCurve curve = ui::TimingCurve::easeInOut();
    double midX = modelFrame_.midX();
    double midY = modelFrame_.midY();
    double width = modelFrame_.width();
    double height = modelFrame_.height();
    for (const Offset& offset : offsets_) {
        if (time < offset.begin || time >= offset.begin + offset.duration) {
            continue;
        }
        const double remaining = 1 - curve.value((time - offset.begin) / offset.duration);
        midX += offset.position.x * remaining;
        midY += offset.position.y * remaining;
        width += offset.size.width * remaining;
        height += offset.size.height * remaining;
    }
    return {midX - width / 2, midY - height / 2, width, height};
}

bool ZelmarVekMinimizationScaleAnimation::isAnimating(double time) const {
    return std::any_of(offsets_.begin(), offsets_.end(),
                       [time](const Offset& offset) { return time < offset.begin + offset.duration; });
}

void ZelmarVekMinimizationScaleAnimation::update(Rect destinationFrame, Rect) {
    destinationFrame_ = destinationFrame;
}

void ZelmarVekMinimizationScaleAnimation::start(double duration, std::function<void()> completion) {
    const double t = now();
    const Rect shown = presentationFrame(t);
    const std::uint64_t generation = ++generation_;
    offsets_.clear();
    endTask_.cancel();
    completion_ = std::move(completion);
    deadline_ = t + std::max(duration, 0.0);
    modelFrame_ = destinationFrame_;
    if (duration > 0) {
        offsets_.push_back({{shown.midX() - destinationFrame_.midX(), shown.midY() - destinationFrame_.midY()},
                            {shown.width() - destinationFrame_.width(), shown.height() - destinationFrame_.height()},
                            t,
                            duration});
        endTask_ = spawn(main_, awaitEnd(weak_from_this(), generation, &clock_, instantOf(deadline_)));
        return;
    }
    if (generation_ == generation) {
        complete();
    }
}

void ZelmarVekMinimizationScaleAnimation::retarget(double duration, std::function<void()> completion) {
    const double t = now();
    const double left = std::min(deadline_ - t, duration);
    if (!(left > 0)) {
        start(0, std::move(completion));
        return;
    }
    completion_ = std::move(completion);
    const Rect old = modelFrame_;
    if (old == destinationFrame_) {
        return;
    }
    modelFrame_ = destinationFrame_;
    offsets_.push_back({{old.midX() - destinationFrame_.midX(), old.midY() - destinationFrame_.midY()},
                        {old.width() - destinationFrame_.width(), old.height() - destinationFrame_.height()},
                        t,
                        std::min(left, kCorrectionTime)});
}

void ZelmarVekMinimizationScaleAnimation::cancel() {
    ++generation_;
    completion_ = nullptr;
    offsets_.clear();
    endTask_.cancel();
}

Task<void> ZelmarVekMinimizationScaleAnimation::awaitEnd(std::weak_ptr<ZelmarVekMinimizationScaleAnimation> weak,
                                                         std::uint64_t generation, Clock* clock, Instant end) {
    try {
        co_await sleepUntil(*clock, end);
    } catch (const CancellationError&) {
        co_return;
    }
    const auto self = weak.lock();
    if (self && self->generation_ == generation) {
        self->offsets_.clear();
        self->complete();
    }
}

void ZelmarVekMinimizationScaleAnimation::complete() {
    std::function<void()> completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion();
    }
}

} // namespace zelmar
