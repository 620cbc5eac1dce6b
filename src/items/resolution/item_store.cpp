/*
 * Makes palette items from file locations and carries out each edit of a palette's pinned items.
 * An edit works on its own copy of the palette taken from the settings store, so a refusal simply
 * returns and leaves the stored one as it was. Accepted edits cancel the palette's running
 * resolution, change the copied list, tidy it, and then update and flush the store. New locations
 * pass through the kind probe, the identity probe and bookmark creation, and then through a folder
 * alias step that may ask for access to the alias's target. Content placements, given by the
 * caller or fetched from the store's provider, translate between the stored list and the cells
 * shown.
 */
#include "items/resolution/item_store.h"

#include "foundation/logging/loggers.h"
#include "items/resolution/palette_item_edits.h"
#include "model/items/palette_item_list.h"
#include "platform/files/file_url_location.h"

#include <algorithm>
#include <map>

namespace zelmar {

namespace {

using D = ItemResolutionDiagnostics;

// Gives the first item with the identifier, or the end iterator when there is none. Callers copy
// the item or turn the iterator into an index before they change the list, because an edit can
// invalidate it.
std::vector<PaletteItem>::const_iterator findItem(const std::vector<PaletteItem>& items, const Uuid& id) {
    return std::find_if(items.begin(), items.end(), [&id](const PaletteItem& item) { return item.id == id; });
}

// The upper bound is the count itself, not the last index, so that appending is allowed: with 3
// items, 7 becomes 3 and -2 becomes 0.
std::int64_t clampedIndex(std::int64_t index, std::size_t count) {
    return std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(count));
}

// For these kinds reauthorizeItem gives up before it creates a bookmark or touches the stored
// item.
bool refusesReauthorization(const PaletteItemKind& kind) {
    return kind == PaletteItemKind::divider || kind == PaletteItemKind::spacer ||
           kind == PaletteItemKind::smallSpacer || kind == PaletteItemKind::flexibleSpacer ||
           kind == PaletteItemKind::trash || kind == PaletteItemKind::shortcut;
}

// Overwrites all three identity fields even when there is no evidence, so an item that changes
// location or kind can't keep the identity of what it pointed to before.
void applyEvidence(PaletteItem& item, const std::optional<ApplicationCustomizationIdentityEvidence>& evidence) {
    item.applicationCustomizationIdentifier = evidence ? evidence->identifier : std::nullopt;
    item.applicationCustomizationFileIdentity = evidence ? evidence->fileIdentityInspection.value() : std::nullopt;
    item.applicationCustomizationSigningIdentity =
        evidence ? evidence->signingIdentityInspection.value() : std::nullopt;
}

// Whether two items stand for different applications, by the strongest identity both record.
bool refersToDifferentApplication(const PaletteItem& stored, const PaletteItem& updated) {
    // For a stored item that is not an application only a change of kind counts; two different
    // folders are not told apart here.
    if (stored.kind != PaletteItemKind::app) {
        return stored.kind != updated.kind;
    }
    if (updated.kind != PaletteItemKind::app) {
        return true;
    }
    const auto& a = stored.applicationCustomizationIdentifier;
    const auto& b = updated.applicationCustomizationIdentifier;
    using Kind = ApplicationCustomizationIdentifier::Kind;
    // Only a mismatch decides at this step. Equal bundle identifiers, or identifiers of another
    // kind, leave the answer to the signing identity below.
    if (a && b && a->kind() == Kind::bundleIdentifier && b->kind() == Kind::bundleIdentifier &&
        a->value() != b->value()) {
        return true;
    }
    const auto& signingA = stored.applicationCustomizationSigningIdentity;
    const auto& signingB = updated.applicationCustomizationSigningIdentity;
    // One differing part is enough, so the same signing identifier under another team counts as
    // another application. Equal signing identities still fall through to the file identity.
    if (signingA && signingB &&
        (signingA->teamIdentifier != signingB->teamIdentifier ||
         signingA->signingIdentifier != signingB->signingIdentifier)) {
        return true;
    }
    // When both sides recorded a file identity it settles the question either way and the paths
    // are not looked at: an application that was moved but kept its file identity is still the
    // same one.
    if (stored.applicationCustomizationFileIdentity && updated.applicationCustomizationFileIdentity) {
        return *stored.applicationCustomizationFileIdentity != *updated.applicationCustomizationFileIdentity;
    }
    // Last resort when no earlier identity settled it. Standardizing first keeps two spellings of
    // one path from looking like two applications.
    return Url::fileURL(stored.path).standardized().path() != Url::fileURL(updated.path).standardized().path();
}

} // namespace

