#pragma once

// DistributedNotifications: the notification centres a program hears. Two are shared by every
// process of the user's session: the distributed centre (names such as
// "AppleInterfaceThemeChangedNotification") and the Darwin notify centre (names only, each with a
// 64-bit state, as "console mode" uses). Two belong to this process: the workspace's centre, where
// the system announces changes of how it draws files (kIconAppearanceConfigurationDidChange), and
// the process's default centre.
//
// - `observe` calls `onNotice` on the main thread for every later post of the name, on that centre,
//   until the Connection goes; a post never reaches an observer synchronously.
// - `post(name)` posts on the distributed centre, `post(center, name)` on the centre named.
// - `postDarwin` with a state sets the name's state first; `darwinState` reads it (0 when never set).
// - Darwin registrations by token, as notify(3) keeps them: `registerDarwin` answers a status and a
//   token (-1 on failure) and calls the handler, on the main thread, with that token after each
//   later post of the name; `darwinTokenState` reads the name's state through a token and
//   `cancelDarwin` ends a registration. Statuses are notify(3)'s: 0 is success. A facility
//   without the Darwin centre fails every registration.
// Main thread only.

#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelmar::platform {

enum class NotificationCenterKind { distributed, darwin, workspace, processDefault };

// notify(3)'s statuses.
inline constexpr std::uint32_t kNotifyStatusOK = 0;
inline constexpr std::uint32_t kNotifyStatusInvalidToken = 2;
inline constexpr std::uint32_t kNotifyStatusFailed = 1000000;

struct DarwinRegistration {
    std::uint32_t status = kNotifyStatusFailed;
    std::int32_t token = -1;
};

struct DarwinTokenState {
    std::uint32_t status = kNotifyStatusInvalidToken;
    std::uint64_t state = 0;
};

inline constexpr std::string_view kIconAppearanceConfigurationDidChange =
    "NSWorkspaceIconAppearanceConfigurationDidChangeNotification";
// The workspace's file label names or colours changed.
inline constexpr std::string_view kDidChangeFileLabels = "NSWorkspaceDidChangeFileLabelsNotification";

class DistributedNotifications {
public:
    virtual ~DistributedNotifications() = default;

    [[nodiscard]] virtual Connection observe(NotificationCenterKind center, std::string name,
                                             std::function<void()> onNotice) = 0;
    virtual void post(std::string_view name) = 0;
    virtual void post(NotificationCenterKind center, std::string_view name) = 0;
    virtual void postDarwin(std::string_view name, std::uint64_t state = 0) = 0;
    virtual std::uint64_t darwinState(std::string_view name) const = 0;

    virtual DarwinRegistration registerDarwin(std::string_view /*name*/,
                                              std::function<void(std::int32_t)> /*handler*/) {
        return {};
    }
    virtual DarwinTokenState darwinTokenState(std::int32_t /*token*/) const { return {}; }
    virtual std::uint32_t cancelDarwin(std::int32_t /*token*/) { return kNotifyStatusInvalidToken; }
};

} // namespace zelmar::platform
