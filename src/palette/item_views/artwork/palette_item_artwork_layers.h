#pragma once

// The artwork of every cell of one palette strip, as plain draw records: one icon layer per item
// and, when names are shown, one name layer per item, all in the strip's coordinates (origin at
// the top left, y down). The strip computes the cell rectangles, scales and magnified geometry; the
// records decide where each icon and label sit, how they scale and fade, and the flags each icon
// view receives. The view paints the records and computes nothing. Pure.
//
// - Icons sit at their icon frame's centre (a vertical palette centres dividers and spacers in
//   their cell), or at the magnified icon frame's centre; the running dot keeps the place it has for
//   the unmagnified cell.
// - An icon's scale is its layout scale times its arrival factor: arriving icons (those just
//   dropped in) grow from the side facing the screen edge; every other icon scales about its
//   centre.
// - A pressed divider or spacer is never darkened; a drop target only outside edit mode.
// - What a record takes from the items and the strip's state alone (the item traits) does not move
//   with the pointer: the strip makes the traits once per change of either and hands them to every
//   frame's records.

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/uuid.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_appearance.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

struct ArtworkArrival {
    std::set<Uuid> itemIDs;
    double iconScale = 1;
};

// How a name is coloured: its mode, and whether its label colour is the light one (the dark
// appearance's); a custom mode takes the appearance's custom colour instead.
struct NameColorChoice {
    NameTextColorMode mode = NameTextColorMode::automatic;
    bool lightText = true;

    bool usesCustomColor() const { return mode == NameTextColorMode::custom; }
    bool operator==(const NameColorChoice&) const = default;
};

// An automatic name takes the palette's current shade as `dark` or `light`.
NameColorChoice nameColorChoice(NameTextColorMode mode, NameTextShade shade);

struct ArtworkLayerInputs {
    const PaletteMetrics* metrics = nullptr;
    PaletteEdge edge = PaletteEdge::bottom;
    const PaletteAppearance* appearance = nullptr;
    std::span<const PalettePresentationItem> items;
    std::span<const double> layoutScales;
    std::span<const Rect> cellRects;
    // One per item while magnified.
    const std::vector<PaletteMagnifiedItem>* magnifiedItems = nullptr;
    std::optional<Point> contentOriginInScreen;
    std::optional<ArtworkArrival> arrival;
    std::optional<PalettePresentationItemID> hiddenItemID;
    std::optional<PalettePresentationItemID> targetedItemID;
    std::optional<PalettePresentationItemID> pressedItemID;
    std::optional<PalettePresentationItemID> folderContentsItemID;
    bool isEditing = false;
    bool isVisibleForTooltips = true;
    NameTextShade nameTextShade = NameTextShade::light;
    const PresentationItemIDs* transitioningItemIDs = nullptr;
    const PresentationItemIDs* launchingItemIDs = nullptr;
    const PresentationItemIDs* hiddenMinimizedWindowArtwork = nullptr;
    // artworkStackSize(*metrics), when the caller kept it from an earlier frame of the same metrics.
    std::optional<Size> stackSize;
};

// What an icon shows of its item and the strip's state; the same in every frame until either changes.
struct IconLayerFlags {
    bool isHidden = false;
    bool isPressed = false;
    bool isDropTarget = false;
    bool isDarkened = false;
    bool isLaunching = false;
    bool launchAnimationIsVisible = false;
    bool launchAnimationIsReady = false;
    // Drawn at opacity 0: the hidden (dragged) cell, or a minimized window whose artwork is hidden.
    bool isArtworkHidden = false;

    bool operator==(const IconLayerFlags&) const = default;
};

struct IconLayerRecord : IconLayerFlags {
    std::size_t index = 0;
    Point center;
    // The side of the icon square before scaling, and the scale.
    double size = 0;
    double scale = 1;
    // The point the icon scales about, as a unit point of its square (x from the leading side, y
    // from the top).
    Point scaleAnchor{0.5, 0.5};
    double dividerLineLength = 0;
    RunningApplicationIndicatorGeometry indicator;
    // The scaled icon's frame on screen (y up), when the strip's screen position is known.
    std::optional<Rect> iconFrameInScreen;

    bool operator==(const IconLayerRecord&) const = default;
};

struct NameLayerRecord {
    std::size_t index = 0;
    Rect labelFrame;
    NameColorChoice color;
    // Drawn at opacity 0: hidden, transitioning, or a window no longer minimized.
    bool isHidden = false;

    bool operator==(const NameLayerRecord&) const = default;
};

struct ArtworkLayerRecords {
    Size stackSize;
    std::vector<IconLayerRecord> icons;
    std::vector<NameLayerRecord> names;
};

// What the records of one item take from the items and the strip's state, not from the geometry.
struct ArtworkItemTraits {
    IconLayerFlags icon;
    // A divider or a spacer: no name, no darkening, centred in its cell on a vertical palette.
    bool isPlainCell = false;
    bool arrives = false;
    bool nameIsHidden = false;

    bool operator==(const ArtworkItemTraits&) const = default;
};

// The size of the whole stack of layers: the palette's content length by its thickness.
Size artworkStackSize(const PaletteMetrics& metrics);
// One per item of `inputs`; the geometry of `inputs` is not read.
std::vector<ArtworkItemTraits> makeArtworkItemTraits(const ArtworkLayerInputs& inputs);
// `traits`: makeArtworkItemTraits of the same items and state, one per item; made here when the
// count differs.
ArtworkLayerRecords makeArtworkLayerRecords(const ArtworkLayerInputs& inputs,
                                            std::span<const ArtworkItemTraits> traits = {});
// The same, written over `records`: records made again every frame keep their room.
void makeArtworkLayerRecords(ArtworkLayerRecords& records, const ArtworkLayerInputs& inputs,
                             std::span<const ArtworkItemTraits> traits = {});

} // namespace zelmar
