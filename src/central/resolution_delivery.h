#pragma once

// ResolutionDelivery: how item-resolution results reach the palette models of a palette, with the
// memory of failed volume mounts. A mount failure marks the item until a result reports it
// resolved: unresolved results carry the mark whatever the resolver said.
//
// - `apply` hands one adjusted list to every model of the palette (one per display), after the
//   icon sources that changed against the palette's first model were reported, those that another
//   palette's resolution reported in the same state left out (ReportedItemIconSources); results
//   for a palette without models only update the failure memory.
// - Assigning resolved items always runs a model's update, even when the list is equal.
// - A mount failure and application customization overrides change only the items they name, in
//   place: the rest of a list of thousands is neither searched nor copied. Overrides given together
//   reach each model in one update, in the order given (a later one for the same item wins).
// Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "central/requests/icon_source_changes.h"
#include "foundation/uuid.h"
#include "model/items/resolved_item.h"

namespace zelmar {

class PaletteModel;

class ResolutionDelivery {
public:
    using Models = std::vector<std::shared_ptr<PaletteModel>>;
    using IconSourcesChanged = std::function<void(const std::set<std::string>&)>;

    const std::set<Uuid>& failedMountItemIDs() const { return failedMountItemIDs_; }
    // Keeps only failures of items some palette still holds.
    void keepFailuresOf(const std::set<Uuid>& itemIDs);

    void apply(const Models& models, std::vector<ResolvedItem> resolvedItems, const Uuid& paletteID, bool animated,
               bool isFinal, const IconSourcesChanged& onItemIconSourcesChanged);
    void markMountAttemptFailed(const Models& models, const Uuid& itemID);
    void clearMountAttemptFailure(const Uuid& itemID) { failedMountItemIDs_.erase(itemID); }
    using Override = std::pair<Uuid, ApplicationCustomizationOverride>;
    static void applyApplicationCustomizationOverrides(const Models& models, const std::vector<Override>& overrides);

private:
    std::set<Uuid> failedMountItemIDs_;
    ReportedItemIconSources reportedIconSources_;
};

} // namespace zelmar
