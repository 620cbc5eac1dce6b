#include "layout/content/fresh_application_ownership.h"

#include "model/ownership/palette_application_ownership.h"

namespace zelmar {

PaletteApplicationOwnershipSnapshot
freshApplicationOwnership(const PaletteConfiguration& configuration,
                          const std::vector<const ResolvedItem*>& resolvedItems,
                          const std::vector<RunningApplicationDescriptor>& running) {
    if (running.empty()) {
        return {};
    }
    // A first pass remembers nothing, so no reservation exists to expire and the instant is moot.
    PaletteApplicationOwnership ownership;
    ownership.resolve(configuration, resolvedItems, running, MonotonicInstant{}, false);
    return std::move(ownership.snapshot);
}

} // namespace zelmar
