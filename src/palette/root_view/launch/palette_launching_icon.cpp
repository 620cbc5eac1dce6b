/*
 * Turns each update into two steps: changed signals go to the state first, then the anchor is
 * created, replaced, updated or dropped to match the state's run. The order matters because the
 * second step reads what the first decided.
 */
#include "palette/root_view/launch/palette_launching_icon.h"

namespace zelmar {

PaletteLaunchingIcon::~PaletteLaunchingIcon() {
    if (anchor_) {
        anchor_->tearDown();
    }
}

void PaletteLaunchingIcon::update(const Inputs& inputs) {
    const Synchronized signals{inputs.isLaunching, inputs.isReady, inputs.isVisible, inputs.reduceMotion};
    const bool signalsChanged = synchronized_ != signals;
    // False on the first update, which synchronizes anyway because synchronized_ is still empty.
    const bool attentionChanged = attention_ && *attention_ != inputs.attention;
    synchronized_ = signals;
    attention_ = inputs.attention;
    if (signalsChanged || attentionChanged) {
        synchronize(inputs);
    }
    updateHost(inputs);
}

void PaletteLaunchingIcon::disappear() {
    state_->reset(attention_);
    // Emptied so that the next update synchronizes even when its signals equal the last ones.
    synchronized_.reset();
    if (anchor_) {
        anchor_->tearDown();
        anchor_.reset();
    }
}

void PaletteLaunchingIcon::synchronize(const Inputs& inputs) {
    if (inputs.isVisible && !inputs.reduceMotion) {
        state_->update(inputs.isLaunching, inputs.isReady, inputs.attention, inputs.startDelay);
    } else {
        state_->reset(inputs.attention);
    }
}

void PaletteLaunchingIcon::updateHost(const Inputs& inputs) {
    if (!state_->isAnimating()) {
        if (anchor_) {
            anchor_->tearDown();
            anchor_.reset();
        }
        return;
    }
    // A run that ended by itself leaves its anchor here until the next update. If that update
    // starts a new run, the old anchor's generation no longer matches and its completions would be
    // refused.
    if (anchor_ && anchor_->generation() != state_->generation()) {
        anchor_->tearDown();
        anchor_.reset();
    }
    if (!anchor_) {
        anchor_ = PaletteLaunchAnimationAnchor::create(animator_, state_, inputs.iconSize, inputs.edge,
                                                       inputs.isVisible, inputs.iconFrameInScreen, drawingSpace_);
        anchor_->setAttached(true);
        return;
    }
    anchor_->update(inputs.iconSize, inputs.edge, inputs.isVisible, inputs.iconFrameInScreen);
}

} // namespace zelmar
