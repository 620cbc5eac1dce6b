/*
 * Answers display lookups from the list that screens() gives; each call reads it afresh, so no
 * result is cached across a change of displays.
 */
#include "platform/windows/screens.h"

#include <algorithm>

namespace zelmar::platform {

bool isKnownDisplayNumber(std::uint32_t value) {
    // 0x756E6B6E is "unkn"; 1815 is what unidentified panels report as their vendor.
    return value != 0 && value != 0xFFFFFFFF && value != 0x756E6B6E && value != 1815;
}

std::optional<ScreenInfo> Screens::primary() const {
    std::vector<ScreenInfo> all = screens();
    if (all.empty()) {
        return std::nullopt;
    }
    return std::move(all.front());
}

std::optional<ScreenInfo> Screens::screen(DisplayID displayID) const {
    for (ScreenInfo& candidate : screens()) {
        // A screen without a number has an empty optional here, which equals no ID, not even 0.
        if (candidate.displayID == displayID) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

DisplayID Screens::mainDisplayID() const {
    const std::optional<ScreenInfo> main = primary();
    return main && main->displayID ? *main->displayID : 0;
}

Rect Screens::displayBounds(DisplayID displayID) const {
    const std::optional<ScreenInfo> main = primary();
    const std::optional<ScreenInfo> target = screen(displayID);
    if (!main || !target) {
        return Rect::null();
    }
    return windowServerRectFromAppKit(target->frame, main->frame.height());
}

double menuBarHeight(const ScreenInfo& screen) {
    // With a screen top of 900 and a visible top of 875 this gives 24. With equal tops the
    // difference is -1, which is raised to 0.
    return std::max(0.0, screen.frame.maxY() - screen.visibleFrame.maxY() - 1);
}

} // namespace zelmar::platform
