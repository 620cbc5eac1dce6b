#include "palette/window/tooltip/palette_tooltip_panel.h"

#include <algorithm>

namespace zelmar {

Rect PaletteTooltipPanel::placement(Size size, PaletteEdge edge, const Rect& anchor, const Rect& displayFrame) {
    Point origin;
    switch (edge) {
    case PaletteEdge::bottom:
        origin = {anchor.midX() - size.width / 2, anchor.maxY() + kGap};
        break;
    case PaletteEdge::top:
        origin = {anchor.midX() - size.width / 2, anchor.minY() - kGap - size.height};
        break;
    case PaletteEdge::left:
        origin = {anchor.maxX() + kGap, anchor.midY() - size.height / 2};
        break;
    case PaletteEdge::right:
        origin = {anchor.minX() - kGap - size.width, anchor.midY() - size.height / 2};
        break;
    }
    // The lower bound wins for a bubble larger than the display.
    const auto clamp = [](double value, double low, double high) { return std::max(low, std::min(value, high)); };
    origin.x = clamp(origin.x, displayFrame.minX() + kGap, displayFrame.maxX() - kGap - size.width);
    origin.y = clamp(origin.y, displayFrame.minY() + kGap, displayFrame.maxY() - kGap - size.height);
    return {origin, size};
}

void PaletteTooltipPanel::show(const std::string& title, const std::optional<std::string>& subtitle, PaletteEdge edge,
                               const platform::OwnWindow& parent, const Rect& anchor, const Rect& displayFrame) {
    if (!window_) {
        window_ = surfaces_.makeTooltipWindow(canvas_);
        window_->setIgnoresMouseEvents(true);
    }
    canvas_->setContent({title, subtitle});
    window_->setLevel(parent.level());
    window_->setCollectionBehavior(parent.collectionBehavior());
    window_->setFrame(placement(surfaces_.tooltipSize(canvas_->content()), edge, anchor, displayFrame));
    if (!window_->isVisible()) {
        window_->orderFront();
    }
}

void PaletteTooltipPanel::reposition(PaletteEdge edge, const Rect& anchor, const Rect& displayFrame) {
    if (!isVisible() || canvas_->content().title.empty()) {
        return;
    }
    window_->setFrame(placement(window_->frame().size, edge, anchor, displayFrame));
}

void PaletteTooltipPanel::orderOut() {
    if (window_) {
        window_->orderOut();
    }
}

void PaletteTooltipPanel::close() {
    if (window_) {
        window_->orderOut();
        window_.reset();
    }
}

} // namespace zelmar
