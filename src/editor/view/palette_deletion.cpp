/*
 * Works out what surrounds the deletion of a palette: the neighbour or fallback to turn to, and
 * the wording and buttons of the confirmation. A configuration is reduced to a
 * `PaletteDeletionRequest`, and the confirmation is built from that alone. No state is kept
 * between calls.
 */
#include "editor/view/palette_deletion.h"

#include <algorithm>

namespace zelmar::editor {

std::optional<Uuid> adjacentPaletteID(const std::optional<Uuid>& current, const std::vector<Uuid>& ids, bool forward) {
    if (ids.empty()) {
        return std::nullopt;
    }
    const auto count = static_cast<std::ptrdiff_t>(ids.size());
    const auto found = current ? std::find(ids.begin(), ids.end(), *current) : ids.end();
    // A missing or unlisted current id counts as the first one.
    const std::ptrdiff_t start = found == ids.end() ? 0 : found - ids.begin();
    const std::ptrdiff_t step = forward ? 1 : -1;
    // Adding `count` keeps the dividend from going negative, as % keeps its sign: one step back
    // from index 0 of 3 is (0 - 1 + 3) % 3 = 2. A single id is its own neighbour.
    return ids[static_cast<std::size_t>((start + step + count) % count)];
}

// Answers the first other id in list order, or none if the list is empty or holds only `excluded`.
std::optional<Uuid> fallbackPaletteID(const Uuid& excluded, const std::vector<Uuid>& ids) {
    const auto found = std::find_if(ids.begin(), ids.end(), [&](const Uuid& id) { return id != excluded; });
    return found == ids.end() ? std::nullopt : std::optional(*found);
}

PaletteDeletionRequest PaletteDeletionRequest::of(const PaletteConfiguration& configuration) {
    // Two target displays are the fewest for which deleting from one leaves the palette on
    // another.
    return {configuration.id, configuration.name, configuration.targetDisplayRecordIDs().size() >= 2,
            configuration.displayMode == PaletteDisplayMode::everyDisplay};
}

PaletteDeletionConfirmation PaletteDeletionConfirmation::of(const std::optional<PaletteDeletionRequest>& request) {
    using Choice = PaletteDeletionChoice;
    PaletteDeletionConfirmation confirmation;
    // Without a request Cancel is the only button, so no deletion can be chosen.
    if (!request) {
        confirmation.title = "Delete Palette?";
        confirmation.buttons = {{"Cancel", Choice::cancel}};
        return confirmation;
    }
    confirmation.title = "Delete \u201C" + request->paletteName + "\u201D?";
    if (request->canDeleteFromThisDisplayOnly) {
        confirmation.message = "This palette appears on multiple displays. Choose whether to delete it from this "
                               "display or to permanently delete it from all displays. This action cannot be undone.";
        confirmation.buttons = {{"Delete from This Display", Choice::fromThisDisplay, true, true},
                                {"Delete from ALL Displays", Choice::fromAllDisplays, true, false}};
    } else {
        // An empty name reads "delete this palette", the name Work "delete the “Work” palette";
        // both endings below therefore start with a space and "palette".
        const std::string name =
            request->paletteName.empty() ? std::string("this") : "the \u201C" + request->paletteName + "\u201D";
        confirmation.message = "Are you sure you want to permanently delete " + name +
                               (request->appearsOnEveryDisplay ? " palette from EVERY display?"
                                                               : " palette? This action cannot be undone.");
        confirmation.buttons = {{"Delete", Choice::fromAllDisplays, true, false}};
    }
    confirmation.buttons.push_back({"Cancel", Choice::cancel});
    return confirmation;
}

} // namespace zelmar::editor
