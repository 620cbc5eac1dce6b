/*
 * Decides what a drag over a palette would do, answers the drag source with an operation and
 * carries out the drop. Both update and performDrop work the meaning out afresh through
 * dropMeaning, which narrows the cells to targets and allowed gaps and leaves the geometry to
 * resolveDropMeaning. Much depends on whether the drag is one of the application's own: those can
 * only be inserted, while files from outside can also land on a cell. The methods are const but
 * write to the shared drop state, which keeps payload items and action answers between calls.
 */
#include "dragdrop/drop/palette_drop_delegate.h"

#include <algorithm>

#include "central/zelmar_model.h"
#include "dragdrop/drop/drop_target_mount.h"
#include "dragdrop/drop/palette_drop_execution.h"
#include "dragdrop/state/drop_gap_computation.h"
#include "foundation/async/spawn.h"
#include "palette_model/palette_model.h"
#include "platform/windows/input_event.h"
#include "store/exclusions/application_exclusion.h"
#include "store/zelmar_store.h"

namespace zelmar {
namespace {

using Operation = platform::DragOperation;

const PalettePresentationItem* findCell(const std::vector<PalettePresentationItem>& cells,
                                        const PalettePresentationItemID& id) {
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const auto& cell) { return cell.id == id; });
    return found == cells.end() ? nullptr : &*found;
}

bool forcesCopy(std::uint64_t modifierFlags) {
    return (modifierFlags & platform::ModifierFlags::option) != 0;
}

// All or nothing: an operation the source does not offer is never swapped for another. With a mask
// of copy alone, a wanted move gives none.
platform::DragOperationMask offered(platform::DragOperationMask wanted, platform::DragOperationMask mask) {
    return (mask & wanted) != 0 ? wanted : Operation::none;
}

std::optional<PaletteItem> storedItem(const ZelmarStore& store, const Uuid& paletteID, const Uuid& itemID) {
    const std::optional<PaletteConfiguration> palette = store.palette(paletteID);
    if (!palette) {
        return std::nullopt;
    }
    const auto found = std::find_if(palette->items.begin(), palette->items.end(),
                                    [&](const PaletteItem& item) { return item.id == itemID; });
    return found == palette->items.end() ? std::nullopt : std::optional(*found);
}

// The lambda takes unsigned char because std::tolower is undefined for most negative values, which
// a plain char can hold for bytes of non-ASCII text.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

// A missing item yields only its volume's URL and never gets to the alias test. Any other item
// needs both an unreachable alias target and a stored URL string; a string that does not parse
// counts as nothing to mount.
std::optional<Url> dropTargetMountURL(const PalettePresentationItem& cell) {
    const ResolvedItem* resolved = cell.resolvedItem();
    if (!resolved) {
        return std::nullopt;
    }
    if (resolved->status == ResolvedState::Status::missing) {
        return resolved->volumeRemountURL.has_value() ? std::optional(*resolved->volumeRemountURL) : std::nullopt;
    }
    if (resolved->folderAliasTarget.has_value() &&
        std::holds_alternative<ResolvedState::UnreachableAliasTarget>(*resolved->folderAliasTarget) &&
        resolved->item->aliasTargetRemountURLString.has_value()) {
        Expected<Url, UrlParseError> url = Url::parse(*resolved->item->aliasTargetRemountURLString);
        return url ? std::optional(*url) : std::nullopt;
    }
    return std::nullopt;
}

const std::optional<DragSessionRegistry::ActiveDrag>& PaletteDropDelegate::activeDrag() const {
    static const std::optional<DragSessionRegistry::ActiveDrag> none;
    return services.dragSessions ? services.dragSessions->active() : none;
}

// MARK: Meaning

