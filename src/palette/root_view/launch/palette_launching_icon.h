#pragma once

// PaletteLaunchingIcon: makes one palette item's icon bounce. It owns the item's launch animation
// state, keeps it in step with the item's launch, attention, visibility and readiness, hides the
// real icon while a run is in progress and, for the length of the run, keeps an animation anchor
// that plays the bouncing copy (a new run, a new anchor).
//
// - Synchronizing: while visible and motion is not reduced the state is updated; otherwise it is
//   reset with the attention value, so a request seen meanwhile is not replayed later. It happens
//   on the first update and whenever launch, readiness, visibility or reduced motion change, and
//   when the attention value changes; a change of the start delay, size, edge or frame alone does
//   not synchronize, but reaches a running anchor.
// - `disappear` resets the state with the current attention value and drops the anchor.
// The state's properties are observed: a view that reads `hidesIcon` during its update is updated
// again when a run ends. Main thread only; the animator outlives it.

#include <memory>
#include <optional>

#include "foundation/geometry.h"
#include "model/applications/running_application_attention_state.h"
#include "model/placement/palette_enumerations.h"
#include "palette/root_view/launch/palette_launch_animation_anchor.h"
#include "palette/root_view/launch/palette_launch_animation_state.h"

namespace zelmar {

class PaletteLaunchingIcon {
public:
    struct Inputs {
        bool isLaunching = false;
        RunningApplicationAttentionState attention;
        double iconSize = 0;
        PaletteEdge edge = PaletteEdge::bottom;
        bool isVisible = false;
        bool isReady = false;
        double startDelay = 0;
        std::optional<Rect> iconFrameInScreen;
        bool reduceMotion = false;
    };

    PaletteLaunchingIcon(ui::Animator& animator, PaletteLaunchAnimationDrawingSpace* drawingSpace)
        : animator_(animator), drawingSpace_(drawingSpace) {}
    ~PaletteLaunchingIcon();
    PaletteLaunchingIcon(const PaletteLaunchingIcon&) = delete;
    PaletteLaunchingIcon& operator=(const PaletteLaunchingIcon&) = delete;

    void update(const Inputs& inputs);
    void disappear();

    // Observed: the real icon is hidden while the copy bounces.
    bool hidesIcon() const { return state_->isAnimating(); }
    const PaletteLaunchAnimationState& state() const { return *state_; }
    // The anchor of the run in progress, if any.
    PaletteLaunchAnimationAnchor* anchor() const { return anchor_.get(); }

private:
    struct Synchronized {
        bool isLaunching;
        bool isReady;
        bool isVisible;
        bool reduceMotion;
        bool operator==(const Synchronized&) const = default;
    };

    void synchronize(const Inputs& inputs);
    void updateHost(const Inputs& inputs);

    ui::Animator& animator_;
    PaletteLaunchAnimationDrawingSpace* drawingSpace_;
    std::shared_ptr<PaletteLaunchAnimationState> state_ = std::make_shared<PaletteLaunchAnimationState>();
    std::shared_ptr<PaletteLaunchAnimationAnchor> anchor_;
    std::optional<Synchronized> synchronized_;
    std::optional<RunningApplicationAttentionState> attention_;
};

} // namespace zelmar
