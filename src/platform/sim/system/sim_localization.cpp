/*
 * Answers locale queries straight from the World and keeps no copy, so callers see its current
 * locale.
 */
#include "platform/sim/system/sim_localization.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::string SimLocalization::currentLocaleIdentifier() const {
    return world_.localeIdentifier();
}

Signal<>& SimLocalization::currentLocaleDidChange() {
    return world_.localeChanged();
}

} // namespace zelmar::platform::sim
