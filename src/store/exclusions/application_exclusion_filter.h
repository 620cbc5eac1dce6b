#pragma once

// ApplicationExclusionFilter: the normalization every palette entering the store passes through,
// and the identities by which pinned application items are matched against exclusions.
//
// - `applyApplicationExclusions` records what running custom applications (the claim evidence)
//   and the given cells tell about custom-application positions (never replacing saved metadata),
//   removes pinned application items and fixed positions of excluded applications, and then
//   re-applies the palette's content placement (the given one, else the installed provider's, else
//   a layout of the palette's own cells) so that the remaining cells keep their order and
//   positions. It stores nothing except identities it learns.
// - Identities found are kept for the run, never pruned; a reference the resolver found nothing
//   for has no entry, so it is asked again.
// - Reads the global exclusions from the observed global settings. Main thread only.

#include "layout/content/palette_content_placement.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "model/palettes/global_settings.h"
#include "model/palettes/palette_configuration.h"
#include "store/claims/claim_evidence.h"
#include "store/exclusions/application_exclusion.h"

#include "foundation/observation/observed.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ApplicationExclusionFilter {
public:
    using ContentPlacementProvider = std::function<std::optional<PaletteContentPlacement>(const PaletteConfiguration&)>;

    // `global` and `evidence` must outlive the filter.
    ApplicationExclusionFilter(const Observed<GlobalSettings>& global, const ClaimEvidence& evidence,
                               ApplicationExclusionIdentityResolver resolver);

    PaletteConfiguration applyApplicationExclusions(PaletteConfiguration palette,
                                                    const std::optional<PaletteContentPlacement>& contentPlacement = {},
                                                    const std::vector<ResolvedItem>& items = {}) {
        return applyApplicationExclusions(std::move(palette), contentPlacement ? &*contentPlacement : nullptr, items);
    }
    // The same with a placement the caller keeps (null for none); nothing of it is copied, so a
    // palette model can reconcile on every configuration change.
    PaletteConfiguration applyApplicationExclusions(PaletteConfiguration palette,
                                                    const PaletteContentPlacement* contentPlacement,
                                                    const std::vector<ResolvedItem>& items);
    // The same for a palette entering the store without a placement or cells of its own, or nothing
    // when the palette would come back equal. A palette that nothing could change (no claim
    // evidence, no placement provider, nothing excluded, no deferred exclusion) is answered
    // without being copied, so that loading many palettes costs little.
    std::optional<PaletteConfiguration> applicationExclusionsChange(const PaletteConfiguration& palette);
    // The bundle identifier by which a pinned item is matched against exclusions: the known one
    // (remembered for the item's path and bookmark), the item's own bundle-identifier identity,
    // else what the resolver finds. A found identity is asked for once per path and bookmark; when
    // the resolver finds none, a later call asks again (the volume may be back).
    std::optional<std::string>
    applicationExclusionIdentity(const PaletteItem& item, const std::optional<std::string>& knownBundleIdentifier = {});
    // Whether the palette refuses the item: only "app" items, by the global list and, in exclude
    // filter mode, the palette's own list, letter case ignored. Resolves nothing when nothing is
    // excluded.
    bool excludesApplicationItem(const PaletteItem& item, const PaletteConfiguration& palette);
    // The live placement of each palette, installed by the application model.
    void setPaletteContentPlacement(ContentPlacementProvider provider) {
        paletteContentPlacement_ = std::move(provider);
    }
    const ContentPlacementProvider& paletteContentPlacement() const { return paletteContentPlacement_; }

private:
    const Observed<GlobalSettings>& global_;
    const ClaimEvidence& evidence_;
    ApplicationExclusionIdentityResolver resolver_;
    ContentPlacementProvider paletteContentPlacement_;
    std::map<ApplicationExclusionItemReference, std::string> identities_;
};

} // namespace zelmar
