/*
 * Turns requests about a palette's applications and dividers into a changed configuration and
 * hands it to the model. An edit checks its input against the current cells, has a free function
 * compute a candidate, and writes nothing when the candidate is refused or brings no change. Where
 * an edit also moves the ownership of an application, it does so before the configuration is
 * handed over. Configurations go out through `commit_`; a conversion also removes the item's
 * customization from the store directly.
 */
#include "palette_model/parts/palette_application_edits.h"

#include <algorithm>
#include <utility>

#include "foundation/logging/loggers.h"
#include "palette_model/application_item_conversion.h"
#include "palette_model/positions/application_position_command.h"
#include "palette_model/positions/divider_placement.h"
#include "palette_model/provisional_resolved_items.h"
#include "palette_model/running_application_keeping.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Cells = std::vector<PalettePresentationItem>;

// No explicit claim key, and the application's identity is not settled yet.
bool hasUnsettledIdentity(const Cell& cell) {
    // A claim key is enough by itself: the customization identifier is looked at only for cells
    // without one.
    return !cell.applicationClaimKey && !cell.customApplicationIdentifier().isSettled();
}

} // namespace

PaletteApplicationEdits::PaletteApplicationEdits(const PaletteModelState& state, const PaletteShownCells& cells,
                                                 const PaletteCellQueries& queries, PaletteEditCommit& commit,
                                                 ZelmarStore& store,
                                                 std::shared_ptr<ApplicationOwnershipAccess> ownership,
                                                 const PathDisplayName& displayName,
                                                 const PaletteContentSources& sources)
    : state_(state), cells_(cells), queries_(queries), commit_(commit), store_(store), ownership_(std::move(ownership)),
      displayName_(displayName), sources_(sources) {}

// The result points into `cells`, so it is valid only while that vector stays alive and unchanged;
// a caller with a freshly built vector must keep it in a local first. Null when no cell has a
// pinned item with this identifier.
const Cell* PaletteApplicationEdits::cellShowingItem(const Cells& cells, const Uuid& itemID) {
    const auto found = std::ranges::find_if(cells, [&](const Cell& cell) {
        const PaletteItem* item = cell.pinnedItem();
        return item && item->id == itemID;
    });
    return found == cells.end() ? nullptr : &*found;
}

// A running application with a backing item is pinned already, so its cell does not match even
// when the identity is the same.
bool PaletteApplicationEdits::isUnbackedRunningApplicationCell(const Cell& cell,
                                                               const RunningApplicationIdentity& identity) {
    const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value());
    return running && !running->backingItem && running->application->id == identity;
}

std::vector<ResolvedItem> PaletteApplicationEdits::resolvedItemsFor(const SharedVector<PaletteItem>& items) const {
    return resolvedItemsForPaletteItems(items, state_.resolvedItems.get(), {}, sources_.runningApplications);
}

std::vector<ResolvedItem> PaletteApplicationEdits::resolvedItemsFor(const std::vector<PaletteItem>& items) const {
    return resolvedItemsForPaletteItems(items, state_.resolvedItems.get(), {}, sources_.runningApplications);
}

// Looks only at orderedPresentationItems: an application whose cell is hidden or lies outside the
// running-application section cannot be kept. One without a bundle identifier is refused before
// any cell is looked at.
bool PaletteApplicationEdits::canKeepRunningApplication(const RunningApplicationDescriptor& application) const {
    if (!application.id.bundleIdentifier) {
        return false;
    }
    return std::ranges::any_of(queries_.orderedPresentationItems(), [&](const Cell& cell) {
        return isUnbackedRunningApplicationCell(cell, application.id);
    });
}

bool PaletteApplicationEdits::keepRunningApplication(const RunningApplicationDescriptor& application,
                                                     const PaletteItem& item, const Url& url) {
    if (!application.id.bundleIdentifier) {
        return false;
    }
    const PaletteContentPlacement placement = cells_.makeContentPlacement();
    Cells candidates;
    // The candidates come from the configured section alone. isPlacementCandidate also depends on
    // the mode, so saved applications are among them only while editing.
    std::ranges::copy_if(queries_.runningApplicationSectionItems(), std::back_inserter(candidates),
                         [&](const Cell& cell) { return queries_.isPlacementCandidate(cell); });
    auto kept = keepingRunningApplication(
        {state_.configuration.get(), cells_.contentLayout(), placement, candidates, state_.isEditing(), displayName_},
        application, item, url);
    if (!kept) {
        return false;
    }
    // Suppression and ownership come first because the commit recomputes the cells: by then the
    // application must already belong to the new item.
    commit_.suppressEditAnimations({item.id});
    ownership_->assignApplicationToItem(application, item.id);
    // Only the configuration is moved out of `kept`, so its resolved item is still intact
    // whichever argument is evaluated first. The edit brings no injected cells, hence the nullopt.
    commit_.commitPinnedItemEdit(std::move(kept->configuration), {kept->resolvedItem}, std::nullopt);
    return true;
}

