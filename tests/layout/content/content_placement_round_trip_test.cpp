/*
 * Moves random cells in random palettes and checks that the saved configuration rebuilds the order
 * each move produced. A step turns the configuration into a layout and the layout into a
 * placement, moves one cell, writes the result back and builds again; the rebuilt layout is where
 * the next step starts. Moves that the palette could not show without converting cells are skipped
 * before they touch the configuration. The seed drives every random choice, and the first failure
 * is kept as text for the assertion message.
 */
#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <unordered_map>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// A random palette: pinned folders, applications (some running) and spacers in up to three
// sections, running applications without pinned items, fixed positions held by running
// applications and by saved (quit) applications on both sides, and sometimes a Handoff item.
struct Scenario {
    // The one member that moves rewrite. The resolved items and the sources stay as generated,
    // which is why currentResolvedItems has to bring the former up to date.
    PaletteConfiguration configuration;
    std::vector<ResolvedItem> resolved;
    PaletteContentSources sources;
};

// A seeded stream of small choices. The standard fixes the output of mt19937 for a given seed,
// whereas the results of uniform_int_distribution may differ between standard libraries; the plain
// remainder avoids that.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Returns 0 to count - 1. The count must be positive, since zero would divide by zero;
    // runRandomMoves leaves its loop on an empty list before it draws from it.
    int below(int count) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(count)); }
    // The draw is 0 to 99, so chance(85) holds for 0 to 84, and a percentage of 0 never holds.
    bool chance(int percent) { return below(100) < percent; }
    // The sign of a position selects the end it is counted from: 1 for the leading end, -1 for the
    // trailing one.
    std::int64_t side() { return chance(50) ? 1 : -1; }

private:
    std::mt19937 engine_;
};

// Builds one palette with its resolved items and sources. Each draw advances the shared engine, so
// adding, removing or reordering a draw changes all later values of a seed and with them the cases
// the tests cover.
Scenario randomScenario(Random& random, bool isEditing) {
    Scenario scenario;
    PaletteConfiguration& palette = scenario.configuration;
    const int sections = 1 + random.below(3);
    // Dividers and items share this counter, so no two pinned entries of a palette get the same
    // identifier. The launch and process counters likewise give each running application values of
    // its own.
    int number = 0;
    std::uint64_t launch = 1;
    std::int32_t process = 100;
    for (int section = 0; section < sections; ++section) {
        // A divider goes in front of every section but the first, so three sections have two
        // dividers.
        if (section > 0) {
            palette.items.push_back(pinnedItem(++number, PaletteItemKind::divider));
        }
        const int count = random.below(6);
        for (int index = 0; index < count; ++index) {
            // Of the ten values, 0 to 5 make a folder, 6 to 8 an application and 9 a spacer.
            const int kind = random.below(10);
            const std::string name = "P" + std::to_string(++number);
            // Positions run from 1 to 6 on either side and may repeat, so ties and positions
            // beyond the section's length occur too.
            const std::int64_t position = random.side() * (1 + random.below(6));
            if (kind < 6) {
                palette.items.push_back(pinnedItem(number, PaletteItemKind::folder, name, position));
                scenario.resolved.push_back(resolvedItem(palette.items.back()));
            } else if (kind < 9) {
                palette.items.push_back(pinnedItem(number, PaletteItemKind::app, name, position));
                const std::string bundle = "com.pinned." + name;
                scenario.resolved.push_back(resolvedItem(palette.items.back(), bundle));
                if (random.chance(50)) {
                    // The process carries the bundle identifier of the pinned item, which lets the
                    // layout show both as one cell.
                    scenario.sources.runningApplications.push_back(
                        runningApplication(bundle, ++process, launch++, name));
                }
            } else {
                // A spacer gets no resolved item, just like a divider; the layout makes their
                // cells without one.
                palette.items.push_back(pinnedItem(number, PaletteItemKind::spacer, name, position));
            }
        }
    }
    // Lies between 1 and the number of sections, so the running section always exists at the
    // start.
    palette.runningApplicationSection = 1 + random.below(sections);
    palette.includesRunningApplications = random.chance(85);
    palette.runningApplicationLayoutStartPosition = random.below(2);
    const int unclaimed = random.below(4);
    for (int index = 0; index < unclaimed; ++index) {
        const std::string name = "R" + std::to_string(index);
        // These applications run without an entry in runningApplicationPositions, so they hold no
        // claim and are never picked for a move.
        scenario.sources.runningApplications.push_back(
            runningApplication("com.running." + name, ++process, launch++, name));
    }
    const int held = random.below(4);
    for (int index = 0; index < held; ++index) {
        const std::string name = "C" + std::to_string(index);
        scenario.sources.runningApplications.push_back(
            runningApplication("com.claim." + name, ++process, launch++, name));
        // The key is the bundle identifier of the process added just before, which makes the
        // position a claim held by a running application.
        palette.runningApplicationPositions["com.claim." + name] = random.side() * (1 + random.below(5));
    }
    const int saved = random.below(4);
    for (int index = 0; index < saved; ++index) {
        // No process with this bundle identifier is added, so the claim belongs to an application
        // that does not run.
        palette.runningApplicationPositions["com.saved.S" + std::to_string(index)] =
            random.side() * (1 + random.below(5));
    }
    if (random.chance(30)) {
        palette.showsHandoffActivities = true;
        scenario.sources.handoffActivity =
            HandoffActivityDescriptor{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::iPhone, std::nullopt};
    }
    scenario.sources.isEditing = isEditing;
    return scenario;
}

