/*
 * Decides what kind of drag, if any, a cell begins. Outside edit mode a cell offers something to
 * drop elsewhere, its identifier or its folder; in edit mode it is moved within the palette. The
 * checks run from the most specific kind to the plain item, so their order settles cells that fit
 * several.
 */
#include "palette/item_views/strip/palette_item_drag_starts.h"

#include "dragdrop/session/zelmar_pasteboard.h"

namespace zelmar {
namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    // Treats an empty identifier as absent, so the test below needs to look for presence only.
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace

std::optional<PaletteItemDragStart> dragStartAction(const PalettePresentationItem& cell, bool isEditing,
                                                    const PaletteConfiguration& configuration, bool isOrderedItem) {
    if (!isEditing) {
        if (std::optional<std::string> identifier = dragBundleIdentifier(cell)) {
            return PaletteItemDragStart{PaletteItemDragKind::bundleIdentifier, std::move(identifier)};
        }
        const ResolvedItem* resolved = cell.resolvedItem();
        if (resolved && resolved->folderContentsURL()) {
            return PaletteItemDragStart{PaletteItemDragKind::directory, std::nullopt};
        }
        return std::nullopt;
    }
    // Comes before the general palette item check, which such a divider would also pass.
    if (cell.isDivider() && cell.hasPaletteItem()) {
        return PaletteItemDragStart{PaletteItemDragKind::divider, std::nullopt};
    }
    if (configuration.includesRunningApplications && cell.isRunningOrSavedApplication() && isOrderedItem) {
        std::optional<std::string> identifier = nonEmpty(cell.applicationBundleIdentifier());
        // A running application without a bundle identifier moves as its pinned item, if any.
        if (identifier || !cell.isRunningApplication()) {
            if (cell.isPinnedOrClaimed()) {
                // A saved application that is not running gets here even without an identifier,
                // which then stays empty in the result.
                return PaletteItemDragStart{PaletteItemDragKind::applicationPosition, std::move(identifier)};
            }
            // Ends the search, so an application that is neither pinned nor claimed is not dragged
            // as a plain item.
            return std::nullopt;
        }
    }
    if (cell.hasPaletteItem()) {
        return PaletteItemDragStart{PaletteItemDragKind::item, std::nullopt};
    }
    return std::nullopt;
}

} // namespace zelmar
