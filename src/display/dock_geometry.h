#pragma once

// Dock geometry: on which edge of a screen the system Dock is, and where its rectangle lies.
//
// - The published reading comes from the window server's private calls, resolved once per
//   process (`liveNativeAccess`); when they are missing the reader always answers none and one
//   error line says so. Readings are converted to AppKit space with the primary display's height.
// - A reading counts for a screen only when its rectangle is finite, not null, and touches that
//   screen's edge for its orientation. Otherwise the edge is inferred from frame and visible frame
//   (bottom, left, right; the top edge is never inferred) and the geometry carries no rectangle.

#include "display/display_identity.h"
#include "model/placement/palette_enumerations.h"

#include "platform/dock/dock_private.h"
#include "platform/windows/screens.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar {

enum class DockPosition { top, bottom, left, right };

struct DockNativeSnapshot {
    std::int32_t orientation = 0;
    Rect frame;

    bool operator==(const DockNativeSnapshot&) const = default;
};

struct DockNativeAccess {
    std::function<std::optional<DockNativeSnapshot>()> read;
};

struct DockGeometry {
    DockPosition position = DockPosition::bottom;
    std::optional<Rect> frame;

    bool operator==(const DockGeometry&) const = default;
};

// The process's reader over the private calls. Resolves them now; `dockPrivate` and `screens`
// must outlive the reader.
DockNativeAccess liveNativeAccess(platform::DockPrivate& dockPrivate, const platform::Screens& screens);

// The palette edge the Dock sits on.
PaletteEdge paletteEdge(DockPosition position);
bool frameTouchesScreenEdge(DockPosition position, const Rect& dock, const Rect& screen);
// The code's position (1 top … 4 right) when the rectangle touches the screen at that edge.
std::optional<DockPosition> nativePosition(std::int32_t orientation, const Rect& dock, const Rect& screen);
std::optional<DockPosition> inferredDockPosition(const Rect& frame, const Rect& visibleFrame);
// A reading usable for geometry: neither the null rectangle nor infinite.
bool isUsableDockFrame(const Rect& frame);

// The geometry for a screen from a reading (possibly none) and the screen's rectangles.
std::optional<DockGeometry> dockGeometry(const std::optional<DockNativeSnapshot>& reading, const Rect& frame,
                                         const Rect& visibleFrame);
// Reads anew and answers for `screen`.
std::optional<DockGeometry> currentDockGeometry(const DockNativeAccess& access, const platform::ScreenInfo& screen);

} // namespace zelmar