// The resolved items with the configuration's current items swapped in, as the palette keeps them.
std::vector<ResolvedItem> currentResolvedItems(const Scenario& scenario) {
    std::vector<ResolvedItem> resolved = scenario.resolved;
    for (ResolvedItem& entry : resolved) {
        // Matches by identifier because a move can change an item's index. An entry whose item has
        // left the configuration keeps the item it had.
        const auto item = std::ranges::find(scenario.configuration.items, entry.item->id, &PaletteItem::id);
        if (item != scenario.configuration.items.end()) {
            entry.item = *item;
        }
    }
    return resolved;
}

// No earlier layout is handed to build, so each result depends on the scenario alone.
PaletteContentLayout layoutOf(const Scenario& scenario) {
    return PaletteContentLayout::build(scenario.configuration, currentResolvedItems(scenario), scenario.sources);
}

// Keeps the order of the layout; the targets of moves are indices into this shorter list, not into
// layout.items.
std::vector<CellID> displayedIDs(const PaletteContentLayout& layout) {
    std::vector<CellID> ids;
    for (const Cell& cell : layout.items) {
        if (!layout.hiddenItemIDs.contains(cell.id)) {
            ids.push_back(cell.id);
        }
    }
    return ids;
}

// The placement the palette derives from what it shows.
PaletteContentPlacement currentPlacement(const PaletteContentLayout& layout, bool isEditing) {
    PaletteContentPlacement placement;
    placement.items = layout.items;
    placement.displayedItemIDs = displayedIDs(layout);
    placement.placementExcludedItemIDs = layout.placementExcludedItemIDs;
    // Outside edit mode the placement also carries the cells as they stood before the move. In
    // edit mode the baseline stays unset.
    if (!isEditing) {
        placement.runtimePlacementBaseline = layout.items;
    }
    return placement;
}

// Cells whose place the configuration keeps: pinned items (dividers too), and applications that
// hold a claim.
bool isMovable(const Cell& cell) {
    // Running applications without a claim and the Handoff cell are left out: the configuration
    // has no place to store for them, so a move of theirs could not come back.
    return cell.hasPaletteItem() || cell.applicationClaimKey;
}