DropMeaning PaletteDropDelegate::dropMeaning(const PaletteDragInput& input) const {
    const std::optional<DragSessionRegistry::ActiveDrag>& active = activeDrag();
    const PaletteConfiguration& configuration = palette->configuration();
    // Applications and dividers can only be rearranged within the palette they came from; palette
    // items may cross over.
    if (active && (active->application() || active->divider()) && active->sourcePaletteID != configuration.id) {
        return DropMeaning::none();
    }
    ZelmarStore& store = appModel->store();
    const std::set<std::string> excluded = effectiveExcludedApplicationIdentifiers(
        configuration, store.global().excludedRunningApplicationBundleIdentifiers);
    if (active) {
        if (const auto* application = active->application();
            application && excluded.contains(lowercased(application->bundleIdentifier))) {
            return DropMeaning::none();
        }
        if (const auto* item = active->paletteItem()) {
            const std::optional<PaletteItem> dragged = storedItem(store, active->sourcePaletteID, item->itemID);
            if (dragged && store.excludesApplicationItem(*dragged, configuration)) {
                return DropMeaning::none();
            }
        }
    }
    const bool editing = palette->editingMode().has_value();
    // Cells take files only outside editing and only from outside drags; in the other cases
    // isTargetable answers false for each cell and only gaps remain.
    const bool targetsBlocked = editing || active.has_value();
    const Point location{input.location.x - contentOrigin.x, input.location.y - contentOrigin.y};
    const bool copy = forcesCopy(input.modifierFlags);
    const std::vector<Url> urls = active ? std::vector<Url>{} : dropState->sessionFileURLs(input.fileURLs);
    // Outside input that holds no files (text, web addresses, palette-item data without a drag of
    // ours) can be dropped nowhere; no gap promises otherwise.
    if (!active && urls.empty()) {
        return DropMeaning::none();
    }

    std::vector<PalettePresentationItem> candidates = dropState->excludeInsertionPreviewItems(*palette);
    if (active) {
        // The dragged cell is taken out first, so gap indices count the remaining cells: with A,
        // B, C and B dragged, index 1 lies between A and C.
        const PalettePresentationItemID dragged = active->draggedCellID();
        std::erase_if(candidates, [&](const PalettePresentationItem& cell) { return cell.id == dragged; });
    }
    std::vector<DropZoneItem> zoneItems;
    zoneItems.reserve(candidates.size());
    for (const PalettePresentationItem& candidate : candidates) {
        zoneItems.push_back({candidate.id, isTargetable(candidate, targetsBlocked, urls, copy),
                             PaletteDropState::layoutItemKind(candidate, *palette)});
    }
    const std::int64_t cellCount = active ? 1 : std::max<std::int64_t>(1, static_cast<std::int64_t>(urls.size()));
    const std::optional<std::vector<PaletteItem>> payload = payloadItems();
    GapIndices gaps = allowedGaps(candidates, payload);
    const std::optional<PaletteDropState::GapPresentation>& shown = dropState->gapPresentation();
    // Only a gap at full scale counts as presented; at scale 0.5 the meaning is resolved as if no
    // gap were showing.
    const std::optional<GapState> presentedGap = shown && shown->scale == 1 ? std::optional(shown->gap) : std::nullopt;
    // While the dividers on show differ from those of the layout, no gap is offered, since its
    // index could not be relied on.
    if (!palette->displayedDividersMatchLayout()) {
        gaps.clear();
    }
    DropMeaning meaning =
        resolveDropMeaning(metrics, zoneItems, editing, presentedGap, cellCount, location.x, location.y, gaps);
    if (active && active->divider() && meaning.isInsert() &&
        !palette->dividerPlacementPreview(active->divider()->dividerID, meaning.index)) {
        return DropMeaning::none();
    }
    // The gap index counts all candidates, but the cells this payload displaces must not count, so
    // only the others before the gap do. With A, B, C, index 3 and B displaced, the result is 2.
    // The min keeps an index past the end inside the candidates.
    if (meaning.isInsert() && payload && !payload->empty()) {
        const PresentationItemIDs displaced = palette->displacedItemIDs(*payload);
        const auto before = std::min<std::size_t>(static_cast<std::size_t>(meaning.index), candidates.size());
        meaning.index =
            std::count_if(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(before),
                          [&](const PalettePresentationItem& cell) { return !displaced.contains(cell.id); });
    }
    return meaning;
}

