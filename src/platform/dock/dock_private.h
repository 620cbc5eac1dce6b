#pragma once

// DockPrivate: the window server's private Dock calls and the application event that the
// available window bounds changed (the Dock moved, resized, or began or stopped hiding).
//
// - The two Dock-rectangle functions are looked up by name; `hasDockRectFunctions()` answers
//   whether both resolved. Callers resolve once per process and fall back to inference otherwise.
// - `dockRectWithOrientation` answers a 32-bit status (0 = success), the Dock's rectangle in
//   window-server space (y down) and the orientation code (1 top, 2 bottom, 3 left, 4 right).
// - The event handler runs on the main thread with the user data it was installed with, and
//   answers an OSStatus; kEventNotHandled (-9874) lets other handlers see the event. A handler
//   stays installed until `removeAvailableBoundsHandler` succeeds, so whatever its user data
//   points at must stay valid, or be marked dead, until then.
// Main thread only.

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar::platform {

using OSStatus = std::int32_t;
inline constexpr OSStatus kEventNotHandled = -9874;

struct DockRectReading {
    std::int32_t status = 0;
    Rect windowServerFrame;
    std::int32_t orientation = 0;

    bool operator==(const DockRectReading&) const = default;
};

class DockPrivate {
public:
    using EventHandlerRef = std::uint64_t;
    using AvailableBoundsHandler = std::function<OSStatus(void* userData)>;

    struct Installation {
        OSStatus status = 0;
        std::optional<EventHandlerRef> handler;
    };

    virtual ~DockPrivate() = default;

    // Whether "SLSMainConnectionID" and "SLSGetDockRectWithOrientation" both resolve.
    virtual bool hasDockRectFunctions() = 0;
    virtual std::uint32_t mainConnectionID() = 0;
    virtual DockRectReading dockRectWithOrientation(std::uint32_t connection) = 0;

    // kEventClassApplication / kEventAppAvailableWindowBoundsChanged.
    virtual Installation installAvailableBoundsHandler(AvailableBoundsHandler handler, void* userData) = 0;
    virtual OSStatus removeAvailableBoundsHandler(EventHandlerRef handler) = 0;
};

} // namespace zelmar::platform
