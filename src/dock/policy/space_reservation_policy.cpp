#include "dock/policy/space_reservation_policy.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

bool isUsable(const Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

bool asks(const ZelmarVekSpaceReservationPolicy::Candidate& candidate) {
    return candidate.reserveSpaceInMacOS && candidate.visibility == PaletteVisibility::show;
}

} // namespace

std::optional<Rect> ZelmarVekSpaceReservationPolicy::Candidate::reservationFrame(double topInset) const {
    const Rect& display = displayFrame;
    const Rect& background = backgroundFrame;
    if (!isUsable(display) || !isUsable(background) || !display.intersects(background)) {
        return std::nullopt;
    }
    const double top = display.maxY() - (edge == PaletteEdge::top ? std::max(0.0, topInset) : 0.0);
    double minX = display.minX(), maxX = display.maxX(), minY = display.minY(), maxY = top;
    switch (edge) {
    case PaletteEdge::bottom:
        maxY = std::min(top, background.maxY());
        break;
    case PaletteEdge::top:
        minY = std::max(display.minY(), background.minY());
        break;
    case PaletteEdge::left:
        maxX = std::min(display.maxX(), background.maxX());
        break;
    case PaletteEdge::right:
        minX = std::max(display.minX(), background.minX());
        break;
    }
    if (maxX - minX <= 0 || maxY - minY <= 0) {
        return std::nullopt;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

ZelmarVekSpaceReservationPolicy::Resolution ZelmarVekSpaceReservationPolicy::resolve(
    const std::vector<Candidate>& candidates, const std::set<platform::DisplayID>& attachedDisplayIDs,
    std::optional<platform::DisplayID> pointerDisplayID, std::optional<platform::DisplayID> dockDisplayID,
    const std::optional<PaletteInstanceID>& selectedInstanceID) {
    Resolution resolution;
    std::vector<const Candidate*> asking;
    for (const Candidate& candidate : candidates) {
        if (!asks(candidate) || !attachedDisplayIDs.contains(candidate.displayID)) {
            continue;
        }
        asking.push_back(&candidate);
        if (std::find(resolution.rankedPaletteIDs.begin(), resolution.rankedPaletteIDs.end(),
                      candidate.instanceID.paletteID) == resolution.rankedPaletteIDs.end()) {
            resolution.rankedPaletteIDs.push_back(candidate.instanceID.paletteID);
        }
    }
    if (asking.empty()) {
        return resolution;
    }
    // The winning palette: the selected one while it still asks, else the first that asks.
    Uuid palette = asking.front()->instanceID.paletteID;
    if (selectedInstanceID) {
        for (const Candidate* candidate : asking) {
            if (candidate->instanceID.paletteID == selectedInstanceID->paletteID) {
                palette = candidate->instanceID.paletteID;
                break;
            }
        }
    }
    auto onDisplay = [&](std::optional<platform::DisplayID> display) -> const Candidate* {
        for (const Candidate* candidate : asking) {
            if (candidate->instanceID.paletteID == palette && display && candidate->displayID == *display) {
                return candidate;
            }
        }
        return nullptr;
    };
    const Candidate* winner = onDisplay(dockDisplayID);
    if (winner == nullptr) {
        winner = onDisplay(pointerDisplayID);
    }
    if (winner == nullptr && selectedInstanceID) {
        for (const Candidate* candidate : asking) {
            if (candidate->instanceID == *selectedInstanceID) {
                winner = candidate;
            }
        }
    }
    if (winner == nullptr) {
        for (const Candidate* candidate : asking) {
            if (candidate->instanceID.paletteID == palette) {
                winner = candidate;
                break;
            }
        }
    }
    resolution.candidate = *winner;
    return resolution;
}

} // namespace zelmar
