/*
 * Decides what the one tooltip bubble says and where it points by ranking its sources anew. A new
 * request or a flip of the icon-size flag is stored first and then runs the full decision in
 * update, which hands text and a screen-space anchor to the panel or hides it. A freshly presented
 * geometry takes a lighter path that repositions the bubble without touching its text.
 * Minimized-window hover is tracked apart from the bubble.
 */
#include "palette/window/controller/tooltip_bubble/palette_window_tooltip.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/text/text.h"

#include <string>

namespace zelmar {

PaletteWindowTooltip::PaletteWindowTooltip(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                                           const PaletteWindowStatus& status,
                                           const PaletteWindowGeometryServices& geometry,
                                           PaletteWindowSurfaces& surfaces,
                                           const platform::SystemAppearance* appearance, Environment environment)
    : model_(std::move(model)), palettePanel_(panel), status_(status), geometry_(geometry), appearance_(appearance),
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
    // These conditions outrank both sources. The request stays stored, so a later update can bring
    // the bubble back without a new request.
    if (!status_.isAvailable() || !status_.isRevealed() || environment_.isFolderContentsShown()) {
        panel_.hide();
        return;
    }
    // The icon-size text wins over a pending request while editing. This bubble is anchored to the
    // palette's background instead of an item, so it waits for a solution.
    if (isIconSizeTooltipVisible_ && status_.isEditing() && geometry_.solution()) {
        const PaletteAppearance appearance =
            model_->liveIconSizingAppearance().value_or(model_->configuration().appearance);
        const std::string title = localizedDecimalString(appearance.iconSize, 0, 2) + " pt";
        show(title, std::nullopt, geometry_.backgroundScreenFrame());
        return;
    }
    if (request_) {
        if (environment_.hasUndismissedItemCustomization()) {
            panel_.hide();
            return;
        }
        const Rect frame = geometry_.itemFrame(request_->itemID, true, Rect::null());
        // An item without a usable frame hides the bubble, which would otherwise keep pointing at
        // the previous item's place.
        if (!isUsableFrame(frame)) {
            panel_.hide();
            return;
        }
        show(request_->title, request_->subtitle, geometry_.screenFromFlipped(frame));
        return;
    }
    panel_.hide();
}

void PaletteWindowTooltip::show(const std::string& title, const std::optional<std::string>& subtitle,
                                const Rect& anchor) {
    const Appearance appearance = appearance_ ? appearance_->effectiveAppearance() : Appearance::aqua;
    panel_.show(title, subtitle, model_->configuration().edge,
                TooltipPanelController::PaletteWindow{palettePanel_.window(), appearance, geometry_.screen().scale},
                anchor, geometry_.screen().frame);
}

// Where update would hide the bubble, this returns and leaves it alone. The anchor comes from the
// geometry passed in, so the bubble follows what was just presented.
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
        // An item absent from itemFrames may still have a tooltip hit region; the first one with
        // its ID supplies the cell frame.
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
    // Stored before the callback runs, so a nested call with the same item ends at the comparison
    // above. Moving from a minimized window to another kind of item stores and reports none.
    hoveredMinimizedWindowID_ = window;
    if (environment_.minimizedWindowHoverChanged) {
        environment_.minimizedWindowHoverChanged(window);
    }
}

} // namespace zelmar
