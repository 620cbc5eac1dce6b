/*
 * Orders the display records for the list and words the two confirmations about displays. The
 * functions change nothing in the store: a request is a plain value that records what was asked
 * and what it would cost, and its texts are built from those fields alone. Whoever holds a request
 * must therefore drop it when the store moves on.
 */
#include "editor/sections/displays/palette_display_requests.h"

#include "store/zelmar_store.h"

#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar::editor {

std::vector<DisplayRecord> sortedDisplayRecords(std::vector<DisplayRecord> records, const Uuid& editorDisplayRecordID,
                                                const std::set<Uuid>& attachedDisplayRecordIDs) {
    // The rules run from strongest to weakest, and a later one counts only on a tie. With “Zeta”
    // as the editor's display, “Beta” attached and “Alpha” disconnected, the order is Zeta, Beta,
    // Alpha.
    std::stable_sort(records.begin(), records.end(), [&](const DisplayRecord& a, const DisplayRecord& b) {
        const bool aEditor = a.id == editorDisplayRecordID;
        const bool bEditor = b.id == editorDisplayRecordID;
        if (aEditor != bEditor) {
            return aEditor;
        }
        const bool aAttached = attachedDisplayRecordIDs.contains(a.id);
        const bool bAttached = attachedDisplayRecordIDs.contains(b.id);
        if (aAttached != bAttached) {
            return aAttached;
        }
        if (const std::weak_ordering byName = localizedStandardCompare(a.displayName(), b.displayName()); byName != 0) {
            return byName < 0;
        }
        // Two displays can share a name; the id keeps their order the same whatever order the
        // records arrive in.
        return a.id.uuidString() < b.id.uuidString();
    });
    return records;
}

std::string CurrentDisplayRemovalRequest::title() const {
    return "Remove “" + paletteName + "” from this display?";
}

std::string CurrentDisplayRemovalRequest::actionTitle() const {
    return deletesPalette ? "Delete Palette" : "Remove from This Display";
}

std::string CurrentDisplayRemovalRequest::message() const {
    return deletesPalette ? "This is the only display this palette is configured to appear on. Removing it from this "
                            "display will permanently delete the palette. This action cannot be undone."
                          : "The palette will no longer appear on this display. It will remain on its other assigned "
                            "displays.";
}

// A palette with a single target counts as exclusive. The size test is enough because the loop
// covers just the palettes for this display, so one target can only be this one.
DisplayForgetRequest DisplayForgetRequest::make(const Uuid& displayRecordID, const ZelmarStore& store) {
    DisplayForgetRequest request{displayRecordID, store.displayName(displayRecordID), 0, 0};
    for (const PaletteConfiguration& palette : store.palettesForDisplay(displayRecordID)) {
        ++request.paletteCount;
        if (palette.targetDisplayRecordIDs().size() == 1) {
            ++request.exclusivePaletteCount;
        }
    }
    return request;
}

std::string DisplayForgetRequest::title() const {
    return "Forget “" + displayName + "”?";
}

// With three palettes of which one is exclusive, the text gives the total, says that one will be
// deleted and adds that the others are kept. With two of two exclusive the last sentence is left
// out, and with no palettes the whole paragraph goes.
std::string DisplayForgetRequest::message() const {
    std::string text = "Are you sure you want to forget this display?";
    if (paletteCount > 0) {
        std::string counts = paletteCount == 1 ? "There is one palette currently configured to appear on this display."
                                               : "There are " + std::to_string(paletteCount) +
                                                     " palettes currently configured to appear on this display.";
        if (exclusivePaletteCount == 1) {
            counts += " There is one palette that appears only on this display and will be deleted.";
        } else if (exclusivePaletteCount > 1) {
            counts += " There are " + std::to_string(exclusivePaletteCount) +
                      " palettes that appear only on this display and will be deleted.";
        }
        if (exclusivePaletteCount < paletteCount) {
            counts += " Palettes that also appear on other displays will be kept.";
        }
        text += "\n\n" + counts;
    }
    return text + "\n\nIf this display is connected again, it will be treated as a new display.";
}

} // namespace zelmar::editor
