#pragma once

// Choosing and deleting palettes in the editor: stepping through a display's palettes, the palette
// to show after one goes, and what the deletion confirmation says.
// - `adjacentPaletteID` steps forward or backward from `current` (from the first id when `current`
//   is none or not listed), wrapping at both ends; none for an empty list.
// - `fallbackPaletteID` is the first id other than `excluded`; none when there is no other.
// - A deletion request is made from the palette's configuration as it was when the user asked; the
//   confirmation's texts and buttons follow from it and are not re-read while it is shown.
// Pure; any thread.

#include "model/palettes/palette_configuration.h"

#include "foundation/uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar::editor {

std::optional<Uuid> adjacentPaletteID(const std::optional<Uuid>& current, const std::vector<Uuid>& ids, bool forward);
std::optional<Uuid> fallbackPaletteID(const Uuid& excluded, const std::vector<Uuid>& ids);

struct PaletteDeletionRequest {
    Uuid paletteID;
    std::string paletteName;
    // The palette targets more than one display record, so it can be taken off this one alone.
    bool canDeleteFromThisDisplayOnly = false;
    bool appearsOnEveryDisplay = false;

    static PaletteDeletionRequest of(const PaletteConfiguration& configuration);
    bool operator==(const PaletteDeletionRequest&) const = default;
};

enum class PaletteDeletionChoice { fromThisDisplay, fromAllDisplays, cancel };

struct PaletteDeletionConfirmation {
    struct Button {
        std::string title;
        PaletteDeletionChoice choice;
        bool isDestructive = false;
        bool isDefault = false;
    };
    std::string title;
    std::string message;
    std::vector<Button> buttons;

    static PaletteDeletionConfirmation of(const std::optional<PaletteDeletionRequest>& request);
};

} // namespace zelmar::editor
