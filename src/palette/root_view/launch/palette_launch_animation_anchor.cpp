/*
 * Plays a run as a chain of single-cycle layer animations. A placement starts the first cycle;
 * each finished animation returns through its completion object, and the state then picks the next
 * cycle. A cycle identity and the state's generation decide whether a completion still counts.
 * Placements also register the drawing room the motion needs, and tearing down releases it
 * together with the animation, so that attaching again can start over.
 */
#include "palette/root_view/launch/palette_launch_animation_anchor.h"

#include <algorithm>
#include <cmath>

#include "palette/root_view/launch/bounce_curves.h"

namespace zelmar {
namespace {

// The displacement of the peak of a cycle's travel.
Point peakDisplacement(PaletteEdge edge, double iconSize, bool isAttention) {
    return isAttention ? attentionBounceOffset(edge, kAttentionPeakTime, iconSize)
                       : launchBounceOffset(edge, 0.5, iconSize);
}

// The icon frame and the frame moved by `displacement`, grown by the margin of `iconSize`.
Rect travelRect(const Rect& iconFrame, Point displacement, double iconSize) {
    // A quarter of the icon size, rounded up, plus 2 points: a 48-point icon gets 14 on each side.
    // The negative insets below grow the rectangle.
    const double margin = std::ceil(0.25 * std::max(iconSize, 0.0)) + 2;
    const Rect moved = iconFrame.offsetBy(displacement.x, displacement.y);
    return iconFrame.unionWith(moved).integral().insetBy(-margin, -margin);
}

} // namespace

// Ties one animation to the cycle it was made for. The identity and planned end are stored here
// because the anchor's own fields may describe a later cycle by the time the stop arrives.
class PaletteLaunchAnimationAnchor::CycleCompletion final : public ui::LayerAnimationDelegate {
public:
    CycleCompletion(std::weak_ptr<PaletteLaunchAnimationAnchor> anchor, Uuid cycle, bool wasNotLaunch, double end)
        : anchor_(std::move(anchor)), cycle_(cycle), wasNotLaunch_(wasNotLaunch), end_(end) {}

