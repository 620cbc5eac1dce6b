/*
 * Moves the reservation flag between stored palettes, each time by reading a configuration,
 * changing the flag and writing the whole configuration back. apply passes through
 * canReserveOnDisplay first and then uses otherReservingPalettes to find who competes at that
 * moment. No state is kept here; the store and the attached displays come from the caller.
 */
#include "settings/reservation/zelmar_vek_space_reservation_settings.h"

#include "dock/policy/space_reservation_policy.h"
#include "store/zelmar_store.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar::settings {

std::vector<PaletteConfiguration>
ZelmarVekSpaceReservationSettings::otherReservingPalettes(const PaletteConfiguration& configuration,
                                                          const std::vector<PaletteConfiguration>& palettes,
                                                          const std::set<Uuid>& attachedDisplayRecordIDs) {
    // The ranking is tried on a copy with the flag on, so the answer tells whether the palette
    // could compete once switched on, even while it is still off.
    PaletteConfiguration asking = configuration;
    asking.reserveSpaceInMacOS = true;
    if (ZelmarVekSpaceReservationPolicy::rankedReservingConfigurations({asking}, attachedDisplayRecordIDs).empty()) {
        return {};
    }
    std::vector<PaletteConfiguration> others =
        ZelmarVekSpaceReservationPolicy::rankedReservingConfigurations(palettes, attachedDisplayRecordIDs);
    // The palette may itself be stored with the flag on and so appear in the ranking.
    std::erase_if(others, [&](const PaletteConfiguration& other) { return other.id == configuration.id; });
    return others;
}

bool ZelmarVekSpaceReservationSettings::canReserveOnDisplay(const PaletteConfiguration& configuration,
                                                            const Uuid& displayRecordID) {
    // A palette shown on every display skips the target check; any other must list this display.
    if (configuration.displayMode != PaletteDisplayMode::everyDisplay &&
        !configuration.targetDisplayRecordIDs().contains(displayRecordID)) {
        return false;
    }
    // Visibility and edge are judged after resolving for the display, not on the configuration as
    // passed in.
    const PaletteConfiguration resolved = configuration.resolvedForDisplay(displayRecordID);
    return resolved.visibility != PaletteVisibility::autoHide && resolved.edge != PaletteEdge::top;
}

void ZelmarVekSpaceReservationSettings::apply(const Request& request, ZelmarStore& store,
                                              const std::set<Uuid>& attachedDisplayRecordIDs) {
    std::optional<PaletteConfiguration> palette = store.palette(request.paletteID);
    if (!palette || !canReserveOnDisplay(*palette, request.displayRecordID)) {
        return;
    }
    std::set<Uuid> listed;
    for (const PaletteConfiguration& other : request.otherPalettes) {
        listed.insert(other.id);
    }
    // Only palettes both listed and still competing are switched off. If the request lists A and
    // B, and B and C compete now, B alone loses the flag.
    for (const PaletteConfiguration& other :
         otherReservingPalettes(*palette, store.palettes(), attachedDisplayRecordIDs)) {
        if (!listed.contains(other.id)) {
            continue;
        }
        // Fetched again by id so that the write-back starts from the stored configuration, not
        // from the copy in the ranking.
        if (std::optional<PaletteConfiguration> stored = store.palette(other.id)) {
            stored->reserveSpaceInMacOS = false;
            store.updatePalette(std::move(*stored));
        }
    }
    // Done last, so that the listed competitors are already off when this palette is switched on.
    palette->reserveSpaceInMacOS = true;
    store.updatePalette(std::move(*palette));
}

void ZelmarVekSpaceReservationSettings::disable(const Uuid& paletteID, ZelmarStore& store) {
    std::optional<PaletteConfiguration> palette = store.palette(paletteID);
    if (!palette) {
        Loggers::storage.error("Cannot disable space reservation for missing palette %{public}s",
                               paletteID.uuidString());
        return;
    }
    palette->reserveSpaceInMacOS = false;
    store.updatePalette(std::move(*palette));
}

} // namespace zelmar::settings
