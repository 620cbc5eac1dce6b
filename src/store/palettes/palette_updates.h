#pragma once

// PaletteUpdates: the one way stored palettes are added, replaced and deleted, and the lookups
// over them.
//
// - `updatePalette` replaces a stored palette: it normalizes the palette (application exclusions,
//   space reservation given up when the palette starts auto-hiding, claim data of positions that
//   are gone), reports its claim-metadata issues, removes the customizations of items that
//   disappeared and stores the palette only when it differs from the stored one. An unknown
//   palette id is logged and ignored.
// - Every change marks its domains dirty; the coalesced write of the core stores it.
// - Palettes and their items are found by identifier from positions kept beside them: a start
//   looks up every item it resolves and saves, and a walk for each made it grow with the square
//   of the items.
// - Main thread only; the core and the parts passed in must outlive this object.

#include "model/applications/running_application_descriptor.h"
#include "model/palettes/display_record.h"
#include "model/palettes/global_settings.h"
#include "model/palettes/palette_configuration.h"
#include "store/claims/claim_evidence.h"
#include "store/claims/claim_metadata.h"
#include "store/core/store_core.h"
#include "store/exclusions/application_exclusion_filter.h"

#include "foundation/identifier_positions.h"

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zelmar {

class PaletteUpdates {
public:
    PaletteUpdates(StoreCore& core, ApplicationExclusionFilter& exclusions, ClaimEvidence& claimEvidence,
                   ClaimMetadataReports& claimReports);

    std::optional<PaletteConfiguration> palette(const Uuid& id) const;
    // The stored palette itself, valid until the stored palettes next change; null when unknown.
    const PaletteConfiguration* storedPalette(const Uuid& id) const;
    // Where the stored palette's first item `itemID` stands in its items; none when the palette or
    // the item is unknown.
    std::optional<std::size_t> storedItemIndex(const Uuid& paletteID, const Uuid& itemID) const;
    // For tests and diagnostics: the positions taken and looked up so far, palettes and items.
    std::uint64_t lookupSteps() const;
    // The palettes shown on a display, each resolved with that display's overrides, in stored order.
    std::vector<PaletteConfiguration> palettesForDisplay(const Uuid& displayRecordID) const;

    void updatePalette(PaletteConfiguration palette);
    // Adds a new palette, normalized like an update, registering the display record it is created
    // on. On `reservationDisplays` the new palette's space reservation takes precedence: palettes
    // reserving space there give theirs up. A duplicate id, or a display record the palette is not
    // shown on, is logged and changes nothing.
    void addPalette(PaletteConfiguration palette, const std::optional<DisplayRecord>& displayRecord,
                    const std::set<Uuid>& reservationDisplays);
    // Removes the palette and the customizations of its items.
    void deletePalette(const Uuid& paletteID);

    // Takes what the running applications reveal about custom applications; when that changed,
    // every palette passes through `updatePalette` again, so that palettes with positions for those
    // applications remember them. True when any stored palette changed.
    bool updateRunningApplicationClaimEvidence(const std::vector<RunningApplicationDescriptor>& applications);
    // After every assignment of the global settings: re-applies every palette when the global
    // exclusions changed, and marks the global domain dirty.
    void didSetGlobal(const GlobalSettings& previous);

private:
    StoreCore& core_;
    ObservedDomains& domains_;
    ApplicationExclusionFilter& exclusions_;
    ClaimEvidence& claimEvidence_;
    ClaimMetadataReports& claimReports_;
    // Positions in the stored palettes and in each one's items, checked against them at every
    // lookup and taken again when they no longer match.
    // A palette's item positions are taken again only when its own items may have changed (they
    // are another list, or of another length): a lookup of an item a palette does not hold, as
    // each palette is asked for items of the others, then costs no walk of it for every change
    // of any palette.
    struct ItemPositions {
        IdentifierPositions<PaletteItem> positions;
        std::weak_ptr<const void> items;
        std::size_t count = 0;
        std::uint64_t version = 0;
    };
    mutable IdentifierPositions<PaletteConfiguration> palettePositions_;
    mutable std::unordered_map<Uuid, ItemPositions> itemPositions_;
};

} // namespace zelmar
