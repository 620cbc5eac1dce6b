#pragma once

// ZelmarVekMinimizationClipping: the display clipping of one flight. While the palette the image
// flies to is hidden, the image shows only on the display the palette would appear on (and, when
// that is the display the flight starts on, over the window it leaves). A clip to another display
// than the window's is lifted for the first 80 % of the flight and faded in over the rest, so the
// image is seen leaving its window. Areas are in viewport coordinates (screen coordinates moved by
// the flight's coordinate origin). Main thread only.

#include "foundation/geometry.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationClipping {
public:
    struct Ready {};
    struct Running {
        double start = 0;
        double duration = 0;
    };
    struct Finished {};
    using State = std::variant<Ready, Running, Finished>;

    // `now` is the flight's clock in seconds.
    ZelmarVekMinimizationClipping(Rect sourceFrame, std::optional<Rect> sourceDisplayFrame, Point coordinateOrigin,
                                  std::function<double()> now);

    // Clips to `displayFrame`, or lifts the clipping when there is none. Answers the area that
    // stays visible, or none when nothing is clipped.
    const std::optional<std::vector<Rect>>& setDisplayFrame(std::optional<Rect> displayFrame);
    // The flight begins: the first call starts the lift's timing, later ones keep it.
    void start(double duration);
    // The flight ended: the clipping holds in full from now on.
    void finish();

    const State& state() const { return state_; }
    const std::optional<Rect>& displayFrame() const { return displayFrame_; }
    const std::optional<std::vector<Rect>>& visibleArea() const { return visibleArea_; }
    // Whether the clip display is another than the one the flight starts on.
    bool isRemote() const;
    // How much of the clipped-away area shows now: 1 while the lift holds, 0 once clipped.
    double liftOpacity() const;

private:
    Rect sourceFrame_;
    std::optional<Rect> sourceDisplayFrame_;
    Point coordinateOrigin_;
    std::function<double()> now_;
    State state_ = Ready{};
    std::optional<Rect> displayFrame_;
    std::optional<std::vector<Rect>> visibleArea_;
};

} // namespace zelmar
