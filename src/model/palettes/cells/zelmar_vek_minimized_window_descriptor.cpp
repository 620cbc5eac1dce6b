/*
 * Gives a minimized window's identifier its log text and its hash, both drawn from the four fields
 * that equality compares.
 */
#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include <fmt/format.h>

namespace zelmar {

std::string ZelmarVekMinimizedWindowID::description() const {
    // Printed as the clock's raw tick count, whose unit depends on the standard library.
    const std::string launched =
        processLaunchDate ? std::to_string(processLaunchDate->time_since_epoch().count()) : std::string("nil");
    return fmt::format("ZelmarVekMinimizedWindowID(processIdentifier: {}, processLaunchDate: {}, windowID: {}, "
                       "generation: {})",
                       processIdentifier, launched, windowID, generation.uuidString());
}

} // namespace zelmar

std::size_t
std::hash<zelmar::ZelmarVekMinimizedWindowID>::operator()(const zelmar::ZelmarVekMinimizedWindowID& id) const noexcept {
    std::size_t seed = std::hash<std::int32_t>{}(id.processIdentifier);
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    // The added 1 keeps a launch date whose count hashes to 0 apart from a missing one, which
    // mixes in 0.
    mix(id.processLaunchDate ? std::hash<std::int64_t>{}(id.processLaunchDate->time_since_epoch().count()) + 1 : 0);
    mix(std::hash<std::uint32_t>{}(id.windowID));
    mix(std::hash<zelmar::Uuid>{}(id.generation));
    return seed;
}
