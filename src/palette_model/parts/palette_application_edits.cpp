#include "palette_model/parts/palette_application_edits.h"

#include <algorithm>
#include <utility>

#include "foundation/logging/loggers.h"
#include "palette_model/application_item_conversion.h"
#include "palette_model/palette_model.h"
#include "palette_model/positions/application_position_command.h"
#include "palette_model/positions/divider_placement.h"
#include "palette_model/running_application_keeping.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Cells = std::vector<PalettePresentationItem>;

// No explicit claim key, and the application's identity is not settled yet.
bool hasUnsettledIdentity(const Cell& cell) {
    return !cell.applicationClaimKey && !cell.customApplicationIdentifier().isSettled();
}

} // namespace

PaletteApplicationEdits::PaletteApplicationEdits(PaletteModel& model, PinnedItemEditCommit& commit, ZelmarStore& store,
                                                 std::shared_ptr<ApplicationOwnershipAccess> ownership,
                                                 const PathDisplayName& displayName,
                                                 const PaletteContentSources& sources)
    : model_(model), commit_(commit), store_(store), ownership_(std::move(ownership)), displayName_(displayName),
      sources_(sources) {}

const Cell* PaletteApplicationEdits::cellShowingItem(const Cells& cells, const Uuid& itemID) {
    const auto found = std::ranges::find_if(cells, [&](const Cell& cell) {
        const PaletteItem* item = cell.pinnedItem();
        return item && item->id == itemID;
    });
    return found == cells.end() ? nullptr : &*found;
}

bool PaletteApplicationEdits::canKeepRunningApplication(const RunningApplicationDescriptor& application) const {
    if (!application.id.bundleIdentifier) {
        return false;
    }
    return std::ranges::any_of(model_.orderedPresentationItems(), [&](const Cell& cell) {
        return PaletteModel::isUnbackedRunningApplicationCell(cell, application.id);
    });
}

bool PaletteApplicationEdits::keepRunningApplication(const RunningApplicationDescriptor& application,
                                                     const PaletteItem& item, const Url& url) {
    if (!application.id.bundleIdentifier) {
        return false;
    }
    const PaletteContentPlacement placement = model_.makeContentPlacement();
    Cells candidates;
    std::ranges::copy_if(model_.runningApplicationSectionItems(), std::back_inserter(candidates),
                         [&](const Cell& cell) { return model_.isPlacementCandidate(cell); });
    auto kept = keepingRunningApplication(
        {model_.configuration(), model_.contentLayout(), placement, candidates, model_.isEditing(), displayName_},
        application, item, url);
    if (!kept) {
        return false;
    }
    model_.suppressItemTransitions({item.id});
    model_.setSuppressesNextPresentationAnimation(true);
    ownership_->assignApplicationToItem(application, item.id);
    commit_.commitPinnedItemEdit(std::move(kept->configuration), {kept->resolvedItem}, std::nullopt);
    return true;
}

void PaletteApplicationEdits::setFixedApplicationPosition(std::optional<std::int64_t> position, const Cell& item) {
    const auto key = item.effectiveApplicationClaimKey();
    if (hasUnsettledIdentity(item) || !key) {
        return;
    }
    const auto current = std::ranges::find(model_.contentLayout().items, item.id, &Cell::id);
    if (current == model_.contentLayout().items.end() || hasUnsettledIdentity(*current)) {
        return;
    }
    const auto currentKey = current->effectiveApplicationClaimKey();
    if (!currentKey || !ApplicationGroupingIdentifier::claimKeysAreEquivalent(*key, *currentKey) ||
        !showsSameApplication(item, *current)) {
        return;
    }
    setApplicationPosition(position, *currentKey);
}

void PaletteApplicationEdits::setApplicationPosition(std::optional<std::int64_t> position,
                                                     const std::string& claimKey) {
    PaletteConfiguration changed = configurationSettingApplicationPosition(
        model_.configuration(), position, claimKey, model_.contentLayout(), model_.isEditing(), displayName_);
    if (changed != model_.configuration()) {
        model_.setConfiguration(std::move(changed));
    }
}

std::optional<PaletteConfiguration>
PaletteApplicationEdits::configurationConvertingApplicationItem(const Uuid& itemID,
                                                                std::optional<std::int64_t> fixedPosition) {
    const Cells ordered = model_.orderedPresentationItems();
    const ApplicationItemConversionInputs inputs{
        model_.displayedPresentationItems(),
        ordered,
        model_.contentLayout(),
        model_.isEditing(),
        model_.configuration(),
        [this] {
            return ownership_->recordResolvedItems(model_.configuration(),
                                                   model_.resolvedItemsForPaletteItems(model_.configuration().items));
        },
        [this](const std::vector<PaletteItem>& items) { return model_.resolvedItemsForPaletteItems(items); },
        sources_,
        displayName_};
    return zelmar::configurationConvertingApplicationItem(inputs, itemID, fixedPosition);
}

