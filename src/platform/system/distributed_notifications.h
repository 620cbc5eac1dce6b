#pragma once

// DistributedNotifications: notices that every process of the user's session can post and hear,
// on two centres: the distributed centre (names such as "AppleInterfaceThemeChangedNotification")
// and the Darwin notify centre (names only, each with a 64-bit state, as "console mode" uses).
//
// - `observe` calls `onNotice` on the main thread for every later post of the name, on that centre,
//   until the Connection goes; a post never reaches an observer synchronously.
// - `postDarwin` with a state sets the name's state first; `darwinState` reads it (0 when never set).
// Main thread only.

#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelmar::platform {

enum class NotificationCenterKind { distributed, darwin };

class DistributedNotifications {
public:
    virtual ~DistributedNotifications() = default;

    [[nodiscard]] virtual Connection observe(NotificationCenterKind center, std::string name,
                                             std::function<void()> onNotice) = 0;
    virtual void post(std::string_view name) = 0;
    virtual void postDarwin(std::string_view name, std::uint64_t state = 0) = 0;
    virtual std::uint64_t darwinState(std::string_view name) const = 0;
};

} // namespace zelmar::platform
