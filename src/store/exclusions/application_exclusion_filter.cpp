/*
 * Takes excluded applications out of a palette while the remaining cells keep their place. A
 * normalization records evidence and cells into a working copy, derives the exclusions from that
 * copy, gathers the identities that cells and resolved items reveal, and compares a stripped copy
 * with the working one to decide whether the placement has to be applied again. Recording must
 * come before the exclusions are computed, because the claim keys are read from the recorded
 * palette. Identities found along the way are remembered across calls, with the resolver asked
 * last.
 */
#include "store/exclusions/application_exclusion_filter.h"

#include "foundation/text/text.h"
#include "layout/content/palette_content_layout.h"
#include "model/applications/fixed_application_positions.h"
#include "store/claims/claim_metadata.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// What one normalization learned about the palette's items, by item identifier.
struct KnownItems {
    // Later learning overwrites earlier entries in both maps, so the order in which sources are
    // fed in decides which one wins.
    std::map<Uuid, ResolvedItem> resolvedItems;
    std::map<Uuid, std::string> bundleIdentifiers;

    // Only file cells and running cells backed by a pinned item teach anything; other cells leave
    // both maps as they were.
    void learnFromCell(const Cell& cell) {
        const ResolvedItem* resolved = nullptr;
        std::optional<std::string> bundleIdentifier;
        if (const auto* file = std::get_if<Cell::File>(&cell.content.value())) {
            resolved = &file->resolved;
            bundleIdentifier = resolved->applicationBundleIdentifier;
        } else if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
            if (running->backingItem) {
                resolved = &*running->backingItem;
                // The resolution's own identifier goes first. The running application's identifier
                // fills in when the resolution carries none, so such a pinned item can still be
                // matched while its application runs.
                bundleIdentifier = resolved->applicationBundleIdentifier
                                       ? resolved->applicationBundleIdentifier.optional()
                                       : running->application->id.bundleIdentifier;
            }
        }
        if (resolved) {
            resolvedItems.insert_or_assign(resolved->item->id, *resolved);
        }
        const auto item = cell.paletteItem();
        if (item && bundleIdentifier) {
            bundleIdentifiers.insert_or_assign(item->id, *bundleIdentifier);
        }
    }

    // A resolution without a bundle identifier replaces the stored resolution but keeps the
    // identifier learned earlier. If a cell gave "com.example.a" and the item's resolution gives
    // none, the item is still matched as "com.example.a".
    void learnFromResolvedItem(const ResolvedItem& resolved) {
        resolvedItems.insert_or_assign(resolved.item->id, resolved);
        if (resolved.applicationBundleIdentifier) {
            bundleIdentifiers.insert_or_assign(resolved.item->id, *resolved.applicationBundleIdentifier);
        }
    }

    std::optional<std::string> bundleIdentifier(const Uuid& itemID) const {
        const auto found = bundleIdentifiers.find(itemID);
        return found == bundleIdentifiers.end() ? std::nullopt : std::optional(found->second);
    }
};

// A resolved item for a pinned item when no live resolution is at hand: the last one seen, else a
// missing item named after its volume or its path.
ResolvedItem placeholderResolvedItem(const PaletteItem& item, const KnownItems& known) {
    const auto found = known.resolvedItems.find(item.id);
    ResolvedItem resolved =
        found != known.resolvedItems.end() ? found->second : ResolvedItem{item, Url::fileURL(item.path)};
    if (found != known.resolvedItems.end()) {
        // The remembered resolution may hold an older copy of the item, so the current one is put
        // in while status and name stay as last seen.
        resolved.item = item;
    } else {
        resolved.status = ResolvedItem::Status::missing;
        resolved.displayName = item.volume ? item.volume->name : resolved.url.lastPathComponent();
    }
    // Set in both cases, so that a remembered resolution cannot keep an identifier other than the
    // one the exclusions were matched with.
    resolved.applicationBundleIdentifier = known.bundleIdentifier(item.id);
    return resolved;
}