// The returned operation shares ownership of the metadata reader, so the probe may be copied and
// may outlive the caller's own pointer.
FileKindProbe FileKindProbe::resourceValueKind(std::shared_ptr<const platform::FileMetadata> metadata) {
    return {[metadata](const Url& url) {
        const Expected<platform::FileResourceValues, Error> values = metadata->resourceValues(url);
        const platform::FileResourceValues read = values ? *values : platform::FileResourceValues{};
        // The order of the tests matters: a volume's root is also a directory, and an application
        // bundle is also a package, so the narrower kinds must be asked for before the directory
        // and package test.
        if (read.isVolume.value_or(false)) {
            return PaletteItemKind(PaletteItemKind::volume);
        }
        if (read.isApplication.value_or(false)) {
            return PaletteItemKind(PaletteItemKind::app);
        }
        // A flag that could not be read counts as false. With no values at all, the directory flag
        // is false and the location ends here as a file.
        if (!read.isDirectory.value_or(false) || read.isPackage.value_or(false)) {
            return PaletteItemKind(PaletteItemKind::file);
        }
        return PaletteItemKind(PaletteItemKind::folder);
    }};
}

// The shared parts of the resolution dependencies are copied out first, and the whole set is moved
// into the coordinator last. Members are initialized in the order the class declares them, so
// resolution_ must stay declared after every member that reads from dependencies.resolution. The
// store pointer must not be null, since it is dereferenced here and kept as a reference.
ItemStore::ItemStore(Dependencies dependencies)
    : store_(*dependencies.resolution.store), access_(std::move(dependencies.access)),
      bookmarks_(dependencies.resolution.bookmarks), fileOperations_(std::move(dependencies.fileOperations)),
      kindProbe_(std::move(dependencies.kindProbe)),
      applicationIdentifierProbe_(std::move(dependencies.applicationIdentifierProbe)),
      resolveCustomization_(dependencies.resolution.resolveCustomization),
      diagnostics_(dependencies.resolution.diagnostics),
      resolution_(ItemResolutionCoordinator::create(std::move(dependencies.resolution))) {}

// MARK: Making items

std::optional<ApplicationCustomizationIdentityEvidence> ItemStore::initialEvidence(const PaletteItemKind& kind,
                                                                                   const Url& url) const {
    // Other kinds carry no application identity; the empty result makes applyEvidence clear the
    // fields.
    if (kind != PaletteItemKind::app || !applicationIdentifierProbe_.initialEvidence) {
        return std::nullopt;
    }
    return applicationIdentifierProbe_.initialEvidence(url);
}

// Each call draws a fresh identifier, so a previewed item and the item later added for the same
// location are different items to the store.
PaletteItem ItemStore::makeItemWithoutBookmark(const Url& url) const {
    const PaletteItemKind kind = kindProbe_.kind ? kindProbe_.kind(url) : PaletteItemKind(PaletteItemKind::file);
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), kind);
    item.path = url.path();
    applyEvidence(item, initialEvidence(kind, url));
    return item;
}

std::optional<PaletteItem> ItemStore::makeItem(const Url& url) const {
    PaletteItem item = makeItemWithoutBookmark(url);
    // A missing create operation is turned into an ordinary error, so both cases share the logging
    // and fallback below.
    auto bookmark = bookmarks_.create ? bookmarks_.create(url) : Expected<Bytes, Error>(unexpected(Error::cocoa(256)));
    if (bookmark) {
        item.bookmark = *std::move(bookmark);
        return item;
    }
    Loggers::items.error("Could not create bookmark for %{public}s: %{public}@", url.path(), bookmark.error());
    // Without a bookmark the item has only its path to be found by. It is kept only where paths
    // can be opened that way; otherwise the location yields no item.
    if (!bookmarks_.canAccessPathsWithoutBookmarks) {
        return std::nullopt;
    }
    return item;
}

