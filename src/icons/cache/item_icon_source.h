#pragma once

// ItemIconSource: what a palette cell's icon is drawn from before any caching: an application's
// own icon file (found through its bundle's Info.plist), one of the bundled artworks for items
// without an icon of their own (folders, files, volumes, the Trash, Shortcuts, and applications
// whose icon cannot be read), or nothing (dividers and spacers draw no icon). Pure.

#include <optional>
#include <string>
#include <variant>

#include "foundation/url.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

enum class ItemArtwork { folder, file, volume, trashEmpty, trashFull, shortcut, application };

// The artwork's file name in the artwork folder ("folder.png", "trash-full.png" …).
std::string artworkFileName(ItemArtwork artwork);

struct ApplicationIconSource {
    Url bundleURL;
    bool operator==(const ApplicationIconSource&) const = default;
};

using ItemIconSource = std::variant<ApplicationIconSource, ItemArtwork>;

// Nothing for dividers and spacers. An application without a bundle location gets the generic
// application artwork.
std::optional<ItemIconSource> itemIconSource(const PalettePresentationItem& cell, bool trashIsFull);

} // namespace zelmar
