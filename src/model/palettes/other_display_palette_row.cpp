/*
 * Builds a flat, sorted list of displays, each followed by its palettes. `rows` first gathers and
 * sorts the eligible palettes, then collects and sorts their target displays, and last walks both
 * lists to emit the rows. Since the palettes are sorted beforehand, those under each display are
 * already in order.
 */
#include "model/palettes/other_display_palette_row.h"

#include <algorithm>
#include <map>

#include "foundation/text/text.h"

namespace zelmar {

namespace {

// Names in the file browser's order, equal names by the identifier's text.
template <typename T> bool nameOrder(const std::string& aName, const T& a, const std::string& bName, const T& b) {
    const auto order = localizedStandardCompare(aName, bName);
    return order != 0 ? order < 0 : a < b;
}

std::string displayName(const Uuid& display, const std::vector<DisplayRecord>& records) {
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const DisplayRecord& candidate) { return candidate.id == display; });
    // The whole record list is needed to tell equal names apart. A display without a record shows
    // its UUID text.
    return record != records.end() ? record->disambiguatedDisplayName(records) : display.uuidString();
}

} // namespace

std::vector<OtherDisplayPaletteRow> OtherDisplayPaletteRow::rows(const std::vector<PaletteConfiguration>& palettes,
                                                                 const std::vector<DisplayRecord>& displays,
                                                                 const Uuid& currentDisplayRecordID,
                                                                 const std::set<Uuid>& attachedDisplayRecordIDs) {
    struct Candidate {
        // Points into the caller's `palettes`, which stays unchanged during the call.
        const PaletteConfiguration* palette;
        std::set<Uuid> targets;
    };
    std::vector<Candidate> candidates;
    for (const PaletteConfiguration& palette : palettes) {
        if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
            continue;
        }
        std::set<Uuid> targets = palette.targetDisplayRecordIDs();
        // One match is enough to drop the palette, even if it is also shown on other displays.
        if (!targets.contains(currentDisplayRecordID)) {
            candidates.push_back({&palette, std::move(targets)});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return nameOrder(a.palette->name, a.palette->id, b.palette->name, b.palette->id);
    });

    std::map<Uuid, std::string> otherDisplays;
    for (const Candidate& candidate : candidates) {
        for (const Uuid& display : candidate.targets) {
            // Keeps one entry per display, however many palettes target it.
            otherDisplays.try_emplace(display, displayName(display, displays));
        }
    }
    // The map is ordered by identifier, so its entries are copied out to be sorted by name.
    std::vector<std::pair<Uuid, std::string>> ordered(otherDisplays.begin(), otherDisplays.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return nameOrder(a.second, a.first, b.second, b.first); });

    std::vector<OtherDisplayPaletteRow> result;
    for (const auto& [display, name] : ordered) {
        result.push_back({display, name, attachedDisplayRecordIDs.contains(display)});
        for (const Candidate& candidate : candidates) {
            if (candidate.targets.contains(display)) {
                // The identifier includes the display, so a palette on displays A and B gives two
                // rows with different identifiers.
                result.push_back({PaletteInstanceID{candidate.palette->id, display}, candidate.palette->name, true});
            }
        }
    }
    return result;
}

} // namespace zelmar

std::size_t
std::hash<zelmar::OtherDisplayPaletteRow::ID>::operator()(const zelmar::OtherDisplayPaletteRow::ID& id) const noexcept {
    if (const auto* display = std::get_if<zelmar::Uuid>(&id)) {
        return std::hash<zelmar::Uuid>()(*display);
    }
    // The constant sets palette hashes apart from plain display hashes; a collision would still be
    // settled by comparing the variants.
    return 0x9e3779b97f4a7c15ULL ^ std::hash<zelmar::PaletteInstanceID>()(std::get<zelmar::PaletteInstanceID>(id));
}