// `item` is the caller's cell and may be older than the layout. It is therefore looked up again by
// identifier, and the position is set only if the cell found there still has an equivalent claim
// key and shows the same application. In all other cases the call does nothing and logs nothing.
void PaletteApplicationEdits::setFixedApplicationPosition(std::optional<std::int64_t> position, const Cell& item) {
    const auto key = item.effectiveApplicationClaimKey();
    if (hasUnsettledIdentity(item) || !key) {
        return;
    }
    const auto current = std::ranges::find(cells_.contentLayout().items, item.id, &Cell::id);
    if (current == cells_.contentLayout().items.end() || hasUnsettledIdentity(*current)) {
        return;
    }
    const auto currentKey = current->effectiveApplicationClaimKey();
    if (!currentKey || !ApplicationGroupingIdentifier::claimKeysAreEquivalent(*key, *currentKey) ||
        !showsSameApplication(item, *current)) {
        return;
    }
    // Passes on the key of the layout's cell, not the caller's, since the check above asks for
    // equivalent keys and not for equal ones.
    setApplicationPosition(position, *currentKey);
}

void PaletteApplicationEdits::setApplicationPosition(std::optional<std::int64_t> position,
                                                     const std::string& claimKey) {
    PaletteConfiguration changed = configurationSettingApplicationPosition(
        state_.configuration.get(), position, claimKey, cells_.contentLayout(), state_.isEditing(), displayName_);
    // Storing runs the model's reactions, so a result equal to the current configuration is
    // dropped here.
    if (changed != state_.configuration.get()) {
        commit_.storeConfiguration(std::move(changed));
    }
}

std::optional<PaletteConfiguration>
PaletteApplicationEdits::configurationConvertingApplicationItem(const Uuid& itemID,
                                                                std::optional<std::int64_t> fixedPosition) {
    const Cells ordered = queries_.orderedPresentationItems();
    const ApplicationItemConversionInputs inputs{
        cells_.displayedPresentationItems(),
        ordered,
        cells_.contentLayout(),
        state_.isEditing(),
        state_.configuration.get(),
        [this] {
            // Wrapped in a callback so that the resolved items are computed, and recorded with the
            // ownership, only if the conversion asks for them.
            return ownership_->recordResolvedItems(state_.configuration.get(),
                                                   resolvedItemsFor(state_.configuration.get().items));
        },
        [this](const std::vector<PaletteItem>& items) { return resolvedItemsFor(items); },
        sources_,
        displayName_};
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function of the same name.
    return zelmar::configurationConvertingApplicationItem(inputs, itemID, fixedPosition);
}

// Tries the whole conversion without a fixed position and keeps only whether it gave a
// configuration, so the answer costs as much as computing the conversion. Nothing is stored.
bool PaletteApplicationEdits::canConvertApplicationItem(const Cell& cell) {
    const PaletteItem* item = cell.pinnedItem();
    return item && configurationConvertingApplicationItem(item->id, std::nullopt).has_value();
}

bool PaletteApplicationEdits::offersPinnedApplicationPositions(const Cell& cell) {
    const PaletteItem* item = cell.pinnedItem();
    if (!state_.isEditing() || !state_.configuration.get().includesRunningApplications || !item) {
        return false;
    }
    const Cells ordered = queries_.orderedPresentationItems();
    // `found` points into `ordered`, which therefore has to stay a local until the last line.
    const Cell* found = cellShowingItem(ordered, item->id);
    if (!found || !found->isRunningApplication()) {
        return false;
    }
    // While the identity is unsettled the positions are offered without a trial; once it is
    // settled, the trial conversion must succeed. The cell judged is the one found in the section,
    // not the one passed in.
    return !found->customApplicationIdentifier().isSettled() || canConvertApplicationItem(*found);
}

