/*
 * Reads the published Dock rectangle and works out which edge of a given screen it sits on.
 * `currentDockGeometry` takes a fresh reading, `dockGeometry` checks the rectangle, and
 * `nativePosition` checks its orientation against the screen. If there is no reading or a check
 * fails, the gap between frame and visible frame decides instead. Rectangles are compared with y
 * growing upwards, so `maxY` is the top edge.
 */
#include "display/dock_geometry.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zelmar {

namespace {

bool overlaps(double minA, double maxA, double minB, double maxB) {
    // Strict, so ranges that merely meet do not overlap: 0 to 100 and 100 to 200 give 100 > 100,
    // which is false. A Dock ending where a neighbouring screen begins is thus not counted for
    // that screen.
    return std::min(maxA, maxB) > std::max(minA, minB);
}

bool straddles(double minA, double maxA, double line) {
    return minA <= line && maxA >= line;
}

} // namespace

DockNativeAccess liveNativeAccess(platform::DockPrivate& dockPrivate, const platform::Screens& screens) {
    if (!dockPrivate.hasDockRectFunctions()) {
        Loggers::dock.error("Published Dock geometry interfaces are unavailable");
        // The function is still callable, so callers need no test before `read`, and the edge can
        // still be inferred.
        return DockNativeAccess{[] { return std::optional<DockNativeSnapshot>(); }};
    }
    return DockNativeAccess{[&dockPrivate, &screens]() -> std::optional<DockNativeSnapshot> {
        const platform::DockRectReading reading = dockPrivate.dockRectWithOrientation(dockPrivate.mainConnectionID());
        if (reading.status != 0) {
            Loggers::dock.error("Reading published Dock geometry failed with status %{public}d", reading.status);
            return std::nullopt;
        }
        // Window server coordinates grow downwards from the top of the main display, so its height
        // is used even if the Dock is on another screen. With height 1000, a Dock at y 930 and 70
        // high lands at 1000 - (930 + 70) = 0. The height is read each time, so a resolution
        // change is followed.
        const double mainHeight = screens.displayBounds(screens.mainDisplayID()).size.height;
        const Rect& flipped = reading.windowServerFrame;
        const Rect frame(flipped.origin.x, mainHeight - (flipped.origin.y + flipped.size.height), flipped.size.width,
                         flipped.size.height);
        return DockNativeSnapshot{reading.orientation, frame};
    }};
}

PaletteEdge paletteEdge(DockPosition position) {
    switch (position) {
    case DockPosition::top:
        return PaletteEdge::top;
    case DockPosition::left:
        return PaletteEdge::left;
    case DockPosition::right:
        return PaletteEdge::right;
    case DockPosition::bottom:
        return PaletteEdge::bottom;
    }
    return PaletteEdge::bottom;
}

bool frameTouchesScreenEdge(DockPosition position, const Rect& dock, const Rect& screen) {
    switch (position) {
    case DockPosition::top:
        return overlaps(dock.minX(), dock.maxX(), screen.minX(), screen.maxX()) &&
               straddles(dock.minY(), dock.maxY(), screen.maxY());
    case DockPosition::bottom:
        return overlaps(dock.minX(), dock.maxX(), screen.minX(), screen.maxX()) &&
               straddles(dock.minY(), dock.maxY(), screen.minY());
    case DockPosition::left:
        return overlaps(dock.minY(), dock.maxY(), screen.minY(), screen.maxY()) &&
               straddles(dock.minX(), dock.maxX(), screen.minX());
    case DockPosition::right:
        return overlaps(dock.minY(), dock.maxY(), screen.minY(), screen.maxY()) &&
               straddles(dock.minX(), dock.maxX(), screen.maxX());
    }
    return false;
}

std::optional<DockPosition> nativePosition(std::int32_t orientation, const Rect& dock, const Rect& screen) {
    if (orientation < 1 || orientation > 4) {
        return std::nullopt;
    }
    // Relies on the declaration order of `DockPosition`: 1 is top, 2 bottom, 3 left and 4 right.
    // Reordering the enum would change what readings mean. The range test above must come before
    // the cast.
    const auto position = static_cast<DockPosition>(orientation - 1);
    return frameTouchesScreenEdge(position, dock, screen) ? std::optional(position) : std::nullopt;
}

// The first gap found decides. Frame (0, 0, 1440, 900) with visible frame (70, 0, 1370, 875) has
// no gap below but 70 on the left, so the answer is left. The gap of 25 at the top is ignored
// because the menu bar takes space there too.
std::optional<DockPosition> inferredDockPosition(const Rect& frame, const Rect& visibleFrame) {
    if (visibleFrame.minY() > frame.minY()) {
        return DockPosition::bottom;
    }
    if (visibleFrame.minX() > frame.minX()) {
        return DockPosition::left;
    }
    if (visibleFrame.maxX() < frame.maxX()) {
        return DockPosition::right;
    }
    return std::nullopt;
}

bool isUsableDockFrame(const Rect& frame) {
    const bool finite = std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
                        std::isfinite(frame.size.width) && std::isfinite(frame.size.height);
    // The window server's "infinite" rectangle is finite in its numbers.
    constexpr double huge = std::numeric_limits<double>::max();
    // This rectangle spans every ordinary screen edge, so it would pass `frameTouchesScreenEdge`
    // for any orientation if it were let through.
    const bool infinite = frame.origin.x == -huge / 2 && frame.origin.y == -huge / 2 && frame.size.width == huge &&
                          frame.size.height == huge;
    return finite && !infinite && !frame.isNull();
}

std::optional<DockGeometry> dockGeometry(const std::optional<DockNativeSnapshot>& reading, const Rect& frame,
                                         const Rect& visibleFrame) {
    if (reading && isUsableDockFrame(reading->frame)) {
        if (auto position = nativePosition(reading->orientation, reading->frame, frame)) {
            return DockGeometry{*position, reading->frame};
        }
    }
    if (auto position = inferredDockPosition(frame, visibleFrame)) {
        // No rectangle is passed on here, even if a reading was taken, because that reading did
        // not fit this screen.
        return DockGeometry{*position, std::nullopt};
    }
    return std::nullopt;
}

std::optional<DockGeometry> currentDockGeometry(const DockNativeAccess& access, const platform::ScreenInfo& screen) {
    return dockGeometry(access.read(), screen.frame, screen.visibleFrame);
}

} // namespace zelmar
