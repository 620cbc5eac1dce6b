#pragma once

// PaletteLaunchAnimationAnchor: plays the bounce run of one launching icon. While a run is in
// progress the real icon is hidden and a copy of it is drawn above the palette contents, moved by
// this anchor's layer: it plays the cycles the launch animation state chooses as the keyframe
// animations of the bounce curves, chains them on the animation clock and reports every finished
// cycle back to the state.
//
// - The first cycle starts at the first placement that finds the anchor attached with a positive
//   icon size; later cycles start from cycle completions. A launch cycle waits for the state's
//   start delay. Attention cycles and pauses follow each other on the clock without a gap (their
//   period is 2 seconds), unless the previous end has long passed: then the next starts at once.
// - Every placement asks the drawing space (the palette's panel, when it has one) to let the
//   palette draw far enough beyond its frame for the travel now asked for and the one in flight:
//   160 points for a launch, more when an attention hop reaches further.
// - `tearDown` (on detaching, or when the host goes) stops the animation, forgets the drawing
//   extent and ignores completions that come later; only attaching again starts it anew.
// Main thread only; the animator outlives it. Completions hold the anchor weakly.

#include <memory>
#include <optional>

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"
#include "model/placement/palette_enumerations.h"
#include "palette/root_view/launch/palette_launch_animation_state.h"
#include "ui/animation/animation_layer.h"

namespace zelmar {

// Where a palette draws beyond its frame: the palette panel as the anchor sees it.
class PaletteLaunchAnimationDrawingSpace {
public:
    virtual ~PaletteLaunchAnimationDrawingSpace() = default;
    // Screen space.
    virtual Rect presentedFrame() const = 0;
    virtual void setAnimationDrawingExtent(const Uuid& owner, double extent) = 0;
    virtual void removeAnimationDrawingOwner(const Uuid& owner) = 0;
};

class PaletteLaunchAnimationAnchor : public std::enable_shared_from_this<PaletteLaunchAnimationAnchor> {
public:
    static constexpr double kLaunchDrawingExtent = 160;
    static constexpr const char* kAnimationKey = "launchBounce";

    struct Travel {
        double iconSize = 0;
        PaletteEdge edge = PaletteEdge::bottom;
        bool isAttention = false;

        bool operator==(const Travel&) const = default;
    };

    static std::shared_ptr<PaletteLaunchAnimationAnchor> create(ui::Animator& animator,
                                                                std::shared_ptr<PaletteLaunchAnimationState> state,
                                                                double iconSize, PaletteEdge edge, bool isIconVisible,
                                                                std::optional<Rect> iconFrameInScreen,
                                                                PaletteLaunchAnimationDrawingSpace* drawingSpace);
    ~PaletteLaunchAnimationAnchor();
    PaletteLaunchAnimationAnchor(const PaletteLaunchAnimationAnchor&) = delete;
    PaletteLaunchAnimationAnchor& operator=(const PaletteLaunchAnimationAnchor&) = delete;

    // The host's update: new geometry and visibility, then a placement.
    void update(double iconSize, PaletteEdge edge, bool isIconVisible, std::optional<Rect> iconFrameInScreen);
    // Into a window (attached) or out of it (torn down).
    void setAttached(bool attached);
    void tearDown();

    const Uuid& generation() const { return generation_; }
    // The copy's displacement now, screen coordinates (y up).
    Point translation() const { return layer_.presentationTranslation(); }
    bool isCopyVisible() const { return isIconVisible_ && !isTornDown_; }
    const std::optional<Travel>& activeTravel() const { return activeTravel_; }
    const ui::AnimationLayer& layer() const { return layer_; }
    Signal<>& presentationChanged() { return layer_.presentationChanged(); }

    // Exposed for tests: the area the copy may take around `iconFrame`, screen coordinates.
    Rect envelope(const Rect& iconFrame) const;

private:
    class CycleCompletion;

    PaletteLaunchAnimationAnchor(ui::Animator& animator, std::shared_ptr<PaletteLaunchAnimationState> state,
                                 double iconSize, PaletteEdge edge, bool isIconVisible,
                                 std::optional<Rect> iconFrameInScreen,
                                 PaletteLaunchAnimationDrawingSpace* drawingSpace);

    void syncPlacement();
    void startIfNeeded();
    void startCycle(std::optional<double> previousEnd, double delay);
    void handleCycleCompletion(const Uuid& cycle, bool wasNotLaunch, double end);
    double drawingExtent(const Rect& envelope) const;

    ui::Animator& animator_;
    std::shared_ptr<PaletteLaunchAnimationState> state_;
    Uuid generation_;
    ui::AnimationLayer layer_;
    PaletteLaunchAnimationDrawingSpace* drawingSpace_;
    Uuid drawingSpaceID_ = Uuid::random();
    bool hasRegisteredExtent_ = false;
    double iconSize_;
    PaletteEdge edge_;
    bool isAttached_ = false;
    bool hasStarted_ = false;
    bool isTornDown_ = false;
    std::optional<Uuid> cycleID_;
    bool isIconVisible_;
    std::optional<Rect> iconFrameInScreen_;
    std::optional<Travel> activeTravel_;
};

} // namespace zelmar
