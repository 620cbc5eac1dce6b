#pragma once

// DockService: the Dock's own services that the Dock space reservation talks to.
//
// - `sendDisplayMove` sends, on a new connection, the one-way move request to the Dock's Mach
//   service "com.apple.dock.sidecar": a dictionary with the unsigned 64-bit entries "msg" = 2 and
//   "disp" = the display. No reply comes; the Dock's position afterwards tells whether it moved.
//   The connection's error events call `onError` with the error's description ("Unknown XPC
//   error" when it has none), always in a later main-thread turn. The answered action cancels the
//   connection; no error is delivered after it.
// - `windowsOnScreen`: whether the window list shows one of the Dock's windows on screen, that is
//   the Dock is showing rather than auto-hidden (or brought out by its open menu).
// - `menuWindowsOnScreen`: whether one of the Dock's menus is on screen.
// - `autoHideEnabled`: the Dock's live auto-hide state; none when it cannot be read.
// - `windowFrames`: the frames of the Dock's windows, shown or not, in screen coordinates (y up).
// Main thread only.

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

class DockService {
public:
    virtual ~DockService() = default;

    virtual std::function<void()> sendDisplayMove(DisplayID display, std::function<void(std::string)> onError) = 0;
    virtual bool windowsOnScreen() = 0;
    virtual bool menuWindowsOnScreen() = 0;
    virtual std::optional<bool> autoHideEnabled() = 0;
    virtual std::vector<Rect> windowFrames() = 0;
};

} // namespace zelmar::platform