// What one normalization excludes: lower-cased bundle identifiers, normalized claim keys and the
// pinned items taken out.
struct Exclusions {
    std::set<std::string> identifiers;
    std::set<std::string> claimKeys;
    std::set<Uuid> removedItemIDs;

    // A cell without a bundle identifier is not excluded here. The identifier is lower-cased for
    // the search because the set holds lower-cased entries.
    bool excludesApplicationCell(const Cell& cell) const {
        const auto bundleIdentifier = cell.applicationBundleIdentifier();
        return cell.isRunningOrSavedApplication() && bundleIdentifier &&
               identifiers.contains(lowercased(*bundleIdentifier));
    }

    // A cell goes when its pinned item was removed, when it is a saved application with an
    // excluded claim key, or when its application is excluded directly. The first test also
    // catches a pinned item whose cell lacks the identifier that was found for it elsewhere.
    bool dropsCell(const Cell& cell) const {
        const auto item = cell.paletteItem();
        const auto claimKey = cell.effectiveApplicationClaimKey();
        return (item && removedItemIDs.contains(item->id)) ||
               (std::holds_alternative<Cell::SavedApplication>(cell.content.value()) && claimKey &&
                claimKeys.contains(ApplicationGroupingIdentifier::normalizedClaimKey(*claimKey))) ||
               excludesApplicationCell(cell);
    }
};

// The cells that stay, with what the old placement knew about editing and positions.
PaletteContentPlacement keptPlacement(const std::vector<Cell>& cells, const PaletteContentPlacement* old,
                                      const Exclusions& exclusions) {
    PaletteContentPlacement kept;
    std::ranges::copy_if(cells, std::back_inserter(kept.items),
                         [&](const Cell& cell) { return !exclusions.dropsCell(cell); });
    // Without an old placement these fields keep their defaults, as a layout made from the
    // configuration has no earlier editing state to carry over.
    if (old) {
        kept.savedPositionSigns = old->savedPositionSigns;
        kept.placementExcludedItemIDs = old->placementExcludedItemIDs;
        kept.runtimePlacementBaseline = old->runtimePlacementBaseline;
        kept.movedItemID = old->movedItemID;
    }
    return kept;
}

// The file cells of the resolved items that can tell a custom application's saved descriptor: an
// application item's cell has a custom identity exactly when its resolution carries a custom
// identifier; no other file cell has one. Only those are made, so that a palette of many pinned
// items is not copied on every reconciliation.
std::vector<Cell> customApplicationFileCells(const std::vector<ResolvedItem>& items) {
    std::vector<Cell> cells;
    for (const ResolvedItem& resolved : items) {
        if (resolved.item->kind == PaletteItemKind::app &&
            resolved.applicationCustomizationOverride.nonEmptyCustomIdentifier()) {
            cells.push_back(Cell{Cell::File{resolved}, CellID::paletteItem(resolved.item->id)});
        }
    }
    return cells;
}

// The palette's own cells as editing shows them without running applications, for a palette that
// has no live placement.
std::vector<Cell> layoutCells(const PaletteConfiguration& palette, const KnownItems& known) {
    // Works on a copy with an empty exclude list, so that the palette's own filter takes nothing
    // out before the cells have an order. The caller drops the excluded cells afterwards.
    PaletteConfiguration unfiltered = palette;
    unfiltered.setIncludesRunningApplications(true);
    unfiltered.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    unfiltered.excludedRunningApplicationBundleIdentifiers.clear();
    std::vector<ResolvedItem> pinned;
    for (const PaletteItem& item : palette.items) {
        if (item.isFileSystemItem()) {
            pinned.push_back(placeholderResolvedItem(item, known));
        }
    }
    return PaletteContentLayout::build(unfiltered, pinned, {.isEditing = true}).items;
}

using IdentityLookup = std::function<std::optional<std::string>(const PaletteItem&, const std::optional<std::string>&)>;

