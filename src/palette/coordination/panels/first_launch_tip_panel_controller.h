#pragma once

// FirstLaunchTipPanelController: the bubble of first-launch instructions beside a palette in edit
// mode, its arrow pointing at the Done button: a panel that clicks pass through, floating at the
// palette's level without being its child window. The palette window controller decides when it
// shows; this measures it once per panel, places it above or below the button (centred on the
// palette, kept on the display), or beside the button where it would cover the palette, and turns
// its arrow. Main thread only.

#include "palette/coordination/panels/bubble_placement.h"

#include "platform/windows/own_window.h"
#include "platform/windows/registered_window.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class FirstLaunchTipView {
public:
    virtual ~FirstLaunchTipView() = default;

    virtual platform::OwnWindow& window() = 0;
    // With its arrow and transparent margin; the arrow adds as much on either side.
    virtual Size fittingSize() = 0;
    virtual void setArrow(BubbleArrowEdge edge, double offset) = 0;
};

using FirstLaunchTipViewFactory = std::function<std::unique_ptr<FirstLaunchTipView>()>;

class FirstLaunchTipPanelController {
public:
    explicit FirstLaunchTipPanelController(FirstLaunchTipViewFactory makeView) : makeView_(std::move(makeView)) {}

    void show(const Rect& paletteFrame, const Rect& doneButtonFrame, const Rect& displayFrame,
              platform::OwnWindow& parent);
    void hide();
    void close();

    FirstLaunchTipView* view() const { return view_.get(); }
    const std::optional<Size>& measuredSize() const { return measuredSize_; }
    const std::optional<BubbleArrowEdge>& currentArrowEdge() const { return currentArrowEdge_; }
    const std::optional<double>& currentArrowOffset() const { return currentArrowOffset_; }

private:
    void ensurePanel();

    FirstLaunchTipViewFactory makeView_;
    std::unique_ptr<FirstLaunchTipView> view_;
    std::optional<Size> measuredSize_;
    std::optional<BubbleArrowEdge> currentArrowEdge_;
    std::optional<double> currentArrowOffset_;
};

// The bubble in the window registry alone, of a given size.
class RegisteredFirstLaunchTipView final : public FirstLaunchTipView {
public:
    RegisteredFirstLaunchTipView(platform::WindowRegistry& registry, Size size) : window_(registry), size_(size) {}

    platform::OwnWindow& window() override { return window_; }
    Size fittingSize() override { return size_; }
    void setArrow(BubbleArrowEdge edge, double offset) override {
        arrowEdge = edge;
        arrowOffset = offset;
        ++arrowChanges;
    }

    std::optional<BubbleArrowEdge> arrowEdge;
    double arrowOffset = 0;
    int arrowChanges = 0;

private:
    platform::RegisteredWindow window_;
    Size size_;
};

} // namespace zelmar
