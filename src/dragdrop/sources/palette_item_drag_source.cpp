/*
 * Carries the drags of pinned items and dividers from the pasteboard item to the clean-up. Each
 * `beginDrag` prepares the Remove badge, registers the drag and opens the drop state before
 * `startSession`, and backs out through `finish` if no session starts. Moves feed the remove
 * intent, and `endedAt` hands over to `finish`, which may remove the item and then calls
 * `endPaletteCellDrag`. That last step is shared with the application position drag.
 */
#include "dragdrop/sources/palette_item_drag_source.h"

#include "central/zelmar_model.h"
#include "dragdrop/session/zelmar_pasteboard.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette_model/palette_model.h"

namespace zelmar {
namespace {

using Operation = platform::DragOperation;

std::optional<Url> resolvedLocation(const PalettePresentationItem& cell) {
    const ResolvedItem* resolved = cell.resolvedItem();
    return resolved ? std::optional(resolved->url) : std::nullopt;
}

// Spacers are tested first, then dividers; whatever is left registers as a plain item.
PaletteLayoutItemKind registeredKind(const PalettePresentationItem& cell) {
    if (const std::optional<PaletteSpacerKind> spacer = spacerKindOf(cell)) {
        return PaletteLayoutItemKind::spacer(*spacer);
    }
    return isDividerItem(cell) ? PaletteLayoutItemKind::divider() : PaletteLayoutItemKind::item();
}

} // namespace

// Clears the hidden item, target, gap and cell delta whichever way the drag went. The end is
// posted last, so whoever reacts to it finds the drop state already cleared. The palette and drop
// state must be set; the registry may be null.
void endPaletteCellDrag(const PaletteDragSourceContext& context) {
    PaletteModel& palette = *context.palette;
    (void)palette.endPaletteItemApplicationPositionPreview(false);
    PaletteDropState& drop = *context.dropState;
    drop.setHiddenItemID(std::nullopt);
    drop.setGap(std::nullopt);
    drop.setTargetedItemID(std::nullopt);
    drop.setGapPresentation(std::nullopt);
    drop.endSession();
    palette.setTransientCellDelta(0, false);
    if (context.registry) {
        context.registry->postNativeDragSessionDidEnd();
    }
}

bool PaletteCellDragSource::startSession(platform::DraggingItem item, const platform::InputEvent& event) {
    if (!context_.sessions) {
        return false;
    }
    // `shared_from_this` needs the source to be owned by a `shared_ptr` already.
    const std::shared_ptr<platform::DraggingSession> session =
        context_.sessions->beginDraggingSession({std::move(item)}, event, shared_from_this());
    session_ = session;
    return session != nullptr;
}

void PaletteCellDragSource::finish(bool mayRemove, const Uuid& itemID) {
    removeBadge_.reset();
    if (context_.cursor) {
        context_.cursor->restoreCursor();
    }
    // Read before `end` closes the registered drag, since the removal test below depends on it.
    const bool handled = context_.registry && context_.registry->wasHandled();
    if (context_.registry) {
        context_.registry->end();
    }
    PaletteModel& palette = *context_.palette;
    const bool buttonUp = !context_.pointer || (context_.pointer->pressedMouseButtons() & 1U) == 0;
    // Removal needs the intent still active, a drop nobody handled and the primary button
    // released: a pressed mask of 1 blocks it, a mask of 2 does not, and without a pointer the
    // button counts as up.
    if (mayRemove && !handled && removeIntent_.isActive && buttonUp && context_.appModel) {
        // Both settings are made before `removeItem`, so they are in place when the removal
        // reaches the palette.
        palette.suppressItemTransitions({itemID});
        palette.setSuppressesNextPresentationAnimation(true);
        context_.appModel->removeItem(itemID, palette.configuration().id, palette.displayRecordID());
    }
    endPaletteCellDrag(context_);
}

// MARK: Items

bool ItemDragSource::beginDrag(const platform::InputEvent& event, const PaletteDragImage& image) {
    // A cell without a pinned item has no ID to register or remove, so nothing starts.
    const PaletteItem* pinned = item_.pinnedItem();
    if (!pinned) {
        return false;
    }
    PaletteModel& palette = *context_.palette;
    const Uuid paletteID = palette.configuration().id;
    platform::DraggingItem dragging{
        makePaletteItemPasteboardItem(*pinned, resolvedLocation(item_), paletteID, applicationBundleIdentifier_),
        image.draggingFrame,
        {}};
    // Done before `dragging` is moved into the session below.
    removeBadge_.prepare(dragging, image.image, image.draggingFrame.size, image.name, image.scale);
    if (context_.cursor) {
        context_.cursor->restoreCursor();
    }
    const PalettePresentationItemID cellID = PalettePresentationItemID::paletteItem(pinned->id);
    if (context_.registry) {
        context_.registry->begin({DragSessionRegistry::ActiveDrag::PaletteItem{pinned->id}, paletteID,
                                  palette.displayRecordID(), registeredKind(item_), item_.displayTitle()});
    }
    palette.startPaletteItemApplicationPositionPreview(cellID);
    context_.dropState->beginItemDrag(cellID, palette);
    if (!startSession(std::move(dragging), event)) {
        finish(false, pinned->id);
        return false;
    }
    if (context_.registry) {
        // Set after the session has started, since the lambda copies `session_`, which is filled
        // by `startSession`. `shared_from_this` yields the base type; the cast back holds because
        // this object is itself an `ItemDragSource`.
        context_.registry->setOnApplicationListHoverChanged(
            [source = std::weak_ptr<PaletteCellDragSource>(shared_from_this()), session = session_] {
                const auto alive = std::static_pointer_cast<ItemDragSource>(source.lock());
                const std::shared_ptr<platform::DraggingSession> running = session.lock();
                if (alive && running) {
                    alive->updateRemoveIndicator(*running, running->draggingLocation());
                }
            });
    }
    return true;
}

platform::DragOperationMask ItemDragSource::sourceOperationMask(platform::DraggingSession&,
                                                                platform::DraggingContext context) {
    if (context == platform::DraggingContext::outsideApplication) {
        return Operation::none;
    }
    return applicationBundleIdentifier_ ? Operation::generic | Operation::copy : Operation::generic;
}

void ItemDragSource::movedTo(platform::DraggingSession& session, Point screenPoint) {
    updateRemoveIndicator(session, screenPoint);
}

void ItemDragSource::updateRemoveIndicator(platform::DraggingSession& session, Point screenPoint) {
    // The tracker is fed even over an application list; only the indicator is held back there.
    const bool intent = removeIntent_.update(screenPoint, context_.paletteFrame ? context_.paletteFrame() : Rect{});
    const bool show = intent && !(context_.registry && context_.registry->isTargetingApplicationList());
    removeBadge_.setVisible(show, session);
    // The image flies back after a failed drop only while no Remove indicator shows.
    session.setAnimatesToStartingPositionsOnCancelOrFail(!show);
}

void ItemDragSource::endedAt(platform::DraggingSession&, Point, platform::DragOperationMask operation) {
    const PaletteItem* pinned = item_.pinnedItem();
    // A drop that ended as exactly a copy keeps the item, even if the remove intent is active, as
    // it can be over an application list.
    finish(pinned && operation != Operation::copy, pinned ? pinned->id : Uuid());
}

// MARK: Dividers

bool DividerDragSource::beginDrag(const platform::InputEvent& event, const Image& image, const Rect& frame,
                                  double scale) {
    // Unlike an item, a divider has no name image to prepare and sets no callback for a list's
    // hover.
    PaletteModel& palette = *context_.palette;
    const Uuid paletteID = palette.configuration().id;
    platform::DraggingItem dragging{makeDividerPasteboardItem(divider_, paletteID), frame, {}};
    removeBadge_.prepare(dragging, image, frame.size, std::nullopt, scale);
    if (context_.cursor) {
        context_.cursor->restoreCursor();
    }
    if (context_.registry) {
        context_.registry->beginDividerDrag(divider_.id, paletteID, palette.displayRecordID());
    }
    context_.dropState->beginDividerDrag(divider_.id, palette);
    if (!startSession(std::move(dragging), event)) {
        finish(false, divider_.id);
        return false;
    }
    return true;
}

platform::DragOperationMask DividerDragSource::sourceOperationMask(platform::DraggingSession&,
                                                                   platform::DraggingContext context) {
    return context == platform::DraggingContext::outsideApplication ? Operation::none : Operation::generic;
}

void DividerDragSource::movedTo(platform::DraggingSession& session, Point screenPoint) {
    const bool before = removeIntent_.isActive;
    const bool after = removeIntent_.update(screenPoint, context_.paletteFrame ? context_.paletteFrame() : Rect{});
    // The intent alone decides a divider's indicator, so an unchanged intent needs no work; an
    // item recomputes at every move because a list's hover counts too.
    if (after == before) {
        return;
    }
    removeBadge_.setVisible(after, session);
    session.setAnimatesToStartingPositionsOnCancelOrFail(!after);
}

void DividerDragSource::endedAt(platform::DraggingSession&, Point, platform::DragOperationMask) {
    // True only permits removal; `finish` still asks for the active intent, the released button
    // and an unhandled drop.
    finish(true, divider_.id);
}

} // namespace zelmar
