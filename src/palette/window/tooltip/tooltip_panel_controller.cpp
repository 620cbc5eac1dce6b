/*
 * Drives a tooltip from content to screen. Showing builds a key, gets a size from the cache or a
 * fresh layout, computes the placement from that size, and then updates only those parts of the
 * bubble and panel that differ. The displayed key, size and arrow offset record what the view last
 * received; repositioning relies on them, and hiding clears them together with the panel they
 * describe.
 */
#include "palette/window/tooltip/tooltip_panel_controller.h"

#include "palette/window/panel/palette_panel.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

namespace zelmar {

namespace {

constexpr Signposter kSignposter(Loggers::windows);

} // namespace

void TooltipPanelController::ensurePanel() {
    if (panel_) {
        return;
    }
    auto hosting = std::make_shared<TooltipBubbleHosting>();
    // The hosting already holds a bubble, if an empty one, before it is handed over to make the
    // window.
    hosting->setBubble(TooltipBubble{});
    std::unique_ptr<platform::OwnWindow> panel = surfaces_.makeTooltipWindow(hosting);
    // On failure neither member is set, so the next show tries again.
    if (!panel) {
        return;
    }
    // A panel of the palette windows' kind that clicks pass through.
    panel->setCollectionBehavior(PalettePanel::kCollectionBehavior);
    panel->setIgnoresMouseEvents(true);
    // Panel and hosting are stored together, once setup is done, so they are either both present
    // or both empty.
    panel_ = std::move(panel);
    hosting_ = std::move(hosting);
}

Size TooltipPanelController::measureBubble(const TooltipMeasurementKey& key) const {
    const SignpostIntervalState interval = kSignposter.beginInterval("Tooltip measurement");
    const Size size = TooltipBubbleLayout::make(surfaces_.textMeasurement(), key.title, key.subtitle, key.arrowEdge,
                                                key.backingScaleFactor)
                          .size;
    kSignposter.endInterval("Tooltip measurement", interval);
    return size;
}

void TooltipPanelController::show(const std::string& title, const std::optional<std::string>& subtitle,
                                  PaletteEdge edge, const PaletteWindow& window, const Rect& item, const Rect& bounds) {
    ensurePanel();
    if (!panel_ || !hosting_) {
        return;
    }
    // The key carries everything the layout needs, so its size can be reused for as long as the
    // key compares equal.
    const TooltipMeasurementKey key{title, subtitle, tooltipArrowEdge(edge), window.effectiveAppearance,
                                    window.backingScaleFactor};
    const SignpostIntervalState interval =
        kSignposter.beginInterval("Tooltip presentation", "window=%ld", window.window.windowNumber());
    const Size size =
        measurements_.size(key, [this](const TooltipMeasurementKey& measured) { return measureBubble(measured); });
    const TooltipPlacement placement = TooltipPlacement::compute(edge, size, item, bounds);
    displayedBubbleSize_ = size;
    // Handing over a bubble notifies the view even for equal values, hence this comparison. Both
    // records are empty after a hide, so the first show passes it. The arrow offset is compared
    // separately because it can change while the key stays the same, as when an item near a screen
    // corner moves.
    if (displayedMeasurementKey_ != key || displayedArrowOffset_ != placement.arrowOffset) {
        hosting_->setBubble(TooltipBubble{title, subtitle, key.arrowEdge, placement.arrowOffset,
                                          TooltipBubbleSurfaceStyle::visualEffect});
        displayedMeasurementKey_ = key;
        displayedArrowOffset_ = placement.arrowOffset;
    }
    if (hosting_->appearance() != window.effectiveAppearance) {
        hosting_->setAppearance(window.effectiveAppearance);
    }
    if (panel_->level() != window.window.level()) {
        panel_->setLevel(window.window.level());
    }
    if (panel_->collectionBehavior() != window.window.collectionBehavior()) {
        panel_->setCollectionBehavior(window.window.collectionBehavior());
    }
    // The frame is set before the panel is ordered front, so a new panel does not first appear
    // somewhere else.
    if (panel_->frame() != placement.frame) {
        panel_->setFrame(placement.frame);
    }
    panel_->orderFrontRegardless();
    kSignposter.endInterval("Tooltip presentation", interval);
}

void TooltipPanelController::reposition(PaletteEdge edge, const Rect& item, const Rect& bounds) {
    // Without a visible panel and a recorded size there is nothing to move; this path neither
    // creates a panel nor measures.
    if (!panel_ || !panel_->isVisible() || !displayedMeasurementKey_ || !displayedBubbleSize_) {
        return;
    }
    // A bubble made for another edge would point the wrong way: only a new show may replace it.
    if (displayedMeasurementKey_->arrowEdge != tooltipArrowEdge(edge)) {
        return;
    }
    const TooltipPlacement placement = TooltipPlacement::compute(edge, *displayedBubbleSize_, item, bounds);
    const Rect frame = panel_->frame();
    // Only the origin is taken from the placement; its arrow offset is left unused, so the bubble
    // keeps the one from the last show.
    if (frame.origin != placement.frame.origin) {
        panel_->setFrame(Rect(placement.frame.origin, frame.size));
    }
}

void TooltipPanelController::hide() {
    if (panel_) {
        panel_->orderOut();
    }
    panel_.reset();
    hosting_.reset();
    // These records must go with the panel: the next one starts with an empty bubble, and a key
    // left over here could match and keep the real content from being set.
    displayedMeasurementKey_.reset();
    displayedBubbleSize_.reset();
    displayedArrowOffset_.reset();
    measurements_ = TooltipMeasurementCache{};
}

} // namespace zelmar