GapIndices PaletteDropDelegate::allowedGaps(const std::vector<PalettePresentationItem>& candidates,
                                            const std::optional<std::vector<PaletteItem>>& payload) const {
    const std::optional<DragSessionRegistry::ActiveDrag>& active = activeDrag();
    const std::int64_t section = palette->configuration().runningApplicationSection;
    if (active && active->divider()) {
        return dividerGapIndices(candidates, section);
    }
    if (active && active->application()) {
        return sectionGapIndices(section, candidates);
    }
    // Own palette items were checked against the exclusions in dropMeaning, so only outside files
    // are checked here. Having no gaps still leaves cells as possible targets.
    if (!active && payloadIsExcluded(payload)) {
        return {};
    }
    GapIndices gaps = insertableGapIndices(candidates);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Gap i lies before cell i, so i + 1 is the gap right after the handoff cell: with that
        // cell at 0, gap 1 goes and gap 0 is untouched.
        if (candidates[i].isHandoff()) {
            gaps.erase(static_cast<std::int64_t>(i) + 1);
        }
    }
    return gaps;
}

bool PaletteDropDelegate::payloadIsExcluded(const std::optional<std::vector<PaletteItem>>& payload) const {
    if (!payload) {
        return false;
    }
    const std::set<std::string> excluded = effectiveExcludedApplicationIdentifiers(
        palette->configuration(), appModel->store().global().excludedRunningApplicationBundleIdentifiers);
    if (excluded.empty()) {
        return false;
    }
    // One excluded application refuses the whole batch: of five files with one excluded, none can
    // be inserted. Only the item's identifier is lowercased here, so the set has to hold lowercase
    // ones to match.
    return std::any_of(payload->begin(), payload->end(), [&](const PaletteItem& item) {
        const auto& identifier = item.applicationCustomizationIdentifier;
        return identifier.has_value() &&
               identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier &&
               excluded.contains(lowercased(identifier->value()));
    });
}

bool PaletteDropDelegate::isTargetable(const PalettePresentationItem& candidate, bool targetsBlocked,
                                       const std::vector<Url>& urls, bool copy) const {
    if (targetsBlocked || !appModel->router().dropAction(candidate)) {
        return false;
    }
    // A cell that can be mounted is a target whatever the files, even before it can accept them;
    // otherwise update would not reach the mount request for it.
    if (dropTargetMountURL(candidate)) {
        return true;
    }
    return !urls.empty() && findCell(palette->displayedPresentationItems(), candidate.id) &&
           targetDropAction(candidate.id, urls, copy).has_value();
}

// Nothing means there is no payload to weigh: a divider, an application, an item within its own
// palette or gone from the store, or outside files over a filled palette that is not being edited.
// An empty list means no session files or no item store. Otherwise the list holds the items a drop
// would bring, which dropMeaning uses for exclusions and displaced cells.
std::optional<std::vector<PaletteItem>> PaletteDropDelegate::payloadItems() const {
    const std::optional<DragSessionRegistry::ActiveDrag>& active = activeDrag();
    if (active) {
        const auto* item = active->paletteItem();
        if (!item || active->sourcePaletteID == palette->configuration().id) {
            return std::nullopt;
        }
        const std::optional<PaletteItem> dragged = storedItem(appModel->store(), active->sourcePaletteID, item->itemID);
        return dragged ? std::optional(std::vector<PaletteItem>{*dragged}) : std::nullopt;
    }
    if (!palette->editingMode() && !palette->displayedPresentationItems().empty()) {
        return std::nullopt;
    }
    if (!dropState->isDropSessionActive() || dropState->fileURLs().empty()) {
        return std::vector<PaletteItem>{};
    }
    // Made once and then reused, since this method can run twice in one update and makeItems
    // creates new items each time.
    if (!dropState->payloadItems() && services.itemStore) {
        dropState->setPayloadItems(services.itemStore->makeItems(dropState->fileURLs()));
    }
    return dropState->payloadItems() ? dropState->payloadItems() : std::vector<PaletteItem>{};
}

