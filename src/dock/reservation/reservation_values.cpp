#include "dock/reservation/reservation_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zelmar {

MaskPlacement MaskPlacement::on(const DisplaySnapshot& display, PaletteEdge edge, double depth) {
    const Rect& frame = display.frame;
    const double inset = std::max(0.0, topInset(display));
    const double usableHeight = std::max(0.0, frame.height() - inset);
    const double d = std::max(0.0, depth);
    const bool horizontal = edge == PaletteEdge::top || edge == PaletteEdge::bottom;
    const double available = horizontal ? usableHeight : frame.width();
    const double maskDepth = std::min(available, d + (horizontal ? 64 : 664));
    const double inputDepth = std::min(available, d + 64);
    auto strip = [&](double t) {
        switch (edge) {
        case PaletteEdge::bottom:
            return Rect(frame.minX(), frame.minY(), frame.width(), t);
        case PaletteEdge::top:
            return Rect(frame.minX(), frame.minY() + usableHeight - t, frame.width(), t);
        case PaletteEdge::left:
            return Rect(frame.minX(), frame.minY(), t, usableHeight);
        case PaletteEdge::right:
            break;
        }
        return Rect(frame.maxX() - t, frame.minY(), t, usableHeight);
    };
    return MaskPlacement{display.directDisplayID, strip(maskDepth), strip(inputDepth), edge, frame};
}

bool VerifiedSizing::matches(const PaletteInstanceID& instance, const DisplaySnapshot& other, PaletteEdge otherEdge,
                             double depth) const {
    return instanceID == instance && edge == otherEdge && display.directDisplayID == other.directDisplayID &&
           display.frame == other.frame && display.scale == other.scale && requestedDepth == depth;
}

std::optional<GrowthAttempt> growthAttempt(const VerifiedSizing& before, double requestedTileSize) {
    if (requestedTileSize > before.tileSize && before.requestedDepth > before.physicalDepth) {
        return GrowthAttempt{before, requestedTileSize};
    }
    return std::nullopt;
}

std::string description(ReservationFailure failure) {
    switch (failure) {
    case ReservationFailure::geometryUnavailable:
        return "The macOS Dock did not publish usable geometry in time. Space reservation will retry after another "
               "Dock or palette change.";
    case ReservationFailure::orientationMismatch:
        break;
    }
    return "The macOS Dock did not move to the palette's display edge. Space reservation will retry after another "
           "Dock or palette change.";
}

std::optional<double> dockDepth(const DockGeometry& geometry, const DisplaySnapshot& display) {
    if (!geometry.frame) {
        return std::nullopt;
    }
    const Rect& dock = *geometry.frame;
    const Rect& frame = display.frame;
    switch (geometry.position) {
    case DockPosition::bottom:
        return dock.maxY() - frame.minY();
    case DockPosition::top:
        return frame.maxY() - dock.minY();
    case DockPosition::left:
        return dock.maxX() - frame.minX();
    case DockPosition::right:
        break;
    }
    return frame.maxX() - dock.minX();
}

std::vector<DisplaySnapshot> sortedByDisplayID(std::vector<DisplaySnapshot> displays) {
    std::stable_sort(displays.begin(), displays.end(), [](const DisplaySnapshot& a, const DisplaySnapshot& b) {
        return a.directDisplayID < b.directDisplayID;
    });
    return displays;
}

std::string displayMovePausedMessage(const std::string& description) {
    return description + " Automatic Dock display moves are paused after " + std::to_string(5) +
           " failed attempts. Turn space reservation off and on to retry.";
}

double topInset(const DisplaySnapshot& display) {
    return display.frame.maxY() - display.visibleFrame.maxY();
}

std::string orientationName(PaletteEdge edge) {
    switch (edge) {
    case PaletteEdge::top:
        return "top";
    case PaletteEdge::bottom:
        return "bottom";
    case PaletteEdge::left:
        return "left";
    case PaletteEdge::right:
        break;
    }
    return "right";
}

double roundedTileSize(double tileSize) {
    return std::round(tileSize);
}

std::vector<SizingDemand> sizingDemands(const std::vector<ReservationCandidate>& candidates,
                                        const std::vector<DisplaySnapshot>& displays) {
    std::vector<SizingDemand> demands;
    for (const ReservationCandidate& candidate : candidates) {
        const auto display = std::find_if(displays.begin(), displays.end(), [&](const DisplaySnapshot& d) {
            return d.directDisplayID == candidate.displayID;
        });
        const double inset = display == displays.end() ? 0 : topInset(*display);
        demands.push_back(SizingDemand{candidate.instanceID, candidate.iconSize,
                                       ZelmarVekSpaceReservationPolicy::reservationFrame(candidate, inset)});
    }
    return demands;
}

double nextTileSize(double tileSize, double shortfall) {
    double next = tileSize;
    if (shortfall > 0) {
        const double step = std::floor(shortfall * 0.5);
        next = step >= 1 ? tileSize + step : tileSize + 1;
    } else {
        next = tileSize + roundedTileSize(shortfall);
    }
    return std::clamp(next, kMinimumDockTileSize, kMaximumDockTileSize);
}

std::string shortestDecimal(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    std::string result(text, written.ptr);
    if (std::isfinite(value) && result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

} // namespace zelmar