// Gives one item per location, in the same order and with duplicates kept. No bookmark is created
// and nothing is stored.
std::vector<PaletteItem> ItemStore::previewItems(const std::vector<Url>& urls) const {
    std::vector<PaletteItem> items;
    for (const Url& url : urls) {
        items.push_back(makeItemWithoutBookmark(url));
    }
    return items;
}

// MARK: Finishing

std::optional<PaletteContentPlacement> ItemStore::providedPlacement(const PaletteConfiguration& palette) const {
    // An unset provider and a provider that answers nothing look the same to callers: finish then
    // renumbers the saved positions instead of applying a placement.
    const auto& provider = store_.paletteContentPlacement();
    return provider ? provider(palette) : std::nullopt;
}

// The clean-up runs before the placement or renumbering so that they work on a list without
// repeats, and again afterwards because a placement may change the list. Only the passed palette
// changes; the caller still has to write it.
void ItemStore::finish(PaletteConfiguration& palette, const std::vector<PaletteItem>& inserted,
                       const std::optional<PaletteContentPlacement>& placement) const {
    dropRepeatedItemsAndClampSections(palette);
    if (placement) {
        placement->applyToConfiguration(palette, inserted);
    } else {
        renumberSavedPositions(palette.items.edit());
    }
    dropRepeatedItemsAndClampSections(palette);
}

// The update must come before the flush, which then saves this change along with any others still
// pending.
void ItemStore::write(PaletteConfiguration palette) {
    store_.updatePalette(std::move(palette));
    store_.flushPendingWrites();
}

// MARK: Adding, removing and moving

std::vector<PaletteItem> ItemStore::addItems(const std::vector<Url>& urls, const Uuid& paletteID, std::int64_t index,
                                             std::optional<PaletteContentPlacement> placement) {
    // This is a copy, so none of the returns before write leave a trace in the store.
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        Loggers::items.error("Attempted to add items to unknown palette %{public}s", paletteID.uuidString());
        return {};
    }
    std::vector<PaletteItem> items;
    for (const Url& url : urls) {
        // A location that yields no item is skipped and the rest of the batch goes on. Only a
        // batch with no items at all stops the edit.
        if (std::optional<PaletteItem> item = makeItem(url)) {
            items.push_back(*std::move(item));
        }
    }
    if (items.empty()) {
        return {};
    }
    // Captures the items by reference, so the second call judges them as they are after the alias
    // step. One excluded application rejects the whole batch, not just itself.
    const auto excluded = [&] {
        return std::any_of(items.begin(), items.end(),
                           [&](const PaletteItem& item) { return store_.excludesApplicationItem(item, *palette); });
    };
    // Checked before the alias step so that a batch bound to be refused never prompts for folder
    // access.
    if (excluded()) {
        Loggers::items.info("Rejected item batch containing an excluded app for palette %{public}s",
                            paletteID.uuidString());
        return {};
    }
    // This step resolves each item and may replace it with the resolver's updated version, which
    // is why the exclusion test is repeated after it.
    for (PaletteItem& item : items) {
        item = saveFolderAliasTargetAccess(std::move(item), paletteID);
    }
    if (excluded()) {
        Loggers::items.info("Rejected item batch after resolving an excluded app for palette %{public}s",
                            paletteID.uuidString());
        return {};
    }
    const std::int64_t at = clampedIndex(index, palette->items.size());
    // Must be worked out before the insertion, because the index is looked up among the items the
    // palette holds now.
    if (!placement) {
        placement = insertionPlacement(*palette, at, false);
    }
    resolution_->cancelResolution(paletteID);
    // The palette receives copies. The returned items are those made above, without the changes
    // that finishing makes to the stored ones.
    palette->items.insert(palette->items.begin() + at, items.begin(), items.end());
    finish(*palette, items, placement);
    write(*std::move(palette));
    return items;
}