std::optional<PaletteDropDelegate::TargetAction>
PaletteDropDelegate::targetDropAction(const PalettePresentationItemID& target, const std::vector<Url>& urls,
                                      bool copy) const {
    if (palette->editingMode() || urls.empty()) {
        return std::nullopt;
    }
    const PalettePresentationItem* cell = findCell(palette->displayedPresentationItems(), target);
    if (!cell) {
        return std::nullopt;
    }
    const ItemInteractionRouter& router = appModel->router();
    std::unique_ptr<ItemDropAction> action = router.dropAction(*cell);
    if (!action) {
        return std::nullopt;
    }
    ItemActionContext context = router.context(*cell, DropPayload{urls, copy});
    bool accepts = false;
    // For an application the answer is kept per application URL, since one update can ask for it
    // in isTargetable and again in targetOperation. try_emplace puts in false as a placeholder,
    // and only a new entry is evaluated. Without an active session that holds files there is no
    // answer.
    if (const std::optional<Url> application = cell->applicationURL()) {
        if (!dropState->isDropSessionActive() || dropState->fileURLs().empty()) {
            return std::nullopt;
        }
        auto& eligibility = dropState->applicationDropEligibility();
        const auto [entry, isNew] = eligibility.try_emplace(application->absoluteString(), false);
        if (isNew) {
            entry->second = action->isAvailableIn(context);
        }
        accepts = entry->second;
    } else {
        accepts = action->isAvailableIn(context);
    }
    if (!accepts) {
        return std::nullopt;
    }
    return TargetAction{std::move(action), std::move(context)};
}

// MARK: Feedback

platform::DragOperationMask PaletteDropDelegate::update(const PaletteDragInput& input) const {
    const DropMeaning meaning = dropMeaning(input);
    updateInternalDragCursor(meaning);
    // Requested before the operation is worked out: a target still unmounted may accept nothing
    // yet, and the method then returns early below.
    requestMountForTarget(meaning);
    const bool internal = isInternalDrag();
    const std::optional<ItemDropOperation> operation = internal ? std::nullopt : targetOperation(meaning, input);
    const platform::DragOperationMask mask = input.sourceOperationMask;
    platform::DragOperationMask answer = Operation::none;
    if (meaning.isInsert()) {
        answer = offered(internal ? Operation::generic : Operation::copy, mask);
    } else if (meaning.isTarget() && operation == ItemDropOperation::move) {
        answer = offered(Operation::move, mask);
    } else if (meaning.isTarget() && operation == ItemDropOperation::copy) {
        const PalettePresentationItem* cell = findCell(palette->displayedPresentationItems(), meaning.targetID);
        const bool hasApplication = cell && cell->applicationURL().has_value();
        answer =
            hasApplication && (mask & Operation::generic) != 0 ? Operation::generic : offered(Operation::copy, mask);
    }
    // A target whose operation the source does not offer is withdrawn, so that the palette does
    // not promise a drop there: a move target under a copy-only source ends as none.
    if (meaning.isTarget() && answer == Operation::none) {
        if (dropState->isDropSessionActive()) {
            dropState->applyMeaning(DropMeaning::none(), *palette, std::nullopt);
        }
        return Operation::none;
    }
    const std::optional<std::vector<PaletteItem>> payload = payloadItems();
    if (dropState->isDropSessionActive()) {
        dropState->applyMeaning(meaning, *palette, payload);
    }
    return answer;
}

std::optional<ItemDropOperation> PaletteDropDelegate::targetOperation(const DropMeaning& meaning,
                                                                      const PaletteDragInput& input) const {
    if (palette->editingMode() || !meaning.isTarget()) {
        return std::nullopt;
    }
    const bool copy = forcesCopy(input.modifierFlags);
    const std::vector<Url> urls = dropState->sessionFileURLs(input.fileURLs);
    // Acceptance is tested before the cache, so a cached operation is not returned for a target
    // that does not take the files.
    std::optional<TargetAction> target = targetDropAction(meaning.targetID, urls, copy);
    if (!target) {
        return std::nullopt;
    }
    // Only the default is cached. With Option held the context asks for a copy, and an answer
    // cached from it would still be given once the key is released.
    if (!copy) {
        if (const std::optional<ItemDropOperation> cached = dropState->cachedDefaultOperation(meaning.targetID)) {
            return cached;
        }
    }
    const ItemDropOperation operation = target->action->defaultOperation(target->context);
    if (!copy) {
        dropState->cacheDefaultOperation(operation, meaning.targetID);
    }
    return operation;
}

