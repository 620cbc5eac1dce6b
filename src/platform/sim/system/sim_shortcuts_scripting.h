#pragma once

// SimShortcutsScripting: scripting sessions with the simulated Shortcuts Events (WorldShortcuts).

#include "platform/system/shortcuts.h"

namespace zelmar::platform::sim {

class World;

class SimShortcutsScripting final : public ShortcutsScripting {
public:
    explicit SimShortcutsScripting(World& world) : world_(world) {}

    Expected<std::unique_ptr<ShortcutsScriptingSession>, Error> openSession(std::string_view bundleIdentifier) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