std::optional<PaletteItem> ItemStore::addItem(const PaletteItem& item, const std::string& description,
                                              const Uuid& paletteID) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        Loggers::items.error("Attempted to add %{public}s to unknown palette %{public}s", description,
                             paletteID.uuidString());
        return std::nullopt;
    }
    // The index is the end of the list, so no stored item follows it: a divider goes after the
    // last cell, and anything else goes into the last section shown.
    const std::optional<PaletteContentPlacement> placement = insertionPlacement(
        *palette, static_cast<std::int64_t>(palette->items.size()), item.kind == PaletteItemKind::divider);
    resolution_->cancelResolution(paletteID);
    palette->items.push_back(item);
    finish(*palette, {item}, placement);
    // Looked up after finishing so that the caller gets the item as stored, and before the palette
    // is moved into the write. Gives nothing if finishing dropped the item, though the palette is
    // still written.
    auto stored = findItem(palette->items, item.id);
    std::optional<PaletteItem> result =
        stored == palette->items.end() ? std::nullopt : std::optional<PaletteItem>(*stored);
    write(*std::move(palette));
    return result;
}

// Turns an index in the stored list into a cell of the shown list, which may also hold cells that
// are not pinned items. The first shown item at or after the index gives the cell. Failing that, a
// divider goes to the very end, and other items go into the last section ahead of its handoff or
// placement-excluded cells. Gives nothing when the store offers no placement.
std::optional<PaletteContentPlacement> ItemStore::insertionPlacement(const PaletteConfiguration& palette,
                                                                     std::int64_t index, bool isDivider) const {
    std::optional<PaletteContentPlacement> placement = providedPlacement(palette);
    if (!placement) {
        return std::nullopt;
    }
    const std::int64_t at = clampedIndex(index, palette.items.size());
    std::map<Uuid, std::int64_t> cellOfItem;
    for (std::size_t cell = 0; cell < placement->items.size(); ++cell) {
        // Cells that stand for no pinned item are skipped but still counted. If an identifier
        // appears twice, emplace keeps its first cell.
        if (const PaletteItem* item = placement->items[cell].pinnedItem()) {
            cellOfItem.emplace(item->id, static_cast<std::int64_t>(cell));
        }
    }
    std::optional<std::int64_t> insertion;
    // Stored items that are not shown are passed over. With stored items A, B, C and cells A, X,
    // C, index 1 starts at B, which has no cell, and moves on to C, giving cell 2.
    for (auto item = palette.items.begin() + at; item != palette.items.end() && !insertion; ++item) {
        if (auto found = cellOfItem.find(item->id); found != cellOfItem.end()) {
            insertion = found->second;
        }
    }
    const auto cellCount = static_cast<std::int64_t>(placement->items.size());
    if (!insertion && isDivider) {
        insertion = cellCount;
    }
    if (!insertion) {
        // Finds the cell after the last divider, or 0 without one. With cells A, divider, B,
        // handoff the start is 2, and the scan below stops at the handoff, so the insertion is
        // cell 3.
        std::int64_t start = 0;
        for (std::int64_t cell = 0; cell < cellCount; ++cell) {
            if (placement->items[static_cast<std::size_t>(cell)].isDivider()) {
                start = cell + 1;
            }
        }
        insertion = cellCount;
        for (std::int64_t cell = start; cell < cellCount; ++cell) {
            const PalettePresentationItem& item = placement->items[static_cast<std::size_t>(cell)];
            if (item.isHandoff() || placement->placementExcludedItemIDs.contains(item.id)) {
                insertion = cell;
                break;
            }
        }
    }
    std::vector<PalettePresentationItemID> displayed;
    for (const PalettePresentationItem& item : placement->items) {
        displayed.push_back(item.id);
    }
    // The insertion index counts cells of exactly this list, so the two must be set together.
    placement->displayedItemIDs = std::move(displayed);
    placement->insertionIndex = insertion;
    return placement;
}

