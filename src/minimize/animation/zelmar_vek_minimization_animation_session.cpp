/*
 * Runs one timed flight on a renderer and lets a caller await its end. The state goes from ready
 * to running to finished, and cancel can end it from any of these. Each start or retarget gets a
 * new segment number, so a completion left from an earlier one is ignored.
 */
#include "minimize/animation/zelmar_vek_minimization_animation_session.h"

#include <algorithm>

namespace zelmar {

std::shared_ptr<ZelmarVekMinimizationAnimationSession>
ZelmarVekMinimizationAnimationSession::create(std::shared_ptr<ZelmarVekMinimizationAnimationRenderer> renderer,
                                              std::function<double()> now, std::function<void()> onFinish) {
    return std::shared_ptr<ZelmarVekMinimizationAnimationSession>(
        new ZelmarVekMinimizationAnimationSession(std::move(renderer), std::move(now), std::move(onFinish)));
}

Task<void> ZelmarVekMinimizationAnimationSession::animate(double duration) {
    return animateIn(shared_from_this(), duration);
}

Task<void> ZelmarVekMinimizationAnimationSession::animateIn(std::shared_ptr<ZelmarVekMinimizationAnimationSession> self,
                                                            double duration) {
    if (self->state_ != State::ready) {
        co_return;
    }
    self->state_ = State::running;
    self->deadline_ = self->now_() + duration;
    // State, deadline and continuation are all stored before start, so a renderer that completes
    // within the call still finds something to finish.
    const auto begin = [&self, duration](Continuation<void> continuation) {
        self->continuation_ = std::move(continuation);
        self->renderer_->start(duration, self->completion());
    };
    co_await withCheckedContinuation<void>(begin);
}

// A completion for the next segment: only the latest one may end the session.
std::function<void()> ZelmarVekMinimizationAnimationSession::completion() {
    const std::uint64_t segment = ++segment_;
    const std::weak_ptr<ZelmarVekMinimizationAnimationSession> weak = weak_from_this();
    return [weak, segment] {
        const auto self = weak.lock();
        if (self && self->state_ == State::running && self->segment_ == segment) {
            self->finish();
        }
    };
}

void ZelmarVekMinimizationAnimationSession::update(Rect destinationFrame, Rect viewportBounds) {
    if (state_ == State::cancelled) {
        return;
    }
    // Outdates the running completion before the renderer is touched. If start had segment 1, this
    // makes it 2 and completion() below 3, so a late call for 1 does nothing.
    ++segment_;
    renderer_->update(destinationFrame, viewportBounds);
    switch (state_) {
    case State::finished:
        // The end was already told, so this zero-length run has an empty completion.
        renderer_->start(0, [] {});
        break;
    case State::running:
        // Retargeting keeps the original deadline: 0.3 seconds before it, the new segment lasts
        // 0.3; past it, 0.
        renderer_->retarget(std::max(deadline_ - now_(), 0.0), completion());
        break;
    case State::ready:
    case State::cancelled:
        break;
    }
}

void ZelmarVekMinimizationAnimationSession::cancel() {
    if (state_ == State::cancelled) {
        return;
    }
    // Set first, so a completion called during the renderer's cancel is ignored.
    state_ = State::cancelled;
    renderer_->cancel();
    finish();
}

void ZelmarVekMinimizationAnimationSession::finish() {
    if (state_ != State::cancelled) {
        state_ = State::finished;
    }
    // Both are moved out before either is called, so a nested finish finds nothing to repeat. The
    // callback runs before the awaiter resumes.
    std::optional<Continuation<void>> continuation = std::move(continuation_);
    continuation_.reset();
    std::function<void()> onFinish = std::move(onFinish_);
    onFinish_ = nullptr;
    if (onFinish) {
        onFinish();
    }
    if (continuation) {
        continuation->resume();
    }
}

} // namespace zelmar
