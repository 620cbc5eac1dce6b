/*
 * Forwards each call to the world Dock's live interface and returns its answer unchanged. Setters
 * pass their result through logged, which records it together with the arguments; getters,
 * resolves and copyPreferences add no record here.
 */
#include "platform/sim/dock/sim_dock_live_calls.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include <cassert>

namespace zelmar::platform::sim {

bool SimDockLiveCalls::resolves(std::string_view name) {
    return world_.dock().live().resolves(name);
}

// The status is already decided when this runs, because the setter's world call is evaluated as an
// argument. Anything that call records therefore comes before this entry in the log.
DockLiveCalls::Status SimDockLiveCalls::logged(std::string_view operation, std::vector<std::string> arguments,
                                               Status status) {
    world_.calls().record("DockLiveCalls", operation, std::move(arguments), std::to_string(status));
    return status;
}

float SimDockLiveCalls::getTileSize() {
    return world_.dock().live().getTileSize();
}

DockLiveCalls::Status SimDockLiveCalls::setTileSize(std::int32_t phase, float size) {
    return logged("CoreDockSetTileSize", {std::to_string(phase), std::to_string(size)},
                  world_.dock().live().setTileSize(phase, size));
}

DockLiveCalls::Status SimDockLiveCalls::getOrientationAndPinning(std::int32_t* orientation, std::int32_t* pinning) {
    return world_.dock().live().getOrientationAndPinning(orientation, pinning);
}

DockLiveCalls::Status SimDockLiveCalls::setOrientationAndPinning(std::int32_t orientation, std::int32_t pinning) {
    return logged("CoreDockSetOrientationAndPinning", {std::to_string(orientation), std::to_string(pinning)},
                  world_.dock().live().setOrientationAndPinning(orientation, pinning));
}

std::uint8_t SimDockLiveCalls::getAutoHideEnabled() {
    return world_.dock().live().getAutoHideEnabled();
}

DockLiveCalls::Status SimDockLiveCalls::setAutoHideEnabled(std::uint8_t enabled) {
    // to_string takes the byte as an int, so 1 is logged as the digit "1" and not as a character
    // code.
    return logged("CoreDockSetAutoHideEnabled", {std::to_string(enabled)},
                  world_.dock().live().setAutoHideEnabled(enabled));
}

DockLiveCalls::Status SimDockLiveCalls::getEffect(std::int32_t* effect) {
    return world_.dock().live().getEffect(effect);
}

DockLiveCalls::Status SimDockLiveCalls::setEffect(std::int32_t effect) {
    return logged("CoreDockSetEffect", {std::to_string(effect)}, world_.dock().live().setEffect(effect));
}

DockLiveCalls::Status SimDockLiveCalls::copyPreferences(const std::vector<std::string>& keys,
                                                        std::optional<PlistDictionary>* out, const void* reserved) {
    // reserved must be null; it is not passed on. With NDEBUG the assert vanishes, and the cast to
    // void below keeps the parameter from being reported as unused.
    assert(reserved == nullptr);
    (void)reserved;
    return world_.dock().live().copyPreferences(keys, out);
}

DockLiveCalls::Status SimDockLiveCalls::setPreferences(const PlistDictionary& preferences) {
    std::vector<std::string> keys;
    for (const auto& entry : preferences) {
        // Each logged argument holds a key and its value's summary, joined as key=summary; an
        // empty dictionary logs no arguments.
        keys.push_back(std::string(entry.first) + "=" + entry.second.summary());
    }
    return logged("CoreDockSetPreferences", std::move(keys), world_.dock().live().setPreferences(preferences));
}

} // namespace zelmar::platform::sim