void ItemStore::removeItem(const Uuid& itemID, const Uuid& paletteID,
                           std::optional<PaletteContentPlacement> placement) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return;
    }
    // Asked for while the item is still in the palette, so the provider sees the arrangement from
    // before the removal.
    if (!placement) {
        placement = providedPlacement(*palette);
    }
    if (auto item = findItem(palette->items, itemID);
        item != palette->items.end() && item->kind == PaletteItemKind::divider) {
        // Sections count from 1, and this is the section that the divider closes. If the running
        // applications sit in a later one, their number drops by one to stay with the same
        // content: removing the first divider while they are in section 2 gives 1, whereas section
        // 1 stays 1. This must happen before the erase, because the clamping in finish only bounds
        // the number and would not shift it.
        const std::int64_t section = 1 + std::count_if(palette->items.begin(), item, [](const PaletteItem& other) {
                                         return other.kind == PaletteItemKind::divider;
                                     });
        if (section < palette->runningApplicationSection) {
            palette->runningApplicationSection = std::clamp<std::int64_t>(palette->runningApplicationSection - 1, 1,
                                                                          paletteSectionCount(palette->items));
        }
    }
    resolution_->cancelResolution(paletteID);
    palette->items.eraseIf([&itemID](const PaletteItem& item) { return item.id == itemID; });
    finish(*palette, {}, placement);
    // The customization is stored under palette and item, apart from the palette itself, so it has
    // to be removed separately.
    store_.removeItemCustomization(ItemCustomizationTarget::paletteItem(paletteID, itemID));
    write(*std::move(palette));
}

bool ItemStore::moveItem(const Uuid& paletteID, const Uuid& itemID, std::int64_t index,
                         const PaletteContentPlacement& placement) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return false;
    }
    auto found = findItem(palette->items, itemID);
    if (found == palette->items.end()) {
        return false;
    }
    // Copied because the erase below destroys the stored one.
    const PaletteItem item = *found;
    palette->items.erase(found);
    dropRepeatedItemsAndClampSections(*palette);
    resolution_->cancelResolution(paletteID);
    // The index counts positions in the list without the item: moving A to 2 in A, B, C leaves B,
    // C and then gives B, C, A. The size is read after the erase, so the clamp fits the shortened
    // list.
    palette->items.insert(palette->items.begin() + clampedIndex(index, palette->items.size()), item);
    dropRepeatedItemsAndClampSections(*palette);
    placement.applyToConfiguration(*palette);
    write(*std::move(palette));
    return true;
}

bool ItemStore::transferItem(const Uuid& itemID, const Uuid& sourceID, const Uuid& destinationID, std::int64_t index,
                             std::optional<PaletteContentPlacement> sourcePlacement,
                             std::optional<PaletteContentPlacement> destinationPlacement) {
    std::optional<PaletteConfiguration> source = store_.palette(sourceID);
    std::optional<PaletteConfiguration> destination = store_.palette(destinationID);
    if (!source || !destination) {
        return false;
    }
    auto found = findItem(source->items, itemID);
    // Dividers mark the sections of their own palette and are not transferred.
    if (found == source->items.end() || found->kind == PaletteItemKind::divider) {
        return false;
    }
    const PaletteItem item = *found;
    // Exclusion is judged by the destination's rules; the source's don't matter here.
    if (store_.excludesApplicationItem(item, *destination)) {
        Loggers::items.info("Rejected transfer of excluded app %{public}s into palette %{public}s", item.path,
                            destinationID.uuidString());
        return false;
    }
    // Both placements are settled before either list changes, so each describes its palette as it
    // was before the transfer.
    if (!sourcePlacement) {
        sourcePlacement = providedPlacement(*source);
    }
    const std::int64_t at = clampedIndex(index, destination->items.size());
    if (!destinationPlacement) {
        destinationPlacement = insertionPlacement(*destination, at, false);
    }
    source->items.erase(found);
    dropRepeatedItemsAndClampSections(*source);
    resolution_->cancelResolution(sourceID);
    resolution_->cancelResolution(destinationID);
    destination->items.insert(destination->items.begin() + at, item);
    dropRepeatedItemsAndClampSections(*destination);
    finish(*source, {}, sourcePlacement);
    finish(*destination, {item}, destinationPlacement);
    // The item keeps its identifier but its palette changes, so its customization is moved to the
    // new key instead of being removed.
    store_.retargetItemCustomization(ItemCustomizationTarget::paletteItem(sourceID, itemID),
                                     ItemCustomizationTarget::paletteItem(destinationID, itemID));
    // Both palettes are updated before a single flush. Calling write for each would flush in
    // between, with the item already gone from the source and not yet in the destination.
    store_.updatePalette(*std::move(source));
    store_.updatePalette(*std::move(destination));
    store_.flushPendingWrites();
    return true;
}

// MARK: Replacing and re-authorizing

