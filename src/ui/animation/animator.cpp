#include "ui/animation/animator.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>

namespace zelmar::ui {

Animator::Animator(Clock& clock, Executor& executor, Duration frameInterval)
    : clock_(clock), executor_(executor), frameInterval_(std::max(frameInterval, Duration(1))) {}

Animator::~Animator() {
    timer_.cancel();
    for (const auto& entry : entries_) {
        entry->active = false;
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
        entry_.reset();
    }
}

bool Animator::Subscription::isActive() const {
    return entry_ && entry_->active;
}

Animator::Subscription Animator::animate(std::function<bool(Instant)> onFrame) {
    ZELMAR_ASSERT_MAIN();
    auto entry = std::make_shared<Entry>();
    entry->onFrame = std::move(onFrame);
    entries_.push_back(entry);
    if (!timer_.isPending()) {
        lastDeadline_ = now();
        scheduleFrame(lastDeadline_ + frameInterval_);
    }
    return Subscription(std::move(entry));
}

void Animator::scheduleFrame(Instant deadline) {
    lastDeadline_ = deadline;
    timer_ = clock_.schedule(deadline, executor_, [this] { frame(); });
}

void Animator::frame() {
    ZELMAR_ASSERT_MAIN();
    ++frameCount_;
    const Instant time = now();
    // Callbacks may subscribe more: those wait for the next frame.
    const std::vector<std::shared_ptr<Entry>> due = entries_;
    for (const auto& entry : due) {
        if (!entry->active || !entry->onFrame) {
            continue;
        }
        entry->running = true;
        const bool wantsMore = entry->onFrame(time);
        entry->running = false;
        if (!wantsMore || !entry->active) {
            entry->active = false;
            entry->onFrame = nullptr;
        }
    }
    std::erase_if(entries_, [](const auto& entry) { return !entry->active; });
    if (entries_.empty() || timer_.isPending()) {
        return;
    }
    const Instant next = lastDeadline_ + frameInterval_;
    scheduleFrame(next > time ? next : time + frameInterval_);
}

} // namespace zelmar::ui
