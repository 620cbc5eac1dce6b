/*
 * Decides which display a frame belongs to and flips frames between a space with y pointing down
 * from the main display's top and one with y pointing up from its bottom. The display choice works
 * in the unflipped space. The attachment test compares its argument with flipped display frames,
 * so it expects a frame that has already been converted.
 */
#include "minimize/engine/zelmar_vek_minimized_window_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmar::ZelmarVekMinimizedWindowGeometry {

namespace {

double intersectionArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides are tested before multiplying, because two negative overlaps would give a
    // positive area. Frames that only touch give 0.
    return width > 0 && height > 0 ? width * height : 0;
}

// The far edges are excluded, so a point on the border x = 1440 between two neighbours belongs to
// the right one only.
bool containsHalfOpen(const Rect& frame, Point point) {
    return frame.minX() <= point.x && point.x < frame.maxX() && frame.minY() <= point.y && point.y < frame.maxY();
}

// Zero inside the frame. For a frame from 0 to 100 on both axes, the point (103, 104) gives 9 + 16
// = 25. The root is not needed for comparing.
double squaredDistance(const Rect& frame, Point point) {
    const double dx = std::max({frame.minX() - point.x, point.x - frame.maxX(), 0.0});
    const double dy = std::max({frame.minY() - point.y, point.y - frame.maxY(), 0.0});
    return dx * dx + dy * dy;
}

} // namespace

// Rejects NaN and infinite values, which would upset the comparisons below, and sides of 3 or
// less: 3 by 500 is not usable.
bool isUsableFrame(const Rect& frame) {
    return std::isfinite(frame.minX()) && std::isfinite(frame.minY()) && std::isfinite(frame.size.width) &&
           std::isfinite(frame.size.height) && frame.size.width > 3.0 && frame.size.height > 3.0;
}

// The largest overlap wins, then the display holding the centre. A 500 high window from x = 1000
// to 2000 covers 440 * 500 = 220000 of a display ending at 1440 and 560 * 500 = 280000 of its
// right neighbour, which is chosen.
std::uint32_t displayID(const std::optional<Rect>& frame, const std::vector<Display>& displays,
                        std::uint32_t fallback) {
    if (frame && isUsableFrame(*frame) && !displays.empty()) {
        const Point centre(frame->midX(), frame->midY());
        const auto precedes = [&](const Display& a, const Display& b) {
            const double areaA = intersectionArea(a.frame, *frame);
            const double areaB = intersectionArea(b.frame, *frame);
            if (areaA != areaB) {
                return areaA > areaB;
            }
            const bool holdsA = containsHalfOpen(a.frame, centre);
            const bool holdsB = containsHalfOpen(b.frame, centre);
            if (holdsA != holdsB) {
                return holdsA;
            }
            // Equal overlaps that are not zero go to the lower id; the distance below matters only
            // for a window that overlaps neither display.
            if (areaA != 0) {
                return a.id < b.id;
            }
            const double distanceA = squaredDistance(a.frame, centre);
            const double distanceB = squaredDistance(b.frame, centre);
            return distanceA != distanceB ? distanceA < distanceB : a.id < b.id;
        };
        return std::min_element(displays.begin(), displays.end(), precedes)->id;
    }
    if (displays.empty()) {
        return fallback;
    }
    // The fallback is used only if it is listed, otherwise the first display. With no displays it
    // is returned unchecked.
    const bool fallbackListed =
        std::any_of(displays.begin(), displays.end(), [&](const Display& display) { return display.id == fallback; });
    return fallbackListed ? fallback : displays.front().id;
}

// Takes the display at the origin as the main one. With a main height of 900, a display at (1440,
// 0) measuring 1920 by 1080 gets y = 900 - 1080 = -180.
std::optional<Rect> screenFrame(const Display& display, const std::vector<Display>& displays) {
    const auto main = std::find_if(displays.begin(), displays.end(),
                                   [](const Display& candidate) { return candidate.frame.origin == Point(0, 0); });
    if (main == displays.end()) {
        return std::nullopt;
    }
    const Rect& frame = display.frame;
    return Rect(frame.minX(), main->frame.height() - frame.maxY(), frame.width(), frame.height());
}

// Finds the main display by id, not by origin, and needs the window to meet some display. With a
// main height of 900, a window from y = 100 to 400 gets y = 500.
std::optional<Rect> windowScreenFrame(const std::optional<Rect>& frame, const std::vector<Display>& displays,
                                      std::uint32_t mainID) {
    if (!frame || !isUsableFrame(*frame)) {
        return std::nullopt;
    }
    std::optional<double> mainHeight;
    bool onScreen = false;
    for (const Display& display : displays) {
        if (display.id == mainID) {
            mainHeight = display.frame.height();
        }
        onScreen = onScreen || display.frame.intersects(*frame);
    }
    if (!mainHeight || !onScreen) {
        return std::nullopt;
    }
    return Rect(frame->minX(), *mainHeight - frame->maxY(), frame->width(), frame->height());
}

// Frames must match exactly. Without a display at the origin no conversion succeeds, so the answer
// is false.
bool isAttached(const Rect& frame, const std::vector<Display>& displays) {
    return std::any_of(displays.begin(), displays.end(),
                       [&](const Display& display) { return screenFrame(display, displays) == frame; });
}

} // namespace zelmar::ZelmarVekMinimizedWindowGeometry