// The application items whose identity is excluded. Every application item's identity is brought
// up to date in `known` on the way, so that cells built later carry it.
std::set<Uuid> removedApplicationItems(const PaletteConfiguration& palette, KnownItems& known,
                                       const std::set<std::string>& excludedIdentifiers,
                                       const IdentityLookup& identityOf) {
    std::set<Uuid> removed;
    for (const PaletteItem& item : palette.items) {
        if (item.kind != PaletteItemKind::app) {
            continue;
        }
        const auto identity = identityOf(item, known.bundleIdentifier(item.id));
        if (!identity) {
            known.bundleIdentifiers.erase(item.id);
            continue;
        }
        known.bundleIdentifiers.insert_or_assign(item.id, *identity);
        // The identity is kept in its own letter case and lower-cased only for this comparison.
        if (excludedIdentifiers.contains(lowercased(*identity))) {
            removed.insert(item.id);
        }
    }
    return removed;
}

} // namespace

ApplicationExclusionFilter::ApplicationExclusionFilter(const Observed<GlobalSettings>& global,
                                                       const ClaimEvidence& evidence,
                                                       ApplicationExclusionIdentityResolver resolver)
    : global_(global), evidence_(evidence), resolver_(std::move(resolver)) {}

PaletteConfiguration
ApplicationExclusionFilter::applyApplicationExclusions(PaletteConfiguration palette,
                                                       const PaletteContentPlacement* contentPlacement,
                                                       const std::vector<ResolvedItem>& items) {
    // The placement is read where it is; only the provider's is held here.
    std::optional<PaletteContentPlacement> provided;
    const PaletteContentPlacement* placement = contentPlacement;
    // The provider is asked only when the caller gave no placement, and it must be asked before
    // the palette is moved into the working copy below, because it reads the palette.
    if (!placement && paletteContentPlacement_) {
        provided = paletteContentPlacement_(palette);
        placement = provided ? &*provided : nullptr;
    }
    PaletteConfiguration working = std::move(palette);
    evidence_.recordInto(working);
    if (placement) {
        working.recordSavedApplications(placement->items);
    }
    working.recordSavedApplications(customApplicationFileCells(items));

    Exclusions exclusions;
    exclusions.identifiers =
        effectiveExcludedApplicationIdentifiers(working, global_.get().excludedRunningApplicationBundleIdentifiers);
    // Read from the working copy after the recording above, so that a custom application seen just
    // now can count too.
    exclusions.claimKeys = working.claimKeysExcludedBy(exclusions.identifiers);
    // This early return still hands back the working copy, so the result can differ from the
    // palette passed in even when nothing is excluded.
    if (exclusions.identifiers.empty() && exclusions.claimKeys.empty()) {
        return working;
    }

    KnownItems known;
    if (placement) {
        for (const Cell& cell : placement->items) {
            known.learnFromCell(cell);
        }
    }
    // Resolved items are learned after the cells, so a resolution given by the caller replaces the
    // one a cell carried.
    for (const ResolvedItem& resolved : items) {
        known.learnFromResolvedItem(resolved);
    }
    exclusions.removedItemIDs =
        removedApplicationItems(working, known, exclusions.identifiers,
                                [this](const PaletteItem& item, const std::optional<std::string>& bundleIdentifier) {
                                    return applicationExclusionIdentity(item, bundleIdentifier);
                                });

    // The working copy stays untouched from here on: it is what the result is compared with, and
    // the fallback layout is built from it.
    PaletteConfiguration result = working;
    result.items.eraseIf([&](const PaletteItem& item) { return exclusions.removedItemIDs.contains(item.id); });
    // Runs after the erase, because it fits the sections to the items that are left.
    result.clampSectionsToItems();
    result.runningApplicationPositions = normalizedFixedApplicationPositions(
        claimPositionsExcludingClaims(result.runningApplicationPositions, exclusions.claimKeys));

    // A running application that is not pinned may appear only as a cell. Excluding it need not
    // change items or fixed positions, so the equality test alone would miss it and its cell would
    // stay in the placement.
    const bool showsExcludedCell = placement && std::ranges::any_of(placement->items, [&](const Cell& cell) {
                                       return exclusions.excludesApplicationCell(cell);
                                   });
    // With no excluded cell on show and equal configurations there is no gap to close, so the
    // placement is not applied and an unaffected palette is not rewritten.
    if (!showsExcludedCell && result == working) {
        return working;
    }
    const auto keep = [&](const std::vector<Cell>& cells) {
        keptPlacement(cells, placement, exclusions).applyToConfiguration(result);
    };
    if (placement) {
        keep(placement->items);
    } else {
        // The layout is built from the working copy, which still has the removed items, so cells
        // are ordered as in the full palette before the excluded ones are dropped. With pinned
        // items A, B and C and B excluded, the layout of all three is filtered down to A and C.
        keep(layoutCells(working, known));
    }
    // Pruned last, after the placement has been written into the result.
    pruneClaimData(result);
    return result;
}

