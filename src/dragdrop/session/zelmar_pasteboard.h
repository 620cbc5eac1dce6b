#pragma once

// The pasteboard items our drag sources write, and the private types they write them under.
//
// The private types identify a drag more than they carry it: our own drop destinations take them so
// that our drags reach them, and learn what is dragged from the drag session registry, never from
// these contents. Only the application-bundle-identifier type is read back, as a plain string, by
// the application lists of the settings windows.
//
// - The palette-item payload is JSON with exactly "itemID" and "sourcePaletteID", in that order,
//   upper-case UUID text, no whitespace. Decoding needs both as UUID strings and ignores other
//   members; anything else fails as a whole.
// - An empty bundle identifier counts as none everywhere: it is never written and never hides the
//   item's file URL.
// - A refused string write is logged on the "items" logger; the drag goes on with what the item
//   holds.
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/palette_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "platform/system/pasteboard.h"

namespace zelmar {

inline constexpr std::string_view paletteItemPasteboardType = "co.orvento.zelmar.palette-item";
inline constexpr std::string_view applicationPositionPasteboardType = "co.orvento.zelmar.application-position";
inline constexpr std::string_view applicationBundleIdentifierPasteboardType =
    "co.orvento.zelmar.application-bundle-identifier";

struct PaletteItemDragPayload {
    Uuid itemID;
    Uuid sourcePaletteID;

    std::string json() const;
    static Expected<PaletteItemDragPayload, Error> fromJson(std::string_view text);

    bool operator==(const PaletteItemDragPayload&) const = default;
};

platform::PasteboardItem makeBundleIdentifierPasteboardItem(const std::string& bundleIdentifier,
                                                            platform::PasteboardItem item = {});
platform::PasteboardItem makeApplicationPositionPasteboardItem(const std::string& bundleIdentifier,
                                                               platform::PasteboardItem item = {});
// `url`: the dragged cell's resolved location; `applicationBundleIdentifier`: what
// `dragBundleIdentifier` gave for the cell.
platform::PasteboardItem makePaletteItemPasteboardItem(const PaletteItem& item, const std::optional<Url>& url,
                                                       const Uuid& paletteID,
                                                       const std::optional<std::string>& applicationBundleIdentifier,
                                                       platform::PasteboardItem pasteboardItem = {});
platform::PasteboardItem makeDividerPasteboardItem(const PaletteItem& divider, const Uuid& paletteID,
                                                   platform::PasteboardItem pasteboardItem = {});

// The bundle identifier a drag of the cell carries: a running application's own, a saved
// application's, or that of an application item's resolution (else its stored identity); none for
// every other cell and for an empty identifier.
std::optional<std::string> dragBundleIdentifier(const PalettePresentationItem& cell);

} // namespace zelmar