// The arrangement a palette can show without converting cells into pinned items: the cells that
// are not pinned items stay in the running section, and the Handoff cell ends it.
bool isExpressible(const PaletteContentPlacement& moved, std::int64_t runningSection) {
    // Sections count from 1, as runningApplicationSection does. With the cells A, divider, running
    // application, the last one is in section 2, so the answer is true for a running section of 2
    // and false for 1.
    std::int64_t section = 1;
    bool afterHandoff = false;
    for (const Cell& cell : moved.items) {
        if (cell.isDivider()) {
            ++section;
            afterHandoff = false;
            continue;
        }
        // Any cell directly after the Handoff cell fails here, so remembering just the previous
        // cell is enough. A divider never reaches the check, and it resets the flag for the next
        // section.
        if (afterHandoff || (!cell.hasPaletteItem() && section != runningSection)) {
            return false;
        }
        afterHandoff = cell.isHandoff();
    }
    return true;
}

// The order of the cells both lists hold.
std::vector<CellID> commonOrder(const std::vector<CellID>& ids, const std::vector<CellID>& others) {
    // Called once in each direction, it reduces both lists to the shared cells in their own order.
    // For a, b, c and c, a the results are a, c and c, a, which exposes the swap. The missing b
    // does not show, so lost cells need a check of their own.
    const std::unordered_set<CellID> kept(others.begin(), others.end());
    std::vector<CellID> result;
    std::ranges::copy_if(ids, std::back_inserter(result), [&](const CellID& id) { return kept.contains(id); });
    return result;
}

std::string describe(const std::vector<CellID>& ids, const std::unordered_map<CellID, const Cell*>& cells) {
    std::ostringstream text;
    for (const CellID& id : ids) {
        const auto found = cells.find(id);
        // A cell that is not in the map is written by its identifier, so an incomplete map cannot
        // break a failure message.
        text << (found != cells.end() ? cellName(*found->second) : id.description()) << ' ';
    }
    return text.str();
}

// moves counts the moves that were checked, not those that were tried. reordered also counts moves
// after which a cell was lost.
struct Outcome {
    int moves = 0;
    int reordered = 0;
    std::string firstFailure;
};

struct RandomMoves {
    std::uint32_t seed = 0;
    bool isEditing = false;
    int scenarios = 0;
    int movesPerScenario = 0;
};

Outcome runRandomMoves(const RandomMoves& plan) {
    LogCapture quiet;
    Random random(plan.seed);
    Outcome outcome;
    for (int run = 0; run < plan.scenarios; ++run) {
        // The engine runs on from one scenario to the next, so a failing scenario can be reached
        // only by running those before it with the same seed and plan.
        Scenario scenario = randomScenario(random, plan.isEditing);
        PaletteContentLayout layout = layoutOf(scenario);
        for (int step = 0; step < plan.movesPerScenario; ++step) {
            const PaletteContentPlacement placement = currentPlacement(layout, plan.isEditing);
            // Points into the items of layout and later of rebuilt. Both stay unchanged until the
            // assignment that ends the step, after which the map is not used again.
            std::unordered_map<CellID, const Cell*> cells;
            for (const Cell& cell : layout.items) {
                cells.emplace(cell.id, &cell);
            }
            const std::vector<CellID> displayed = *placement.displayedItemIDs;
            std::vector<CellID> movable;
            std::ranges::copy_if(displayed, std::back_inserter(movable),
                                 [&](const CellID& id) { return isMovable(*cells.at(id)); });
            // Without a movable cell nothing in this scenario can change, so the remaining steps
            // would find the same.
            if (movable.empty()) {
                break;
            }
            const CellID id = movable[static_cast<std::size_t>(random.below(static_cast<int>(movable.size())))];
            const auto target = static_cast<std::int64_t>(random.below(static_cast<int>(displayed.size())));
            // The move yields a new placement and leaves the current one alone, so a rejected move
            // needs no undoing.
            const PaletteContentPlacement moved = placement.moveItem(id, target);
            // Clamped to the sections there are, as the layout does: a stored 0 counts as 1, and a
            // stored 99 with three sections as 3.
            const std::int64_t runningSection =
                std::min(scenario.configuration.sectionCount(),
                         std::max<std::int64_t>(scenario.configuration.runningApplicationSection, 1));
            if (!moved.movedItemID || !isExpressible(moved, runningSection)) {
                continue;
            }
            moved.applyToConfiguration(scenario.configuration);
            const PaletteContentLayout rebuilt = layoutOf(scenario);
            // Rebuilding can bring in cells the old layout did not have. emplace keeps the entries
            // already present and adds the new ones, so the failure text can name all of them.
            for (const Cell& cell : rebuilt.items) {
                cells.emplace(cell.id, &cell);
            }
            const std::vector<CellID> shown = displayedIDs(rebuilt);
            // Only the relative order of cells shown both before and after is compared, because
            // cells may appear or vanish as the running section changes.
            const auto expected = commonOrder(*moved.displayedItemIDs, shown);
            const auto actual = commonOrder(shown, *moved.displayedItemIDs);
            ++outcome.moves;
            // A divider may show or hide with the running section; every other cell stays on show.
            const bool lostCell = std::ranges::any_of(*moved.displayedItemIDs, [&](const CellID& shownBefore) {
                return !cells.at(shownBefore)->isDivider() && std::ranges::find(shown, shownBefore) == shown.end();
            });
            if (expected != actual || lostCell) {
                // The increment returns the old count, so the text is written for the first
                // failure alone while later ones still count.
                if (outcome.reordered++ == 0) {
                    outcome.firstFailure = "scenario " + std::to_string(run) + ", move " + std::to_string(step) +
                                           "\n  shown:   " + describe(displayed, cells) +
                                           "\n  moved:   " + describe(*moved.displayedItemIDs, cells) +
                                           "\n  rebuilt: " + describe(shown, cells);
                }
            }
            // Moves build on each other, so later steps also start from configurations that
            // earlier moves have written.
            layout = rebuilt;
        }
    }
    return outcome;
}

