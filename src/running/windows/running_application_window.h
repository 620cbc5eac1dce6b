#pragma once

// The records of the running-application window monitor and its presence rule.
//
// - RunningApplicationWindow: one entry of the window list, frame in window-list space (top left
//   of the primary display, y down). `isOpen` only matters for a window that is off screen: a
//   source that knows the window to be open (true) or gone (false) says so; absent when unknown.
// - RunningApplicationWindowDisplay: one attached display, its frame in the same space and the
//   height of its menu-bar strip.
// - RunningApplicationWindowSnapshot: for each display record, the processes that show a window
//   there, each with whether one of those windows is on screen. Every configured display has an
//   entry, empty when nothing shows there.
// - `makeRunningApplicationWindowSnapshot` applies the presence rule and keeps the memory of
//   windows seen on screen, so a window that leaves the screen still counts on its display until
//   a source reports it closed. The memory is trimmed to existing windows past 10,240 entries.

#include "model/applications/running_application_descriptor.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

struct RunningApplicationWindow {
    std::optional<std::uint32_t> id;
    std::int32_t processIdentifier = 0;
    Rect frame;
    bool isVisible = false;
    std::optional<std::int32_t> layer;
    std::optional<bool> isOpen;

    bool operator==(const RunningApplicationWindow&) const = default;
};

struct RunningApplicationWindowDisplay {
    Uuid displayRecordID;
    Rect frame;
    double menuBarHeight = 0;

    bool operator==(const RunningApplicationWindowDisplay&) const = default;
};

struct RunningApplicationWindowPollingConfiguration {
    std::vector<RunningApplicationWindowDisplay> displays;
    std::set<std::int32_t> processIdentifiers;
    // Seconds between polls, normalized by the monitor when applied.
    double interval = 10;

    bool operator==(const RunningApplicationWindowPollingConfiguration&) const = default;

    // The processes whose windows matter: live processes not running in the background.
    static std::set<std::int32_t>
    monitoredProcessIdentifiers(const std::vector<RunningApplicationDescriptor>& descriptors);
};

struct RunningApplicationWindowSnapshot {
    std::map<Uuid, std::map<std::int32_t, bool>> processVisibilityByDisplayRecordID;

    bool operator==(const RunningApplicationWindowSnapshot&) const = default;
};

// Past this many remembered windows the memory keeps only windows that still exist.
inline constexpr std::size_t kObservedVisibleWindowLimit = 10'240;

RunningApplicationWindowSnapshot
makeRunningApplicationWindowSnapshot(const std::vector<RunningApplicationWindow>& windows,
                                     const std::vector<RunningApplicationWindowDisplay>& displays,
                                     std::set<std::uint32_t>& windowIDsObservedVisible);

} // namespace zelmar
