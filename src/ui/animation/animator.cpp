#include "ui/animation/animator.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>
#include <utility>

namespace zelmar::ui {

Animator::Animator(Clock& clock, Executor& executor, Duration frameInterval)
    : clock_(clock), executor_(executor), frameInterval_(std::max(frameInterval, Duration(1))) {}

Animator::~Animator() {
    timer_.cancel();
    for (const auto& entry : entries_) {
        entry->active = false;
        entry->animator = nullptr;
    }
}

double Animator::mediaTime() const {
    return std::chrono::duration<double>(now().time_since_epoch()).count();
}

Animator::Subscription& Animator::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void Animator::Subscription::cancel() {
    if (entry_) {
        entry_->active = false;
        // The function may own what its owner is destroying; drop it now rather than at the
        // animator's next frame, unless it is the one running.
        if (!entry_->running) {
            entry_->onFrame = nullptr;
        }
        Animator* animator = std::exchange(entry_, nullptr)->animator;
        if (animator != nullptr) {
            animator->subscriptionEnded();
        }
    }
}

bool Animator::Subscription::isActive() const {
    return entry_ && entry_->active;
}

Animator::Subscription Animator::animate(std::function<bool(Instant)> onFrame) {
    ZELMAR_ASSERT_MAIN();
    auto entry = std::make_shared<Entry>();
    entry->onFrame = std::move(onFrame);
    entry->animator = this;
    entries_.push_back(entry);
    // Inside a frame the next one is scheduled when it ends, keeping the cadence.
    if (!inFrame_ && !timer_.isPending()) {
        lastDeadline_ = now();
        scheduleFrame(lastDeadline_ + frameInterval_);
    }
    return Subscription(std::move(entry));
}

void Animator::subscriptionEnded() {
    // A frame in progress tidies up when it ends.
    if (inFrame_) {
        return;
    }
    std::erase_if(entries_, [](const auto& entry) { return !entry->active; });
    if (entries_.empty() && timer_.isPending()) {
        timer_.cancel();
        if (onStill_) {
            onStill_();
        }
    }
}

void Animator::scheduleFrame(Instant deadline) {
    lastDeadline_ = deadline;
    timer_ = clock_.schedule(deadline, executor_, [this] { frame(); });
}

void Animator::frame() {
    ZELMAR_ASSERT_MAIN();
    ++frameCount_;
    inFrame_ = true;
    const Instant time = now();
    // The frame ends also when a callback throws: that callback's subscription ends, the others
    // keep their frames, and the exception goes on to the executor's barrier.
    struct FrameEnd {
        Animator& animator;
        Instant time;
        ~FrameEnd() { animator.endFrame(time); }
    } const frameEnd{*this, time};
    // Callbacks may subscribe more: those wait for the next frame.
    const std::vector<std::shared_ptr<Entry>> due = entries_;
    for (const auto& entry : due) {
        if (!entry->active || !entry->onFrame) {
            continue;
        }
        entry->running = true;
        bool wantsMore = false;
        try {
            wantsMore = entry->onFrame(time);
        } catch (...) {
            entry->running = false;
            entry->active = false;
            entry->onFrame = nullptr;
            throw;
        }
        entry->running = false;
        if (!wantsMore || !entry->active) {
            entry->active = false;
            entry->onFrame = nullptr;
        }
    }
}

void Animator::endFrame(Instant time) {
    inFrame_ = false;
    std::erase_if(entries_, [](const auto& entry) { return !entry->active; });
    if (entries_.empty()) {
        if (onStill_) {
            onStill_();
        }
        return;
    }
    const Instant next = lastDeadline_ + frameInterval_;
    scheduleFrame(next > time ? next : time + frameInterval_);
}

} // namespace zelmar::ui