TEST(ContentPlacementRoundTrip, MovesOutsideEditModeComeBackInTheOrderTheUserMade) {
    const Outcome outcome =
        runRandomMoves({.seed = 20240611, .isEditing = false, .scenarios = 800, .movesPerScenario = 8});
    // Guards against a run that skips nearly everything and passes without checking much: 800
    // scenarios of 8 steps allow at most 6400 moves, and 4000 of them must be checked.
    EXPECT_GE(outcome.moves, 4000);
    EXPECT_EQ(outcome.reordered, 0) << outcome.firstFailure;
}

TEST(ContentPlacementRoundTrip, MovesInEditModeComeBackInTheOrderTheUserMade) {
    // In edit mode the saved applications are on show, so these moves can also pick and cross
    // them.
    const Outcome outcome = runRandomMoves({.seed = 7, .isEditing = true, .scenarios = 800, .movesPerScenario = 8});
    EXPECT_GE(outcome.moves, 4000);
    EXPECT_EQ(outcome.reordered, 0) << outcome.firstFailure;
}

// The smallest case of a move that used to come back reordered: a running section showing Gap
// (counted from the leading end) and Tool (from the trailing end) beside a hidden saved application.
TEST(ContentPlacementRoundTrip, ToolDraggedInFrontOfGapBesideASavedApplicationStaysInFront) {
    Scenario scenario;
    PaletteConfiguration& palette = scenario.configuration;
    palette.includesRunningApplications = true;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "Gap", 1),
                     pinnedItem(2, PaletteItemKind::folder, "Tool", -1)};
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    scenario.resolved = {resolvedItem(palette.items[0]), resolvedItem(palette.items[1])};
    const PaletteContentLayout layout = layoutOf(scenario);
    ASSERT_EQ(names(layout.items), (Names{"saved:com.example.saved", "Gap", "Tool"}));

    // The target counts displayed cells only. Those are Gap and Tool, so 0 puts Tool before Gap,
    // while the hidden saved cell keeps the front. palette refers to the scenario's configuration,
    // so the rebuild below sees the change.
    currentPlacement(layout, false).moveItem(CellID::paletteItem(uuidNumber(2)), 0).applyToConfiguration(palette);

    const PaletteContentLayout rebuilt = layoutOf(scenario);
    EXPECT_EQ(names(rebuilt.items), (Names{"saved:com.example.saved", "Tool", "Gap"}));
}

} // namespace
} // namespace zelmar
