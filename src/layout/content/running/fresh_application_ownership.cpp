#include "layout/content/running/fresh_application_ownership.h"

#include "model/ownership/palette_application_ownership.h"

namespace zelmar {

PaletteApplicationOwnershipSnapshot
freshApplicationOwnership(const PaletteConfiguration& configuration,
                          const std::vector<const ResolvedItem*>& resolvedItems,
                          const std::vector<RunningApplicationDescriptor>& running) {
    if (running.empty()) {
        return {};
    }
    return PaletteApplicationOwnership::firstPass(configuration, resolvedItems, running);
}

} // namespace zelmar
