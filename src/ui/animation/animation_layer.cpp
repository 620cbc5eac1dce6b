/*
 * Keeps a list of running keyframe animations beside a map of model values, and works out the
 * presented value on demand from the two and the media clock. One frame subscription serves the
 * whole list: adding starts it if needed, and each frame drops what has ended and announces a
 * change. Animations leave the list before their stop reports are posted, whether they ended, were
 * replaced or were removed.
 */
#include "ui/animation/animation_layer.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>

namespace zelmar::ui {

AnimationLayer::AnimationLayer(Animator& animator) : animator_(animator) {}

AnimationLayer::~AnimationLayer() {
    // The frame callback captures this layer, so it is ended before anything else is taken down.
    subscription_.cancel();
    for (const Running& running : running_) {
        reportStop(running.animation, false);
    }
}

double AnimationLayer::value(std::string_view keyPath) const {
    const auto found = values_.find(keyPath);
    if (found != values_.end()) {
        return found->second;
    }
    return keyPath == kOpacity ? 1.0 : 0.0;
}

void AnimationLayer::setValue(std::string_view keyPath, double value) {
    values_.insert_or_assign(std::string(keyPath), value);
    presentationChanged_.emit();
}

double AnimationLayer::presentationValue(std::string_view keyPath) const {
    const double now = animator_.mediaTime();
    // Searching from the back lets the newest animation win; one that has not begun is skipped, so
    // an older one on the same key path still shows through.
    for (auto running = running_.rbegin(); running != running_.rend(); ++running) {
        const KeyframeAnimation& animation = running->animation;
        if (animation.keyPath != keyPath || now < animation.beginTime) {
            continue;
        }
        // Past the end but before the frame that removes it, the fraction exceeds 1 and valueAt
        // holds the last value.
        return animation.valueAt((now - animation.beginTime) / animation.effectiveDuration());
    }
    return value(keyPath);
}

void AnimationLayer::add(KeyframeAnimation animation, std::string key) {
    ZELMAR_ASSERT_MAIN();
    if (animation.beginTime == 0) {
        animation.beginTime = animator_.mediaTime();
    }
    // Removing first keeps keys unique, which the lookups by key rely on as they stop at the first
    // match.
    removeAnimation(key);
    running_.push_back(Running{std::move(key), std::move(animation)});
    // Removals leave the subscription alone, so it may still be active here with an empty list
    // before this add; otherwise the next frame finds nothing running and ends it.
    if (!subscription_.isActive()) {
        subscription_ = animator_.animate([this](Instant) { return frame(); });
    }
    presentationChanged_.emit();
}

void AnimationLayer::removeAnimation(std::string_view key) {
    const auto found =
        std::find_if(running_.begin(), running_.end(), [&](const Running& running) { return running.key == key; });
    if (found == running_.end()) {
        return;
    }
    // Moved out before the erase destroys the entry, since the report still needs the delegate.
    const KeyframeAnimation removed = std::move(found->animation);
    running_.erase(found);
    reportStop(removed, false);
    presentationChanged_.emit();
}

void AnimationLayer::removeAllAnimations() {
    const std::vector<Running> removed = std::move(running_);
    running_.clear();
    for (const Running& running : removed) {
        reportStop(running.animation, false);
    }
    if (!removed.empty()) {
        presentationChanged_.emit();
    }
}

// The pointer refers into the running list, so use it at once: an add, a removal or a frame may
// invalidate it.
const KeyframeAnimation* AnimationLayer::animation(std::string_view key) const {
    const auto found =
        std::find_if(running_.begin(), running_.end(), [&](const Running& running) { return running.key == key; });
    return found == running_.end() ? nullptr : &found->animation;
}

std::vector<std::string> AnimationLayer::animationKeys() const {
    std::vector<std::string> keys;
    keys.reserve(running_.size());
    for (const Running& running : running_) {
        keys.push_back(running.key);
    }
    return keys;
}

bool AnimationLayer::frame() {
    const double now = animator_.mediaTime();
    std::vector<KeyframeAnimation> finished;
    std::erase_if(running_, [&](Running& running) {
        const KeyframeAnimation& animation = running.animation;
        if (now < animation.beginTime + animation.effectiveDuration()) {
            return false;
        }
        finished.push_back(std::move(running.animation));
        return true;
    });
    // Animations ending in the same frame are reported in the order they were added.
    for (const KeyframeAnimation& animation : finished) {
        reportStop(animation, true);
    }
    const bool animating = !running_.empty();
    presentationChanged_.emit();
    return animating;
}

void AnimationLayer::reportStop(const KeyframeAnimation& animation, bool finished) {
    if (animation.delegate) {
        // The posted job holds its own share of the delegate and nothing of the layer, so it can
        // run after the layer is gone.
        animator_.executor().post([delegate = animation.delegate, finished] { delegate->animationDidStop(finished); });
    }
}

} // namespace zelmar::ui