    // The layer posts stop reports to the main executor; a replaced or removed cycle reports
    // nothing.
    void animationDidStop(bool finished) override {
        if (!finished) {
            return;
        }
        // The locked pointer keeps the anchor alive through the call, even if the state change it
        // causes makes the owner drop it.
        if (const auto anchor = anchor_.lock()) {
            anchor->handleCycleCompletion(cycle_, wasNotLaunch_, end_);
        }
    }

private:
    std::weak_ptr<PaletteLaunchAnimationAnchor> anchor_;
    Uuid cycle_;
    bool wasNotLaunch_;
    double end_;
};

// Shared ownership is required because startCycle hands out weak_from_this. Creation starts
// nothing; the first cycle waits for setAttached(true).
std::shared_ptr<PaletteLaunchAnimationAnchor> PaletteLaunchAnimationAnchor::create(
    ui::Animator& animator, std::shared_ptr<PaletteLaunchAnimationState> state, double iconSize, PaletteEdge edge,
    bool isIconVisible, std::optional<Rect> iconFrameInScreen, PaletteLaunchAnimationDrawingSpace* drawingSpace) {
    return std::shared_ptr<PaletteLaunchAnimationAnchor>(new PaletteLaunchAnimationAnchor(
        animator, std::move(state), iconSize, edge, isIconVisible, iconFrameInScreen, drawingSpace));
}

// The generation is read from the member, as the parameter has already been moved from; this
// relies on state_ being declared before generation_. The state must not be null.
PaletteLaunchAnimationAnchor::PaletteLaunchAnimationAnchor(ui::Animator& animator,
                                                           std::shared_ptr<PaletteLaunchAnimationState> state,
                                                           double iconSize, PaletteEdge edge, bool isIconVisible,
                                                           std::optional<Rect> iconFrameInScreen,
                                                           PaletteLaunchAnimationDrawingSpace* drawingSpace)
    : animator_(animator), state_(std::move(state)), generation_(state_->generation()), layer_(animator),
      drawingSpace_(drawingSpace), iconSize_(iconSize), edge_(edge), isIconVisible_(isIconVisible),
      iconFrameInScreen_(iconFrameInScreen) {}

PaletteLaunchAnimationAnchor::~PaletteLaunchAnimationAnchor() {
    tearDown();
}

// A cycle already playing keeps the size and edge it was built with; new values shape its
// successor.
void PaletteLaunchAnimationAnchor::update(double iconSize, PaletteEdge edge, bool isIconVisible,
                                          std::optional<Rect> iconFrameInScreen) {
    iconSize_ = iconSize;
    edge_ = edge;
    isIconVisible_ = isIconVisible;
    iconFrameInScreen_ = iconFrameInScreen;
    syncPlacement();
}

void PaletteLaunchAnimationAnchor::setAttached(bool attached) {
    if (!attached) {
        isAttached_ = false;
        tearDown();
        return;
    }
    isAttached_ = true;
    // Must be cleared before placing, since syncPlacement returns at once while the anchor is torn
    // down.
    isTornDown_ = false;
    syncPlacement();
}

Rect PaletteLaunchAnimationAnchor::envelope(const Rect& iconFrame) const {
    const double size = std::max(iconSize_, 0.0);
    // A pause counts as attention although it moves nothing, so the area does not shrink between
    // two attention bounces.
    const bool attention = state_->cycle() != PaletteLaunchAnimationState::Cycle::launch;
    Rect area = travelRect(iconFrame, peakDisplacement(edge_, size, attention), size);
    // The cycle in flight may have an older size or edge. If the icon shrinks from 64 to 32 points
    // mid-bounce, the area still covers the travel of the 64-point copy.
    if (activeTravel_) {
        const Travel& travel = *activeTravel_;
        area = area.unionWith(
            travelRect(iconFrame, peakDisplacement(travel.edge, travel.iconSize, travel.isAttention), travel.iconSize));
    }
    return area;
}

// Requires a drawing space, which syncPlacement checks before calling.
double PaletteLaunchAnimationAnchor::drawingExtent(const Rect& area) const {
    const bool launchOnly =
        state_->cycle() == PaletteLaunchAnimationState::Cycle::launch && !(activeTravel_ && activeTravel_->isAttention);
    if (launchOnly) {
        return kLaunchDrawingExtent;
    }
    const Rect frame = drawingSpace_->presentedFrame();
    // The largest overhang on the four sides wins, with 160 as the floor. An area reaching 200.5
    // points above the frame yields 201.
    return std::max({kLaunchDrawingExtent, std::ceil(frame.minX() - area.minX()), std::ceil(area.maxX() - frame.maxX()),
                     std::ceil(frame.minY() - area.minY()), std::ceil(area.maxY() - frame.maxY())});
}

void PaletteLaunchAnimationAnchor::syncPlacement() {
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (isTornDown_ || !isAttached_ || !(iconSize_ > 0)) {
        return;
    }
    const Rect iconFrame = iconFrameInScreen_.value_or(Rect(0, 0, iconSize_, iconSize_));
    if (drawingSpace_) {
        drawingSpace_->setAnimationDrawingExtent(drawingSpaceID_, drawingExtent(envelope(iconFrame)));
        hasRegisteredExtent_ = true;
    }
    startIfNeeded();
}

void PaletteLaunchAnimationAnchor::startIfNeeded() {
    if (hasStarted_) {
        return;
    }
    // Set before startCycle, which calls syncPlacement and so comes back here; setting it
    // afterwards would recurse without end.
    hasStarted_ = true;
    const bool launch = state_->cycle() == PaletteLaunchAnimationState::Cycle::launch;
    startCycle(std::nullopt, launch ? state_->startDelay() : 0);
}

void PaletteLaunchAnimationAnchor::startCycle(std::optional<double> previousEnd, double delay) {
    const PaletteLaunchAnimationState::Cycle cycle = state_->cycle();
    const bool notLaunch = cycle != PaletteLaunchAnimationState::Cycle::launch;
    // Recorded before the placement so that the registered extent already covers the cycle about
    // to play.
    activeTravel_ = Travel{iconSize_, edge_, notLaunch};
    syncPlacement();

    ui::KeyframeAnimation animation =
        cycle == PaletteLaunchAnimationState::Cycle::launch      ? makeLaunchBounceAnimation(edge_, iconSize_)
        : cycle == PaletteLaunchAnimationState::Cycle::attention ? makeAttentionBounceAnimation(edge_, iconSize_)
                                                                 : makeAttentionPauseAnimation(edge_);
    const Uuid identity = Uuid::random();
    const double now = animator_.mediaTime();
    if (!previousEnd) {
        if (delay > 0 || notLaunch) {
            animation.beginTime = now + std::max(delay, 0.0);
        }
    } else {
        // Starting at the previous end hides the delay of the completion report. With an end of
        // 10.0 and a duration of 1.057, a report at 10.02 starts the cycle at 10.0, already 0.02 s
        // in; a report at 11.2 is past 11.057, so the cycle starts at 11.2.
        animation.beginTime = now < *previousEnd + animation.effectiveDuration() ? *previousEnd : now;
    }
    const double start = animation.beginTime != 0 ? animation.beginTime : now;
    // The end comes from the planned start, not from when the stop is reported, so lateness does
    // not add up along the chain.
    const double end = start + animation.effectiveDuration();
    cycleID_ = identity;
    animation.delegate = std::make_shared<CycleCompletion>(weak_from_this(), identity, notLaunch, end);
    layer_.add(std::move(animation), kAnimationKey);
}

void PaletteLaunchAnimationAnchor::handleCycleCompletion(const Uuid& cycle, bool wasNotLaunch, double end) {
    // A cycle that was replaced or torn down no longer matches; after tearDown the optional is
    // empty and equals no identity.
    if (cycleID_ != cycle) {
        return;
    }
    if (!state_->cycleDidFinish(generation_)) {
        return;
    }
    // Only attention cycles and pauses chain on the clock. A switch to or from a launch starts
    // afresh, without the state's start delay, which applies to the first cycle alone.
    const bool chains = wasNotLaunch && state_->cycle() != PaletteLaunchAnimationState::Cycle::launch;
    startCycle(chains ? std::optional<double>(end) : std::nullopt, 0);
}

void PaletteLaunchAnimationAnchor::tearDown() {
    isTornDown_ = true;
    // Cleared before the animation is removed, so a completion that still arrives finds no
    // matching cycle.
    cycleID_.reset();
    layer_.removeAnimation(kAnimationKey);
    if (drawingSpace_ && hasRegisteredExtent_) {
        drawingSpace_->removeAnimationDrawingOwner(drawingSpaceID_);
        hasRegisteredExtent_ = false;
    }
    hasStarted_ = false;
    activeTravel_.reset();
}

} // namespace zelmar