PaletteItem ItemStore::saveFolderAliasTargetAccess(PaletteItem item, const Uuid& paletteID) {
    // An alias target that already has a bookmark is not asked for again. A caller that wants a
    // new one must clear the field first, as reauthorizeItem does.
    if (item.aliasTargetBookmark) {
        return item;
    }
    const D::Caller caller{paletteID, Uuid::random(), resolution_->generation(paletteID), D::Trigger::authorization};
    const D::Context context{Uuid::random(), 1, D::Purpose::authorization, caller};
    // Reports the admission before the resolver runs, under the same context, so the resolver's
    // own events can be matched to it.
    if (diagnostics_.emit) {
        diagnostics_.emit({D::Associated{context, item.id, caller, D::Admission::new_}});
    }
    // Runs within this call and does not wait for the custom identifier to be read. An updated
    // item is kept even when no access is gained below, so each later return carries it.
    const ItemResolution resolution = resolution_->resolver().resolveWithInitialEvidence(item, context);
    if (resolution.updatedItem) {
        item = *resolution.updatedItem;
    }
    // Only an alias whose target came out as a location goes on. A missing target or any other
    // outcome returns the item without asking.
    const auto& alias = resolution.resolvedItem.folderAliasTarget;
    const Url* target = alias ? std::get_if<Url>(&*alias) : nullptr;
    if (!target) {
        return item;
    }
    if (fileOperations_.prepareApplicationForFolderAliasTargetAccessRequest) {
        fileOperations_.prepareApplicationForFolderAliasTargetAccessRequest();
    }
    // Without a selection operation the target itself counts as the choice; an empty answer means
    // none was made, and the item stays without a target bookmark.
    const std::optional<Url> chosen = fileOperations_.selectFolderAliasTargetForAccess
                                          ? fileOperations_.selectFolderAliasTargetForAccess(*target)
                                          : std::optional<Url>(*target);
    if (!chosen) {
        return item;
    }
    // A different folder from the alias's target is ignored, since its bookmark would not give
    // access to where the alias leads. Without a comparison operation the paths must match
    // exactly.
    const auto& sameItem = resolution_->resolver().fileURLsReferToSameItem;
    if (!(sameItem ? sameItem(*chosen, *target) : chosen->path() == target->path())) {
        return item;
    }
    const bool started = access_.start && access_.start(*chosen);
    auto bookmark = bookmarks_.create(*chosen);
    // Stopped before the result is examined, so success and failure both release the access, and
    // only if it was really started.
    if (started && access_.stop) {
        access_.stop(*chosen);
    }
    if (!bookmark) {
        Loggers::items.error("Could not save access to folder alias target %{public}s: %{public}@", chosen->path(),
                             bookmark.error());
        return item;
    }
    item.aliasTargetBookmark = *std::move(bookmark);
    return item;
}

std::optional<PaletteItem> ItemStore::replaceItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    auto old = palette ? findItem(palette->items, itemID) : std::vector<PaletteItem>::const_iterator();
    // The palette is tested first because the iterator is only meaningful, and only comparable,
    // when there is one.
    if (!palette || old == palette->items.end() || old->kind == PaletteItemKind::divider) {
        Loggers::items.error("Attempted to replace missing or unsupported item %{public}s in palette %{public}s with "
                             "%{public}s",
                             itemID.uuidString(), paletteID.uuidString(), url.path());
        return std::nullopt;
    }
    const auto index = old - palette->items.begin();
    // Access is held over both making the item and the alias step, and is released before any of
    // the refusals below.
    const bool started = access_.start && access_.start(url);
    std::optional<PaletteItem> made = makeItem(url);
    if (made) {
        made = saveFolderAliasTargetAccess(*std::move(made), paletteID);
    }
    if (started && access_.stop) {
        access_.stop(url);
    }
    if (!made) {
        Loggers::items.error("Could not create replacement for item %{public}s in palette %{public}s from %{public}s",
                             itemID.uuidString(), paletteID.uuidString(), url.path());
        return std::nullopt;
    }
    if (store_.excludesApplicationItem(*made, *palette)) {
        Loggers::items.info("Rejected excluded replacement app %{public}s in palette %{public}s", url.path(),
                            paletteID.uuidString());
        return std::nullopt;
    }
    // The new item takes over the old one's place in the list and its saved position, but has an
    // identifier of its own. The customization kept under the old identifier is therefore removed
    // below.
    made->savedPosition = palette->items[static_cast<std::size_t>(index)].savedPosition;
    resolution_->cancelResolution(paletteID);
    palette->items.edit()[static_cast<std::size_t>(index)] = *made;
    dropRepeatedItemsAndClampSections(*palette);
    store_.removeItemCustomization(ItemCustomizationTarget::paletteItem(paletteID, itemID));
    write(*std::move(palette));
    return made;
}

