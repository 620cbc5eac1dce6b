/*
 * Renumbers and derives the signed positions that claim keys hold in the running-application
 * section. Insertion removes the application's old claim, moves its neighbours outward and ends in
 * the uniqueness pass, which normalizes the map and then spreads a side that left the range. The
 * other functions read a claim key or bundle path from a cell, or turn displayed slots and drag
 * gaps back into positions. Maps are returned as new values, so storing a result is up to the
 * caller.
 */
#include "layout/content/positions/application_position_claims.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/logging/loggers.h"
#include "layout/content/content_layout_filters.h"
#include "model/applications/application_identity_matching.h"
#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

// Spreads one side whose values leave the supported range to strictly increasing magnitudes in their
// order, each at least its own clamped magnitude and small enough for the ones after it to fit.
void spreadSideBeyondRange(const ApplicationPositions& entries, std::int64_t side, ApplicationPositions& result) {
    const auto beyond = [](const auto& entry) { return positionMagnitude(entry.second) > kMaximumApplicationPosition; };
    // A side wholly within the range is left alone, so applications that share a position there go
    // on sharing it.
    if (std::ranges::none_of(entries, beyond)) {
        return;
    }
    // More claims than there are magnitudes cannot all differ, so the normalized values already in
    // the result stay.
    const auto count = static_cast<std::int64_t>(entries.size());
    if (count > kMaximumApplicationPosition) {
        Loggers::storage.error("Could not preserve unique application positions within the supported range: "
                               "%{public}ld claims on side %{public}ld, limit %{public}ld. Retaining bounded shared "
                               "positions.",
                               count, side, kMaximumApplicationPosition);
        return;
    }
    std::vector<const ApplicationPositions::value_type*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) {
        sorted.push_back(&entry);
    }
    std::ranges::sort(sorted, [](const auto* a, const auto* b) {
        const std::uint64_t magnitudeA = positionMagnitude(a->second);
        const std::uint64_t magnitudeB = positionMagnitude(b->second);
        return magnitudeA != magnitudeB ? magnitudeA < magnitudeB : plainStringLess(a->first, b->first);
    });
    std::int64_t previous = 0;
    for (std::int64_t index = 0; index < count; ++index) {
        const auto& [key, value] = *sorted[static_cast<std::size_t>(index)];
        // The normalization has already logged this value's clamping.
        const auto clamped = static_cast<std::int64_t>(
            std::min<std::uint64_t>(positionMagnitude(value), static_cast<std::uint64_t>(kMaximumApplicationPosition)));
        // The upper bound leaves one place for each later claim, and previous + 1 keeps the order
        // strict. With a limit of 1,000,000, magnitudes 5, 1,000,000 and 2,000,000 become 5,
        // 999,999 and 1,000,000.
        const std::int64_t magnitude =
            std::min(kMaximumApplicationPosition - (count - 1 - index), std::max(clamped, previous + 1));
        result[key] = side * magnitude;
        previous = magnitude;
    }
}

} // namespace

