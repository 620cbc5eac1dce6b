#pragma once

// ZelmarVekMinimizedWindowID and ZelmarVekMinimizedWindowDescriptor: one window minimized into a
// palette, and what a palette cell shows of it. The identifier names the window by its process
// (with the process's launch date, so a reused process identifier is another window), its window
// number and the generation of the minimization; equality and hashing take all four fields.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/url.h"
#include "foundation/uuid.h"

namespace zelmar {

struct ZelmarVekMinimizedWindowID {
    std::int32_t processIdentifier = -1;
    std::optional<std::chrono::system_clock::time_point> processLaunchDate;
    std::uint32_t windowID = 0;
    Uuid generation;

    // A readable form for log lines.
    std::string description() const;
    bool operator==(const ZelmarVekMinimizedWindowID&) const = default;
};

struct ZelmarVekMinimizedWindowDescriptor {
    ZelmarVekMinimizedWindowID id;
    // May be empty.
    std::string title;
    std::string applicationName;
    std::optional<Url> applicationBundleURL;
    bool isMinimized = true;
    // Counts the window's images: a new image is a new version, so its cell's icon is drawn again.
    std::uint64_t imageVersion = 0;
    // The display the window belongs to.
    std::uint32_t displayID = 0;
    // When the engine first recorded the window: palettes list windows in this order.
    std::uint64_t sequence = 0;
    // A minimize or restore of the window is under way.
    bool isAnimating = false;

    bool operator==(const ZelmarVekMinimizedWindowDescriptor&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::ZelmarVekMinimizedWindowID> {
    std::size_t operator()(const zelmar::ZelmarVekMinimizedWindowID& id) const noexcept;
};