std::optional<PaletteConfiguration>
ApplicationExclusionFilter::applicationExclusionsChange(const PaletteConfiguration& palette) {
    // Without evidence, a placement and cells, nothing is recorded into the palette; without
    // exclusions and deferred ones, nothing is taken out of it or resolved.
    const bool leavesUnchanged =
        !paletteContentPlacement_ && evidence_.isEmpty() && palette.deferredRunningApplicationClaimExclusions.empty() &&
        effectiveExcludedApplicationIdentifiers(palette, global_.get().excludedRunningApplicationBundleIdentifiers)
            .empty();
    if (leavesUnchanged) {
        return std::nullopt;
    }
    // The argument is copied, which leaves the original intact for the comparison.
    PaletteConfiguration normalized = applyApplicationExclusions(palette);
    if (normalized == palette) {
        return std::nullopt;
    }
    return normalized;
}

std::optional<std::string>
ApplicationExclusionFilter::applicationExclusionIdentity(const PaletteItem& item,
                                                         const std::optional<std::string>& knownBundleIdentifier) {
    const ApplicationExclusionItemReference reference = ApplicationExclusionItemReference::of(item);
    std::optional<std::string> identity = knownBundleIdentifier;
    const auto& identifier = item.applicationCustomizationIdentifier;
    // Only an identifier of the bundle kind can serve as a bundle identifier; an item with another
    // kind goes on to the remembered identities and then to the resolver.
    if (!identity && identifier && identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
        identity = identifier->value();
    }
    if (identity) {
        // A known identity overwrites the remembered one, so when another application takes over
        // the same path and bookmark, later calls that know nothing get the newer identity.
        identities_.insert_or_assign(reference, *identity);
        return identity;
    }
    if (const auto found = identities_.find(reference); found != identities_.end()) {
        return found->second;
    }
    // A failed resolution is not remembered: the item's volume may only be away for now.
    identity = resolver_.bundleIdentifier(item);
    if (identity) {
        // The search above found no entry for this reference, so a plain insertion is enough.
        identities_.emplace(reference, *identity);
    }
    return identity;
}

bool ApplicationExclusionFilter::excludesApplicationItem(const PaletteItem& item, const PaletteConfiguration& palette) {
    if (item.kind != PaletteItemKind::app) {
        return false;
    }
    const std::set<std::string> excluded =
        effectiveExcludedApplicationIdentifiers(palette, global_.get().excludedRunningApplicationBundleIdentifiers);
    if (excluded.empty()) {
        return false;
    }
    // No known identifier is passed, so the answer comes from the item itself, the remembered
    // identities or the resolver. An item whose identity stays unknown is not refused.
    const auto identity = applicationExclusionIdentity(item);
    return identity && excluded.contains(lowercased(*identity));
}

} // namespace zelmar