bool PaletteApplicationEdits::convertApplicationItemToRunningApplication(const Uuid& itemID,
                                                                         std::optional<std::int64_t> fixedPosition,
                                                                         ItemStoreAccess& itemStore) {
    // Each of these four values depends on the one before: no cell means no running application,
    // then no key, then no candidate. All refusals thus end in the one check below, before
    // anything has been changed.
    const Cell* cell = cellShowingItem(cells_.contentLayout().items, itemID);
    const auto* running = cell ? std::get_if<Cell::RunningApplication>(&cell->content.value()) : nullptr;
    const auto key = running && !hasUnsettledIdentity(*cell) ? cell->effectiveApplicationClaimKey() : std::nullopt;
    auto candidate = key ? configurationConvertingApplicationItem(itemID, fixedPosition) : std::nullopt;
    if (!candidate) {
        Loggers::items.error("Could not convert application item %{public}s to a running application in palette "
                             "%{public}s",
                             itemID.uuidString(), state_.paletteID().uuidString());
        return false;
    }
    // Copied because `running` points into the layout's cells; the steps below then do not depend
    // on the layout staying as it is.
    const RunningApplicationDescriptor application = *running->application;
    // Reached only with a candidate in hand, so a refused conversion leaves a resolution in
    // progress alone.
    itemStore.cancelResolution(state_.paletteID());
    commit_.suppressEditAnimations({itemID});
    store_.removeItemCustomization(ItemCustomizationTarget::paletteItem(state_.paletteID(), itemID));
    // The claim gets the application before the configuration is stored, so the reactions to that
    // change already find the new owner.
    ownership_->assignApplicationToClaim(application, *key);
    commit_.storeConfiguration(std::move(*candidate));
    // commitPinnedItemEdit flushes as part of its work, but this edit goes through
    // storeConfiguration, so it flushes here, after both the removed customization and the new
    // configuration have been handed over.
    store_.flushPendingWrites();
    return true;
}

std::optional<DividerPlacement> PaletteApplicationEdits::computeDividerPlacement(const Uuid& dividerID,
                                                                                 std::int64_t insertionIndex,
                                                                                 ItemStoreAccess* itemStore) {
    const DividerPlacementInputs inputs{
        cells_.displayedPresentationItems(),
        state_.isEditing(),
        queries_.displayedDividersMatchLayout(),
        state_.configuration.get(),
        cells_.contentLayout().placementExcludedItemIDs,
        sources_.additionalSectionItems,
        [this](const PaletteConfiguration& configuration, const SectionItems& sectionItems,
               const std::vector<DividerApplicationConversion>& conversions) {
            // Lets the placement lay out a candidate configuration through the model, with its
            // injected cells and conversions, before any of it is committed.
            return commit_.layoutPresentationItems(configuration, sectionItems, conversions);
        },
        displayName_};
    return dividerPlacement(inputs, dividerID, insertionIndex, itemStore);
}

// A move can also turn cells into pinned items, which the placement lists as conversions. Their
// identifiers and resolved items are gathered first, then the ownership is assigned, and one
// commit at the end carries the whole edit, so the cells are recomputed once and not for each
// conversion.
bool PaletteApplicationEdits::moveDivider(const Uuid& dividerID, std::int64_t insertionIndex,
                                          ItemStoreAccess& itemStore) {
    auto placement = computeDividerPlacement(dividerID, insertionIndex, &itemStore);
    if (!placement) {
        Loggers::items.error(
            "Could not move divider %{public}s to presentation index %{public}ld in palette %{public}s "
            "while preserving its indicated order and runtime groups",
            dividerID.uuidString(), insertionIndex, state_.paletteID().uuidString());
        return false;
    }
    itemStore.cancelResolution(state_.paletteID());
    std::set<Uuid> newItems;
    std::vector<ResolvedItem> newResolvedItems;
    for (const DividerApplicationConversion& conversion : placement->applicationConversions) {
        newItems.insert(conversion.resolvedItem.item->id);
        newResolvedItems.push_back(conversion.resolvedItem);
    }
    // Called once with the full set, after the loop; with no conversions the set is empty and only
    // the next animation is suppressed.
    commit_.suppressEditAnimations(newItems);
    for (const DividerApplicationConversion& conversion : placement->applicationConversions) {
        // Only a conversion that started from a running-application cell has an application to
        // assign; the others need no change of ownership.
        if (const auto* running = std::get_if<Cell::RunningApplication>(&conversion.presentation.content.value())) {
            ownership_->assignApplicationToItem(*running->application, conversion.resolvedItem.item->id);
        }
    }
    commit_.commitPinnedItemEdit(std::move(placement->configuration), newResolvedItems,
                                 std::move(placement->additionalSectionItems));
    return true;
}

} // namespace zelmar
