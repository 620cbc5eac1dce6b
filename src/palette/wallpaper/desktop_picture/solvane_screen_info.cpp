/*
 * Fills the description field by field from the screen, the workspace and a single reading of the
 * screen list. An empty list leaves only the flipped frame at its default, since the other fields
 * are set before the list is looked at.
 */
#include "palette/wallpaper/desktop_picture/solvane_screen_info.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

SolvaneScreenInfo SolvaneScreenInfo::describe(const platform::ScreenInfo& screen, const platform::Screens& screens,
                                              const platform::Workspace& workspace) {
    SolvaneScreenInfo info;
    info.frame = screen.frame;
    info.name = screen.localizedName;
    info.backingScaleFactor = screen.backingScale;
    info.desktopImageURL = screen.displayID ? workspace.desktopImageURL(*screen.displayID) : std::nullopt;
    const std::vector<platform::ScreenInfo> all = screens.screens();
    if (all.empty()) {
        Loggers::solvaneCapture.fault("Could not get the first NSScreen");
        return info;
    }
    const platform::ScreenInfo& first = all.front();
    if (first.displayID == screen.displayID) {
        info.fullScreenWindowFrame = screen.frame;
    } else {
        // Turns y up into y down: with a first screen 900 high, a screen 1080 high at y 0 gets 900
        // - 1080 - 0 = -180.
        info.fullScreenWindowFrame =
            Rect(screen.frame.minX(), first.frame.height() - screen.frame.height() - screen.frame.minY(),
                 screen.frame.width(), screen.frame.height());
    }
    return info;
}

} // namespace zelmar
