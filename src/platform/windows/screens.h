#pragma once

// Screens: the attached displays, with stable identities, frames and scale (NSScreen and
// CGDisplay together). Main thread only.
//
// - `screens()` lists in the system's order; [0] is the primary display, whose bottom left is the
//   origin of AppKit space. Frames are in AppKit space (y up); `displayBounds` answers the
//   window-server rectangle (y down).
// - Identity: a display keeps its DisplayID while attached, through moves, resizes and scale
//   changes. Vendor, model and serial are those the display reports; 0, 0xFFFFFFFF and
//   "unkn"/1815 (see `isKnownDisplayNumber`) mean unknown.
// - `screenParametersChanged` is emitted on the main thread after the list changed. Changes come
//   in bursts, during which the list may be incomplete or empty and identities may still settle.
// - `revision` changes as soon as a display may have come, gone or changed its identity, frame or
//   scale (before the notice); nothing when the facility cannot tell (callers read the list again).
//   It may be read from any thread.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

struct ScreenInfo {
    // Absent while the display has no number yet; callers skip such a screen.
    std::optional<DisplayID> displayID;
    // Absent when the display has no UUID (or the all-F text).
    std::optional<std::string> uuidText;
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool isBuiltIn = false;
    // "Unknown Display", or blank while the display settles.
    std::string localizedName;
    Rect frame;
    Rect visibleFrame;
    double backingScale = 1;
    // Physical width in millimetres; 0 when unknown.
    double physicalWidthMM = 0;

    bool operator==(const ScreenInfo&) const = default;
};

// Vendor, model and serial values that carry no information.
bool isKnownDisplayNumber(std::uint32_t value);

class Screens {
public:
    virtual ~Screens() = default;

    virtual std::vector<ScreenInfo> screens() const = 0;
    virtual Signal<>& screenParametersChanged() = 0;
    virtual std::optional<std::uint64_t> revision() const { return std::nullopt; }

    std::optional<ScreenInfo> primary() const;
    std::optional<ScreenInfo> screen(DisplayID displayID) const;
    // The primary display's ID, 0 when there is none.
    DisplayID mainDisplayID() const;
    // The display's frame in window-server space; the null rect for an unknown display.
    Rect displayBounds(DisplayID displayID) const;
};

// The menu bar's height on a screen: screen top − visible top − 1, at least 0.
double menuBarHeight(const ScreenInfo& screen);

} // namespace zelmar::platform
