/*
 * Passes session requests to the World's simulated Shortcuts, which decides whether a session
 * opens and logs the attempt.
 */
#include "platform/sim/system/sim_shortcuts_scripting.h"

#include "platform/sim/system/world_shortcuts.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

Expected<std::unique_ptr<ShortcutsScriptingSession>, Error>
SimShortcutsScripting::openSession(std::string_view bundleIdentifier) {
    return world_.shortcuts().openSession(bundleIdentifier);
}

} // namespace zelmar::platform::sim
