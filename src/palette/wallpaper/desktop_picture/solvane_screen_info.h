#pragma once

// SolvaneScreenInfo: one screen as a desktop picture capture sees it at one moment: its frame and
// name, its backing scale, the workspace's desktop picture for it, and its frame in window-server
// space, which the windows that draw its wallpaper occupy. Made on the main thread.
//
// - `fullScreenWindowFrame` is the frame itself on the first screen of the list; any other screen's
//   frame is flipped against the first screen's height. Without any screen it is the zero
//   rectangle (logged at fault level), which no window matches.

#include "platform/apps/workspace.h"
#include "platform/windows/screens.h"

#include "foundation/geometry.h"
#include "foundation/url.h"

#include <optional>
#include <string>

namespace zelmar {

struct SolvaneScreenInfo {
    Rect frame;
    std::string name;
    double backingScaleFactor = 1;
    std::optional<Url> desktopImageURL;
    Rect fullScreenWindowFrame;

    static SolvaneScreenInfo describe(const platform::ScreenInfo& screen, const platform::Screens& screens,
                                      const platform::Workspace& workspace);

    bool operator==(const SolvaneScreenInfo&) const = default;
};

} // namespace zelmar
