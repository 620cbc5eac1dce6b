/*
 * Decides whether a divider fits at a gap and writes the resulting sections into a configuration.
 * The check cuts the cells into sections, takes out the minimized windows once their place is
 * verified, picks the section that keeps the running applications, and lists the cells without a
 * pinned item elsewhere as items to pin. Section numbers are 0-based while it works and 1-based in
 * the answer. Applying comes after the configuration's items hold the new divider, and clears the
 * stored claims of the listed cells.
 */
#include "layout/content/positions/divider_section_assignment.h"

#include <algorithm>

#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

bool isFileLocation(const std::optional<Url>& url) {
    return url && url->isFileURL();
}

// The claim key under which a cell about to become a pinned item keeps its per-application
// settings; none for an application whose identity is not settled.
std::optional<std::string> pinnedCellClaimKey(const Cell& cell) {
    // A key already on the cell wins, even for a running application whose customization override
    // is unsettled.
    if (cell.applicationClaimKey) {
        return cell.applicationClaimKey;
    }
    const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value());
    if (running && !running->application->applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    const auto identity = cell.applicationGroupingIdentifier();
    if (!identity) {
        return std::nullopt;
    }
    // A custom identity is keyed by its own claim key, other applications by their bundle
    // identifier.
    if (identity->isCustom()) {
        return identity->claimKey();
    }
    return cell.applicationBundleIdentifier();
}

} // namespace

bool isPinnableRuntimeCell(const PalettePresentationItem& cell) {
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        return running->application->id.bundleIdentifier && isFileLocation(running->application->bundleURL);
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content.value())) {
        return isFileLocation(saved->descriptor.bundleURL);
    }
    return false;
}

std::optional<DividerSectionAssignment> dividerSectionAssignment(std::int64_t gapIndex,
                                                                 const std::vector<PalettePresentationItem>& cells,
                                                                 std::int64_t runningApplicationSection) {
    const auto count = static_cast<std::int64_t>(cells.size());
    if (gapIndex < 0 || gapIndex > count) {
        return std::nullopt;
    }
    std::vector<std::vector<const Cell*>> sections(1);
    for (std::int64_t index = 0; index < count; ++index) {
        // The gap is checked before the cell, so a gap directly before a divider leaves an empty
        // section between the two: A, divider, B with gap 1 gives {A}, {}, {B}.
        if (index == gapIndex) {
            sections.emplace_back();
        }
        const Cell& cell = cells[static_cast<std::size_t>(index)];
        if (cell.isDivider()) {
            sections.emplace_back();
        } else {
            sections.back().push_back(&cell);
        }
    }
    // The loop ends before reaching the gap after the last cell, so that gap opens its section
    // here.
    if (gapIndex == count) {
        sections.emplace_back();
    }

    std::optional<std::int64_t> minimizedWindowSection;
    for (std::size_t number = 0; number < sections.size(); ++number) {
        auto& section = sections[number];
        const auto firstWindow =
            std::ranges::find_if(section, [](const Cell* cell) { return cell->isMinimizedWindow(); });
        if (firstWindow != section.end()) {
            // A second section holding windows rules the gap out, which also keeps a divider from
            // splitting their run.
            if (minimizedWindowSection) {
                return std::nullopt;
            }
            const bool isLastSection = number + 1 == sections.size();
            for (auto cell = firstWindow; cell != section.end(); ++cell) {
                const bool trashEndsPalette = isLastSection && cell + 1 == section.end() &&
                                              std::holds_alternative<Cell::Trash>((*cell)->content.value());
                if (!(*cell)->isMinimizedWindow() && !trashEndsPalette) {
                    return std::nullopt;
                }
            }
            // With the windows gone, a Handoff cell that stood right before them counts as the
            // section's end; one with the Trash after the windows still fails the check below.
            std::erase_if(section, [](const Cell* cell) { return cell->isMinimizedWindow(); });
            minimizedWindowSection = static_cast<std::int64_t>(number) + 1;
        }
        const auto handoff = std::ranges::find_if(section, [](const Cell* cell) { return cell->isHandoff(); });
        if (handoff != section.end() && handoff + 1 != section.end()) {
            return std::nullopt;
        }
    }

    std::vector<std::size_t> withRuntimeCells;
    std::vector<std::size_t> withUnpinnableCells;
    for (std::size_t number = 0; number < sections.size(); ++number) {
        const auto& section = sections[number];
        if (std::ranges::any_of(section, [](const Cell* cell) { return !cell->hasPaletteItem(); })) {
            withRuntimeCells.push_back(number);
        }
        if (std::ranges::any_of(
                section, [](const Cell* cell) { return !cell->hasPaletteItem() && !isPinnableRuntimeCell(*cell); })) {
            withUnpinnableCells.push_back(number);
        }
    }
    // Each of these sections would have to be the running-application section, and there is just
    // one.
    if (withUnpinnableCells.size() >= 2) {
        return std::nullopt;
    }
    std::size_t running = 0;
    if (withUnpinnableCells.size() == 1) {
        running = withUnpinnableCells.front();
    } else {
        running = static_cast<std::size_t>(
            std::clamp<std::int64_t>(runningApplicationSection, 1, static_cast<std::int64_t>(sections.size())) - 1);
        // The configured section keeps its role when it holds cells without a pinned item or when
        // no section does. If such cells are in sections 2 and 3, all pinnable, and 1 is
        // configured, section 2 is chosen and the cells of section 3 are to be pinned.
        if (!withRuntimeCells.empty() && std::ranges::find(withRuntimeCells, running) == withRuntimeCells.end()) {
            running = withRuntimeCells.front();
        }
    }

    DividerSectionAssignment assignment;
    assignment.runningApplicationSection = static_cast<std::int64_t>(running) + 1;
    assignment.minimizedWindowSection = minimizedWindowSection;
    for (std::size_t number = 0; number < sections.size(); ++number) {
        if (number == running) {
            continue;
        }
        for (const Cell* cell : sections[number]) {
            if (!cell->hasPaletteItem()) {
                assignment.itemsToPin.push_back(*cell);
            }
        }
    }
    return assignment;
}

void applyDividerSectionAssignment(PaletteConfiguration& configuration, std::int64_t runningApplicationSection,
                                   const std::vector<PalettePresentationItem>& itemsToPin,
                                   std::optional<std::int64_t> minimizedWindowSection) {
    const std::int64_t sections = paletteSectionCount(configuration.items);
    configuration.runningApplicationSection = std::clamp<std::int64_t>(runningApplicationSection, 1, sections);
    for (const Cell& cell : itemsToPin) {
        const auto key = pinnedCellClaimKey(cell);
        // Without a key there is no claim to look up, so whatever is stored for the cell stays.
        if (!key) {
            continue;
        }
        configuration.runningApplicationPositions =
            applyingApplicationPositionRequest(std::nullopt, *key, configuration.runningApplicationPositions);
        eraseEquivalentClaimKeys(configuration.deferredRunningApplicationClaimExclusions, *key);
        eraseEquivalentClaimKeys(configuration.runningApplicationClaimMetadata, *key);
    }
    // An unset section stays unset when the windows are in the last one: with 3 sections, 3 is not
    // written but 2 is. A section already set is overwritten, even with the last one.
    if (minimizedWindowSection && !(!configuration.minimizedWindowSection && *minimizedWindowSection == sections)) {
        configuration.setMinimizedWindowSection(minimizedWindowSection);
    }
}

} // namespace zelmar
