#include "palette_model/dock_conflict_state.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

bool isUsableRect(const Rect& rect) {
    const bool finite = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
                        std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
    return finite && !rect.isEmpty();
}

bool dockOnEdge(DockPosition dock, PaletteEdge edge) {
    return paletteEdge(dock) == edge;
}

} // namespace

void DockConflictState::setDockGeometry(std::optional<DockGeometry> geometry) {
    dockGeometry_.set(std::move(geometry));
    updateBackgroundIntersectsDock();
}

void DockConflictState::updateBackgroundIntersectsDock() {
    const auto& dock = dockGeometry_.get();
    bool intersects = false;
    if (dock && dock->frame && dockConflictBackgroundFrame_ && isUsableRect(*dock->frame) &&
        isUsableRect(*dockConflictBackgroundFrame_)) {
        intersects = dock->frame->intersects(*dockConflictBackgroundFrame_);
    }
    backgroundIntersectsDock_.set(intersects);
}

PaletteDockConflictBehavior
DockConflictState::activeDockConflictBehavior(const PaletteConfiguration& configuration) const {
    if (configuration.reserveSpaceInMacOS || configuration.dockConflictBehavior == PaletteDockConflictBehavior::none) {
        return PaletteDockConflictBehavior::none;
    }
    const auto& dock = dockGeometry_.get();
    bool holds = false;
    if (dock) {
        switch (configuration.dockConflictTrigger) {
        case PaletteDockConflictTrigger::sameDisplay:
            holds = true;
            break;
        case PaletteDockConflictTrigger::intersects:
            holds = backgroundIntersectsDock_.get();
            break;
        case PaletteDockConflictTrigger::sameDisplayEdge:
            holds = dockOnEdge(dock->position, configuration.edge);
            break;
        }
    }
    return holds ? configuration.dockConflictBehavior : PaletteDockConflictBehavior::none;
}

void DockConflictState::updateAutomaticNameBackdrop(const PaletteAppearance& appearance, bool systemIsDark,
                                                    double luminance, const std::optional<Color>& glassTintInSRGB) {
    if (!std::isfinite(luminance)) {
        Loggers::windows.error("Ignoring invalid palette backdrop luminance %{public}f", luminance);
        return;
    }
    const double clamped = std::clamp(luminance, 0.0, 1.0);
    automaticNameBackdropLuminance_ = clamped;
    nameTextShade_.set(appearance.backgroundIsDark(systemIsDark, clamped, glassTintInSRGB) ? NameTextShade::light
                                                                                           : NameTextShade::dark);
}

} // namespace zelmar
