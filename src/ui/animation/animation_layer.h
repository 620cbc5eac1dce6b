#pragma once

// AnimationLayer: the animated properties of one drawn layer (translation along x and y, opacity)
// with keyframe animations on the media clock, as the platform's layers run them. Views draw the
// layer with `presentationValue`, redrawing on `presentationChanged`.
//
// - `add(animation, key)` starts `animation` under `key`; an animation already under that key is
//   removed first and its delegate is told it did not finish. A begin time of 0 is set to the
//   media time of the call.
// - An animation finishes at the first frame at or after begin time + duration; it is then removed
//   and its delegate told it finished. `removeAnimation` and `removeAllAnimations` tell it it did
//   not, and so does destroying the layer.
// - Stop reports are posted to the animator's executor, in the order the animations stopped; they
//   never run inside `add`, a removal or a frame, so a delegate may add the next animation at once.
// - `presentationValue(keyPath)` is the value of the last added running animation of that key path
//   at the current media time, or the model value when none runs (or none has begun).
// - `presentationChanged` is emitted on every frame while an animation is added, and when one ends.
// Main thread only; the animator must outlive the layer.

#include "ui/animation/animator.h"
#include "ui/animation/keyframe_animation.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::ui {

class AnimationLayer {
public:
    explicit AnimationLayer(Animator& animator);
    ~AnimationLayer();
    AnimationLayer(const AnimationLayer&) = delete;
    AnimationLayer& operator=(const AnimationLayer&) = delete;

    // The model value of a key path: 1 for opacity, 0 for the others until set.
    double value(std::string_view keyPath) const;
    void setValue(std::string_view keyPath, double value);

    double presentationValue(std::string_view keyPath) const;
    Point presentationTranslation() const {
        return {presentationValue(kTranslationX), presentationValue(kTranslationY)};
    }

    void add(KeyframeAnimation animation, std::string key);
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    // The animation running under `key`, or null.
    const KeyframeAnimation* animation(std::string_view key) const;
    std::vector<std::string> animationKeys() const;

    Signal<>& presentationChanged() { return presentationChanged_; }

private:
    struct Running {
        std::string key;
        KeyframeAnimation animation;
    };

    bool frame();
    void reportStop(const KeyframeAnimation& animation, bool finished);

    Animator& animator_;
    std::map<std::string, double, std::less<>> values_;
    // In the order they were added.
    std::vector<Running> running_;
    Signal<> presentationChanged_;
    Animator::Subscription subscription_;
};

} // namespace zelmar::ui
