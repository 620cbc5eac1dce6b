/*
 * Finds the session bus through the environment, then through the runtime folder, and puts an
 * unusable address into the environment when neither yields one.
 */
#include "platform/linux/processes/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace zelmar::platform::linux_host {

std::optional<std::string> sessionBusAddress() {
    // A variable that is set but empty counts as unset.
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named) {
        return std::string(named);
    }
    // The per-user bus of a systemd session, which the library takes before it autolaunches.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat found {};
        // A leftover plain file, or a socket that belongs to another user, does not count as a
        // bus.
        if (::stat(socket.c_str(), &found) == 0 && S_ISSOCK(found.st_mode) && found.st_uid == ::getuid()) {
            return "unix:path=" + socket;
        }
    }
    return std::nullopt;
}

bool goWithoutSessionBusWhenNoneRuns() {
    if (sessionBusAddress()) {
        return true;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBusAddress, 1);
    return false;
}

} // namespace zelmar::platform::linux_host
