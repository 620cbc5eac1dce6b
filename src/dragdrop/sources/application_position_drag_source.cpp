/*
 * Runs one drag from its start through an update per move to its end. `beginDrag` sets the
 * preview, registry and drop state before it asks for the native session, and undoes them through
 * `finish` when none comes. `update` reads the pointer and passes the result to the drop state,
 * cursor, palette preview and badge in turn. `endedAt` reads the pointer once more and lets
 * `outcome` choose, and `finish` applies the choice and clears up.
 */
#include "dragdrop/sources/application_position_drag_source.h"

#include <algorithm>

#include "dragdrop/session/zelmar_pasteboard.h"
#include "palette_model/palette_model.h"

namespace zelmar {

using Operation = platform::DragOperation;

// The parameters are moved from here, so the badge takes its renderers from the members; that
// relies on `context_` and `inputs_` being declared before `badge_`.
ApplicationPositionDragSource::ApplicationPositionDragSource(PaletteDragSourceContext context, Inputs inputs)
    : context_(std::move(context)), inputs_(std::move(inputs)),
      badge_(inputs_.renderPositionBadge, context_.renderBadge) {}

std::string ApplicationPositionDragSource::claimKey() const {
    return inputs_.item.effectiveApplicationClaimKey().value_or(inputs_.bundleIdentifier);
}

bool ApplicationPositionDragSource::beginDrag(const platform::InputEvent& event, const PaletteDragImage& image) {
    const PalettePresentationItem& cell = inputs_.item;
    // Checked before any shared state is touched, so this refusal needs no clean-up.
    if (!cell.isPinnedOrClaimed() || !context_.sessions) {
        return false;
    }
    PaletteModel& palette = *context_.palette;
    platform::DraggingItem dragging{
        makeApplicationPositionPasteboardItem(inputs_.bundleIdentifier), image.draggingFrame, {}};
    // A pinned tile's position is its place among the items; only the others show a number.
    const std::optional<std::int64_t> shown =
        cell.hasPaletteItem() ? std::nullopt : std::optional(inputs_.initialPosition);
    badge_.prepare(image, palette.configuration().edge, shown);
    badge_.applyImageComponents(dragging, shown);

    const ResolvedItem* resolved = cell.resolvedItem();
    const std::optional<Uuid> backingItemID = resolved ? std::optional(resolved->item->id) : std::nullopt;
    palette.startRunningApplicationPositionPreview(backingItemID, cell.id);
    const auto& displayed = palette.displayedPresentationItems();
    // The index is zero-based in the list displayed once the preview has started: the third cell
    // gives 2. A cell not in the list counts as 0.
    const auto found = std::ranges::find(displayed, cell.id, &PalettePresentationItem::id);
    const auto sourceIndex = found == displayed.end() ? 0 : static_cast<std::int64_t>(found - displayed.begin());
    palette.updateRunningApplicationPositionPreview(inputs_.initialPosition, claimKey(), cell.id, sourceIndex, false);
    if (context_.cursor) {
        context_.cursor->restoreCursor();
    }
    if (context_.registry) {
        context_.registry->begin({DragSessionRegistry::ActiveDrag::Application{inputs_.bundleIdentifier, cell.id},
                                  palette.configuration().id, palette.displayRecordID(), PaletteLayoutItemKind::item(),
                                  cell.displayTitle()});
    }
    context_.dropState->beginItemDrag(cell.id, palette);
    const std::shared_ptr<platform::DraggingSession> session =
        context_.sessions->beginDraggingSession({std::move(dragging)}, event, shared_from_this());
    // The registry, preview and drop state were already set for this drag, so a failed start has
    // to pass through `finish` as a discarded drag would.
    if (!session) {
        finish(Outcome::discard, {});
        return false;
    }
    session_ = session;
    // A tile that cannot land elsewhere does not fly back to where it was.
    session->setAnimatesToStartingPositionsOnCancelOrFail(false);
    if (context_.registry) {
        // The callback holds both ends weakly, so the registry keeps neither the source nor the
        // session alive, and a call after either is gone does nothing.
        context_.registry->setOnApplicationListHoverChanged([source = weak_from_this(), weakSession = session_] {
            const std::shared_ptr<ApplicationPositionDragSource> alive = source.lock();
            const std::shared_ptr<platform::DraggingSession> running = weakSession.lock();
            if (alive && running) {
                alive->update(*running, running->draggingLocation());
            }
        });
    }
    return true;
}

platform::DragOperationMask ApplicationPositionDragSource::sourceOperationMask(platform::DraggingSession&,
                                                                               platform::DraggingContext context) {
    return context == platform::DraggingContext::outsideApplication ? Operation::none
                                                                    : Operation::copy | Operation::generic;
}

void ApplicationPositionDragSource::update(platform::DraggingSession& session, Point screenPoint) {
    const bool overList = context_.registry && context_.registry->isTargetingApplicationList();
    // Over a list the strip is not asked at all; the default update has no position, so the
    // preview's intent is cleared below.
    const ApplicationPositionDragUpdate update = overList || !inputs_.updateAtScreenPoint
                                                     ? ApplicationPositionDragUpdate{}
                                                     : inputs_.updateAtScreenPoint(screenPoint);
    // For an application that is not saved the tracker is not fed here; `endedAt` feeds it for any
    // cell and leaves that test to `outcome`.
    const bool removal = inputs_.item.isSavedApplication() && removeIntent_.update(screenPoint, paletteFrame());
    PaletteModel& palette = *context_.palette;
    context_.dropState->applyMeaning(update.meaning, palette, std::nullopt);
    if (context_.cursor) {
        if (overList || removal) {
            context_.cursor->restoreCursor();
        } else {
            context_.cursor->setShowsOperationNotAllowed(update.meaning.isNone());
        }
    }
    if (update.position && update.meaning.isInsert()) {
        palette.updateRunningApplicationPositionPreview(*update.position, claimKey(), inputs_.item.id,
                                                        update.meaning.index, false);
    } else {
        palette.clearRunningApplicationPositionIntent();
    }
    // Read only after the preview has taken the new intent, since the number comes from the
    // palette's preview and not from the update itself.
    const std::optional<std::int64_t> shown = !inputs_.item.hasPaletteItem() && update.position
                                                  ? palette.previewedRunningApplicationPosition(inputs_.item)
                                                  : std::nullopt;
    badge_.update(shown, removal, overList, session);
}

// The order of the tests matters: a copy is discarded even if the registry says the drop was
// handled, and a handled drop is left alone even if the button is down.
ApplicationPositionDragSource::Outcome
ApplicationPositionDragSource::outcome(platform::DragOperationMask operation,
                                       const ApplicationPositionDragUpdate& update, bool removal) const {
    const bool handled = context_.registry && context_.registry->wasHandled();
    // Bit 0 is the primary button: a mask of 2, the secondary button alone, gives 0 and counts as
    // released. Without a pointer the button counts as up.
    const bool buttonDown = context_.pointer && (context_.pointer->pressedMouseButtons() & 1U) != 0;
    // Equality, not a bit test: a mask holding copy and generic together would not match.
    if (operation == Operation::copy) {
        return Outcome::discard;
    }
    if (handled) {
        return Outcome::none;
    }
    if (buttonDown) {
        return Outcome::discard;
    }
    if (!update.position) {
        return inputs_.item.isSavedApplication() && removal ? Outcome::remove : Outcome::discard;
    }
    return update.meaning.isInsert() ? Outcome::commit : Outcome::discard;
}

void ApplicationPositionDragSource::endedAt(platform::DraggingSession&, Point screenPoint,
                                            platform::DragOperationMask operation) {
    if (context_.cursor) {
        context_.cursor->restoreCursor();
    }
    const ApplicationPositionDragUpdate update =
        inputs_.updateAtScreenPoint ? inputs_.updateAtScreenPoint(screenPoint) : ApplicationPositionDragUpdate{};
    const bool removal = removeIntent_.update(screenPoint, paletteFrame());
    // `outcome` has to run before `finish` calls the registry's `end`, because it reads
    // `wasHandled` for the drag still registered.
    finish(outcome(operation, update, removal), update);
}

void ApplicationPositionDragSource::finish(Outcome outcome, const ApplicationPositionDragUpdate& update) {
    if (context_.registry) {
        context_.registry->end();
    }
    badge_.reset();
    PaletteModel& palette = *context_.palette;
    switch (outcome) {
    case Outcome::discard:
        (void)palette.endRunningApplicationPositionPreview(false);
        break;
    case Outcome::remove:
        (void)palette.endRunningApplicationPositionPreview(false);
        // The preview is ended first, then the stored position is cleared under the same claim key
        // the previews used.
        palette.setApplicationPosition(std::nullopt, claimKey());
        break;
    case Outcome::commit:
        // Previewed again with the reading at the drop point, which may differ from the last move,
        // so that ending with true commits this one. The position is present because `outcome`
        // gives commit only when there is one.
        palette.updateRunningApplicationPositionPreview(*update.position, claimKey(), inputs_.item.id,
                                                        update.meaning.index, false);
        (void)palette.endRunningApplicationPositionPreview(true);
        break;
    case Outcome::none:
        break;
    }
    endPaletteCellDrag(context_);
}

} // namespace zelmar
