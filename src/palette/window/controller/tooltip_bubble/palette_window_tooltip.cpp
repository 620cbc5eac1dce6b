#include "palette/window/controller/tooltip_bubble/palette_window_tooltip.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/text/text.h"

#include <string>

namespace zelmar {

PaletteWindowTooltip::PaletteWindowTooltip(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                                           const PaletteWindowStatus& status,
                                           const PaletteWindowGeometryServices& geometry,
                                           PaletteWindowSurfaces& surfaces, Environment environment)
    : model_(std::move(model)), palettePanel_(panel), status_(status), geometry_(geometry),
      environment_(std::move(environment)), panel_(surfaces) {}

void PaletteWindowTooltip::setRequest(const std::optional<PaletteTooltipRequest>& request) {
    request_ = request;
    constexpr Signposter signposter(Loggers::windows);
    signposter.emitEvent("Tooltip request", "window=%ld item=%{public}s", palettePanel_.window().windowNumber(),
                         request ? request->itemID.description() : std::string("nil"));
    update();
}

void PaletteWindowTooltip::setIconSizeTooltipVisible(bool visible) {
    if (isIconSizeTooltipVisible_ == visible) {
        return;
    }
    isIconSizeTooltipVisible_ = visible;
    update();
}

void PaletteWindowTooltip::update() {
    if (!status_.isAvailable() || !status_.isRevealed() || environment_.isFolderContentsShown()) {
        panel_.orderOut();
        return;
    }
    const PaletteEdge edge = model_->configuration().edge;
    const Rect displayFrame = geometry_.screen().frame;
    if (isIconSizeTooltipVisible_ && status_.isEditing() && geometry_.solution()) {
        const PaletteAppearance appearance =
            model_->liveIconSizingAppearance().value_or(model_->configuration().appearance);
        const std::string title = localizedDecimalString(appearance.iconSize, 0, 2) + " pt";
        panel_.show(title, std::nullopt, edge, palettePanel_.window(), geometry_.backgroundScreenFrame(), displayFrame);
        return;
    }
    if (request_) {
        if (environment_.hasUndismissedItemCustomization()) {
            panel_.orderOut();
            return;
        }
        const Rect frame = geometry_.itemFrame(request_->itemID, true, Rect::null());
        if (!isUsableFrame(frame)) {
            panel_.orderOut();
            return;
        }
        panel_.show(request_->title, request_->subtitle, edge, palettePanel_.window(),
                    geometry_.screenFromFlipped(frame), displayFrame);
        return;
    }
    panel_.orderOut();
}

void PaletteWindowTooltip::showForCurrentRequest(const PalettePresentedWindowGeometry& geometry) {
    if (!status_.isAvailable() || !status_.isRevealed() || environment_.isFolderContentsShown() ||
        isIconSizeTooltipVisible_ || environment_.hasUndismissedItemCustomization() || !request_ ||
        !geometry_.usesCurrentItems(geometry)) {
        return;
    }
    std::optional<Rect> anchor;
    if (const auto found = geometry.itemFrames.find(request_->itemID); found != geometry.itemFrames.end()) {
        anchor = found->second;
    } else {
        for (const auto& region : geometry.tooltipHitRegions) {
            if (region.itemID == request_->itemID) {
                anchor = region.cellFrame;
                break;
            }
        }
    }
    if (anchor && isUsableFrame(*anchor)) {
        panel_.reposition(model_->configuration().edge, *anchor, geometry_.screen().frame);
    }
}

void PaletteWindowTooltip::updateHoveredMinimizedWindow(const std::optional<PalettePresentationItemID>& item) {
    const std::optional<ZelmarVekMinimizedWindowID> window =
        model_->configuration().showsMinimizedWindows && item ? item->minimizedWindowID() : std::nullopt;
    if (window == hoveredMinimizedWindowID_) {
        return;
    }
    hoveredMinimizedWindowID_ = window;
    if (environment_.minimizedWindowHoverChanged) {
        environment_.minimizedWindowHoverChanged(window);
    }
}

} // namespace zelmar