bool PaletteApplicationEdits::canConvertApplicationItem(const Cell& cell) {
    const PaletteItem* item = cell.pinnedItem();
    return item && configurationConvertingApplicationItem(item->id, std::nullopt).has_value();
}

bool PaletteApplicationEdits::offersPinnedApplicationPositions(const Cell& cell) {
    const PaletteItem* item = cell.pinnedItem();
    if (!model_.isEditing() || !model_.configuration().includesRunningApplications || !item) {
        return false;
    }
    const Cells ordered = model_.orderedPresentationItems();
    const Cell* found = cellShowingItem(ordered, item->id);
    if (!found || !found->isRunningApplication()) {
        return false;
    }
    return !found->customApplicationIdentifier().isSettled() || canConvertApplicationItem(*found);
}

bool PaletteApplicationEdits::convertApplicationItemToRunningApplication(const Uuid& itemID,
                                                                         std::optional<std::int64_t> fixedPosition,
                                                                         ItemStoreAccess& itemStore) {
    const Cell* cell = cellShowingItem(model_.contentLayout().items, itemID);
    const auto* running = cell ? std::get_if<Cell::RunningApplication>(&cell->content.value()) : nullptr;
    const auto key = running && !hasUnsettledIdentity(*cell) ? cell->effectiveApplicationClaimKey() : std::nullopt;
    auto candidate = key ? configurationConvertingApplicationItem(itemID, fixedPosition) : std::nullopt;
    if (!candidate) {
        Loggers::items.error("Could not convert application item %{public}s to a running application in palette "
                             "%{public}s",
                             itemID.uuidString(), model_.id().uuidString());
        return false;
    }
    const RunningApplicationDescriptor application = *running->application;
    itemStore.cancelResolution(model_.id());
    model_.suppressItemTransitions({itemID});
    model_.setSuppressesNextPresentationAnimation(true);
    store_.removeItemCustomization(ItemCustomizationTarget::paletteItem(model_.id(), itemID));
    ownership_->assignApplicationToClaim(application, *key);
    model_.setConfiguration(std::move(*candidate));
    store_.flushPendingWrites();
    return true;
}

std::optional<DividerPlacement> PaletteApplicationEdits::computeDividerPlacement(const Uuid& dividerID,
                                                                                 std::int64_t insertionIndex,
                                                                                 ItemStoreAccess* itemStore) {
    const DividerPlacementInputs inputs{
        model_.displayedPresentationItems(),
        model_.isEditing(),
        model_.displayedDividersMatchLayout(),
        model_.configuration(),
        model_.contentLayout().placementExcludedItemIDs,
        sources_.additionalSectionItems,
        [this](const PaletteConfiguration& configuration, const SectionItems& sectionItems,
               const std::vector<DividerApplicationConversion>& conversions) {
            return model_.layoutPresentationItems(configuration, sectionItems, conversions);
        },
        displayName_};
    return dividerPlacement(inputs, dividerID, insertionIndex, itemStore);
}

bool PaletteApplicationEdits::moveDivider(const Uuid& dividerID, std::int64_t insertionIndex,
                                          ItemStoreAccess& itemStore) {
    auto placement = computeDividerPlacement(dividerID, insertionIndex, &itemStore);
    if (!placement) {
        Loggers::items.error(
            "Could not move divider %{public}s to presentation index %{public}ld in palette %{public}s "
            "while preserving its indicated order and runtime groups",
            dividerID.uuidString(), insertionIndex, model_.id().uuidString());
        return false;
    }
    itemStore.cancelResolution(model_.id());
    std::set<Uuid> newItems;
    std::vector<ResolvedItem> newResolvedItems;
    for (const DividerApplicationConversion& conversion : placement->applicationConversions) {
        newItems.insert(conversion.resolvedItem.item->id);
        newResolvedItems.push_back(conversion.resolvedItem);
    }
    model_.suppressItemTransitions(newItems);
    model_.setSuppressesNextPresentationAnimation(true);
    for (const DividerApplicationConversion& conversion : placement->applicationConversions) {
        if (const auto* running = std::get_if<Cell::RunningApplication>(&conversion.presentation.content.value())) {
            ownership_->assignApplicationToItem(*running->application, conversion.resolvedItem.item->id);
        }
    }
    commit_.commitPinnedItemEdit(std::move(placement->configuration), newResolvedItems,
                                 std::move(placement->additionalSectionItems));
    return true;
}

} // namespace zelmar