bool PaletteDropDelegate::requestMountForTarget(const DropMeaning& meaning) const {
    if (palette->editingMode() || !meaning.isTarget() || !meaning.targetID.paletteItemID()) {
        return false;
    }
    const PalettePresentationItem* cell = findCell(palette->displayedPresentationItems(), meaning.targetID);
    if (!cell || !cell->resolvedItem()) {
        return false;
    }
    const std::optional<Url> url = dropTargetMountURL(*cell);
    const ItemInteractionRouter& router = appModel->router();
    // requestMount comes last, so that the drop state is asked only for a cell with a URL to mount
    // and a drop action.
    if (!url || !router.dropAction(*cell) || !dropState->requestMount(*meaning.targetID.paletteItemID())) {
        return false;
    }
    spawn(appModel->mainExecutor(), mountDragTarget(router.fileOperations.mountVolume, *url, *cell->resolvedItem(),
                                                    *meaning.targetID.paletteItemID(), appModel));
    return true;
}

void PaletteDropDelegate::updateInternalDragCursor(const DropMeaning& meaning) const {
    if (isInternalDrag() && services.cursor) {
        services.cursor->setShowsOperationNotAllowed(meaning.isNone());
    }
}

// MARK: The drop

bool PaletteDropDelegate::performDrop(const PaletteDragInput& input) const {
    if (services.cursor) {
        services.cursor->restoreCursor();
    }
    // Worked out again from the drop's own input, as the keys or the position may differ from
    // those of the last update.
    const DropMeaning meaning = dropMeaning(input);
    const bool wasEmpty = palette->displayedPresentationItems().empty();
    // A copy, not the registry's reference: should the drag end during the drop, the pointers
    // taken from it below and the choice of clean-up still hold.
    const std::optional<DragSessionRegistry::ActiveDrag> active = activeDrag();
    PaletteDropOutcome outcome;
    if (!active) {
        outcome = performExternalDrop(*this, meaning, input);
    } else if (meaning.isInsert()) {
        if (const auto* item = active->paletteItem()) {
            outcome = performPaletteItemDrop(*this, item->itemID, active->sourcePaletteID, meaning.index);
        } else if (const auto* divider = active->divider()) {
            outcome = performDividerDrop(*this, divider->dividerID, active->sourcePaletteID, meaning.index);
        } else if (const auto* application = active->application()) {
            outcome = performApplicationPositionDrop(*this, application->presentationItemID, active->sourcePaletteID,
                                                     meaning.index);
        }
    }
    if (outcome.presentsArrival) {
        dropState->finishDrop(outcome.insertedCount, outcome.arrivingItemIDs, *palette);
    } else if (!active) {
        // With no arrival to present, the session, target and gap are taken back here; otherwise
        // the palette would go on showing a drag that is over.
        dropState->endSession();
        dropState->setTargetedItemID(std::nullopt);
        palette->updateApplicationPositionPreviewIntent(0, true, 0, std::nullopt);
        dropState->closeGap(*palette);
    } else {
        (void)palette->endPaletteItemApplicationPositionPreview(false);
        // An own drag can also have a hidden cell, which has to come back when there is no arrival
        // to present.
        dropState->setHiddenItemID(std::nullopt);
        dropState->setGap(std::nullopt);
        dropState->setTargetedItemID(std::nullopt);
        dropState->setGapPresentation(std::nullopt);
        dropState->endSession();
        palette->setTransientCellDelta(0, false);
    }
    // A handled drop into a palette that was empty beforehand opens it for editing; a refused one
    // does not. The model is looked up by palette and display, and one that is not found or
    // already editing is left alone.
    if (wasEmpty && outcome.handled) {
        const std::shared_ptr<PaletteModel> model =
            appModel->paletteModel(palette->configuration().id, palette->displayRecordID());
        if (model && !model->editingMode()) {
            appModel->beginEditingPalette(*model);
            appModel->requestEditPalette(model->id(), model->displayRecordID());
        }
    }
    return outcome.handled;
}

} // namespace zelmar