bool ItemStore::reauthorizeItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    auto stored = palette ? findItem(palette->items, itemID) : std::vector<PaletteItem>::const_iterator();
    if (!palette || stored == palette->items.end() || refusesReauthorization(stored->kind)) {
        Loggers::items.error("Attempted to reauthorize unknown item %{public}s in palette %{public}s",
                             itemID.uuidString(), paletteID.uuidString());
        return false;
    }
    const auto index = static_cast<std::size_t>(stored - palette->items.begin());
    // The unchanged item is kept for the comparison and the customization step below. Unlike a
    // replacement, re-authorizing keeps the identifier and so the customization stored under it.
    const PaletteItem original = *stored;
    PaletteItem updated = original;
    updated.applicationCustomizationMigrationSources.clear();
    const bool started = access_.start && access_.start(url);
    auto bookmark = bookmarks_.create(url);
    if (!bookmark) {
        if (started && access_.stop) {
            access_.stop(url);
        }
        Loggers::items.error("Could not replace bookmark for item %{public}s with %{public}s: %{public}@",
                             itemID.uuidString(), url.path(), bookmark.error());
        return false;
    }
    updated.bookmark = *std::move(bookmark);
    // Without a kind probe the item keeps the kind it had.
    updated.kind = kindProbe_.kind ? kindProbe_.kind(url) : updated.kind;
    updated.path = url.path();
    // The volume reference belongs to the old location and must not lead resolution back there.
    updated.volume.reset();
    const std::optional<ApplicationCustomizationIdentityEvidence> evidence = initialEvidence(updated.kind, url);
    applyEvidence(updated, evidence);
    // Has to be cleared before saveFolderAliasTargetAccess, which returns at once when a target
    // bookmark is present and would leave the old target's access in place.
    updated.aliasTargetBookmark.reset();
    updated.aliasTargetRemountURLString.reset();
    updated = saveFolderAliasTargetAccess(std::move(updated), paletteID);
    if (started && access_.stop) {
        access_.stop(url);
    }
    if (store_.excludesApplicationItem(updated, *palette)) {
        Loggers::items.info("Rejected excluded reauthorization app %{public}s in palette %{public}s", url.path(),
                            paletteID.uuidString());
        return false;
    }
    const auto& cache = resolution_->resolver().customAppIdentifiers;
    // Cache entries are found by item identifier, which survives this edit, so another application
    // would otherwise inherit the old one's custom identifier. For the same application the entry
    // stays usable.
    if (cache && refersToDifferentApplication(original, updated)) {
        cache->removeEntry(ApplicationCustomAppIdentifierCache::ItemKey{itemID});
    }
    resolution_->cancelResolution(paletteID);
    // The customization step sees both the old and the new item and decides what is stored;
    // without it the updated item is stored as it stands.
    palette->items.edit()[index] =
        resolveCustomization_ ? resolveCustomization_(original, updated, true, false, evidence) : updated;
    dropRepeatedItemsAndClampSections(*palette);
    write(*std::move(palette));
    return true;
}

// MARK: Resolution

Task<std::optional<ItemStore::Results>>
ItemStore::resolveItems(Uuid paletteID, std::optional<std::set<Uuid>> refreshing, Results reusing, bool forceRefresh,
                        ItemResolutionDiagnostics::Trigger trigger, ResultsCallback onProgress,
                        ResultsCallback onCompletion) {
    // Only forwards the request: no palette is read or changed here, and results come back through
    // the task and the two callbacks.
    return ItemResolutionCoordinator::resolveItems(resolution_, paletteID, std::move(refreshing), std::move(reusing),
                                                   forceRefresh, trigger, std::move(onProgress),
                                                   std::move(onCompletion));
}

} // namespace zelmar