std::optional<std::string> pinnedApplicationClaimKey(const PalettePresentationItem& cell) {
    const PaletteItem* item = cell.pinnedItem();
    if (!item || item->kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    // A claim key set on the cell itself counts even while the item's customization override is
    // unsettled; without one, the unsettled item yields no key.
    if (!cell.applicationClaimKey && resolved && !resolved->applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    const auto key = cell.effectiveApplicationClaimKey();
    return key ? std::optional(Identifier::normalizedClaimKey(*key)) : std::nullopt;
}

std::optional<std::string> applicationBundlePath(const PalettePresentationItem& cell) {
    if (const ResolvedItem* resolved = cell.resolvedItem()) {
        // A cell with a resolved item is decided by that item alone: any other status gives no
        // path, and the running application is not consulted instead.
        if (resolved->status != ResolvedItem::Status::resolved) {
            return std::nullopt;
        }
        return standardizedApplicationPath(*resolved);
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        const auto location =
            standardizedApplicationBundleURL(running->application->bundleURL, running->application->executableURL);
        return location && location->isFileURL() ? std::optional(location->path()) : std::nullopt;
    }
    return std::nullopt;
}

// Just the argument is normalized here, so the set must already hold normalized keys or a match is
// missed.
bool isOutsideClaimKeys(std::string_view claimKey, const std::set<std::string>& normalizedClaimKeys) {
    return !normalizedClaimKeys.contains(Identifier::normalizedClaimKey(claimKey));
}

ApplicationPositions uniqueFixedApplicationPositions(const ApplicationPositions& positions) {
    ApplicationPositions result = normalizedFixedApplicationPositions(positions);
    // The entries the normalization kept (one per application), with their values as given.
    ApplicationPositions kept;
    // The spread needs the values as given: 2,000,000 and 3,000,000 both normalize to 1,000,000,
    // which would lose their order.
    for (const auto& [key, value] : positions) {
        if (result.contains(key)) {
            kept.emplace(key, value);
        }
    }
    for (const std::int64_t side : {1, -1}) {
        spreadSideBeyondRange(claimPositionsOnSide(kept, side), side, result);
    }
    return result;
}

ApplicationPositions insertingFixedApplicationPosition(std::optional<std::int64_t> requested, std::string_view claimKey,
                                                       const ApplicationPositions& positions) {
    const ApplicationPositions base = normalizedFixedApplicationPositions(positions);
    if (claimKey.empty()) {
        Loggers::storage.error("Ignored application position request with an empty bundle identifier: position "
                               "%{public}s",
                               requested ? std::to_string(*requested) : std::string("unset"));
        return base;
    }
    // The application's former claim goes first, so it is neither shifted with the others nor left
    // beside the new one.
    ApplicationPositions result = applyingApplicationPositionRequest(std::nullopt, claimKey, base);
    if (!requested || *requested == 0) {
        return result;
    }
    const std::int64_t position = clampedApplicationPosition(*requested, {});
    const std::int64_t side = position < 1 ? -1 : 1;
    // With claims A 1, B 2, C 3 and D -1, a request for 2 moves B to 3 and C to 4 and leaves A and
    // D. Adding the side moves trailing claims outward too, from -2 to -3.
    for (auto& [key, value] : result) {
        if (positionSide(value) == side && positionMagnitude(value) >= positionMagnitude(position)) {
            value += side;
        }
    }
    result.insert_or_assign(std::string(claimKey), position);
    // The shift can push a claim past the limit, and this pass brings it back. A request for
    // 1,000,000 where another application already holds it ends with 999,999 for the new claim and
    // 1,000,000 for the moved one.
    return uniqueFixedApplicationPositions(result);
}

ApplicationPositions applicationPositionsFromDisplayedCells(const std::vector<PalettePresentationItem>& cells,
                                                            const PaletteConfiguration& configuration) {
    ApplicationPositions positions = configuration.runningApplicationPositions;
    if (!configuration.includesRunningApplications) {
        return positions;
    }
    const std::int64_t section = std::min(paletteSectionCount(configuration.items),
                                          std::max<std::int64_t>(configuration.runningApplicationSection, 1));
    std::vector<const Cell*> row;
    std::int64_t current = 1;
    for (const Cell& cell : cells) {
        if (cell.isDivider()) {
            ++current;
        } else if (current == section && !cell.isHandoff()) {
            // Handoff cells take no slot, while pinned items and other cells of the section do, so
            // they count in the places computed below.
            row.push_back(&cell);
        }
    }
    if (current < section) {
        return positions;
    }
    const auto count = static_cast<std::int64_t>(row.size());
    for (std::int64_t index = 0; index < count; ++index) {
        const Cell& cell = *row[static_cast<std::size_t>(index)];
        if (cell.hasPaletteItem() || !cell.isRunningOrSavedApplication()) {
            continue;
        }
        const auto key = cell.effectiveApplicationClaimKey();
        const auto stored = key ? Identifier::fixedPositionClaimKey(*key, positions) : std::nullopt;
        if (!stored) {
            continue;
        }
        const std::int64_t slot = std::min(count, index + 1);
        // The sign of the stored position picks the side. In a row of 5, the fourth cell is
        // rewritten to 4 if it counted from the start and to -2 if it counted from the end.
        const std::int64_t value = positions.at(*stored) > 0 ? slot : slot - (count + 1);
        positions[*stored] = clampedApplicationPosition(value, {});
    }
    return positions;
}

std::int64_t applicationPositionForSlot(std::int64_t slot, std::int64_t count, SlotCounting counting) {
    const std::int64_t cells = std::max<std::int64_t>(count, 1);
    const std::int64_t place = std::min(std::max<std::int64_t>(slot, 1), cells);
    std::int64_t position = 0;
    if (counting == SlotCounting::endAware) {
        // Of 5 cells, slots 1 to 3 keep their number, slot 4 becomes -2 and slot 5 becomes -1; the
        // middle cell counts from the start.
        position = place <= (cells + 1) / 2 ? place : -(cells - place + 1);
    } else {
        position = count < 2 ? 1 : place;
    }
    return clampedApplicationPosition(position, {});
}

std::int64_t applicationPositionForGap(std::int64_t gap, const std::vector<std::optional<std::int64_t>>& positions,
                                       std::int64_t initial, std::int64_t initialSlot) {
    const auto count = static_cast<std::int64_t>(positions.size());
    const std::int64_t index = std::min(std::max<std::int64_t>(gap, 0), count);
    const auto before = std::span(positions).first(static_cast<std::size_t>(index));
    const auto after = std::span(positions).subspan(static_cast<std::size_t>(index));
    // Cells without a position sway neither side. A drag from the leading side stays there until a
    // trailing claim lies before the gap; one from the trailing side switches once a leading claim
    // lies after it.
    const bool leading = initial > 0 ? std::ranges::none_of(before, [](const auto& p) { return p && *p < 0; })
                                     : std::ranges::any_of(after, [](const auto& p) { return p && *p > 0; });
    const std::int64_t half = (count + 2) / 2;
    std::int64_t position = 0;
    // A trailing application dragged from the back half into the front half switches to the
    // leading side even with no leading claim after the gap: with 4 positions, slot 5 dropped at
    // gap 1 gives 2.
    if (initial < 0 && initialSlot > half && index < half) {
        position = index + 1;
    } else {
        position = leading ? index + 1 : (index + 1) - (count + 2);
    }
    return clampedApplicationPosition(position, {});
}

} // namespace zelmar
