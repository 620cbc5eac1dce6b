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
    std::vector<ResolvedItem> items;
    items.reserve(resolvedItems.size());
    for (const ResolvedItem* item : resolvedItems) {
        items.push_back(*item);
    }
    // A first pass remembers nothing, so no reservation exists to expire and the instant is moot.
    PaletteApplicationOwnership ownership;
    return ownership.resolve(configuration, items, running, MonotonicInstant{}, false);
}

} // namespace zelmar
