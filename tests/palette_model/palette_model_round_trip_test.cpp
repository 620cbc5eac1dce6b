#include "palette_model/palette_model.h"

#include <gtest/gtest.h>

#include <random>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

// Moves made the way the palette's editing code makes them: the model's placement with one cell
// moved, written into a copy of the configuration and assigned. The model reconciles through the
// store, recomputes, and (in edit mode) stores the positions its cells imply; the user's order must
// come back.
class PaletteModelRoundTrip : public PaletteModelTest {
protected:
    // One section: folders and pinned applications (R1 and R4 running), R2 and R3 running without
    // pinned items, R5 holding a claim, and two quit applications with positions on both sides.
    std::shared_ptr<PaletteModel> makeMixedPalette() {
        PaletteConfiguration palette = makePalette(
            {pinnedItem(1, PaletteItemKind::folder, "F1", 1), pinnedItem(2, PaletteItemKind::app, "R1", 2),
             pinnedItem(3, PaletteItemKind::folder, "F2", -1), pinnedItem(4, PaletteItemKind::app, "R4", -2),
             pinnedItem(5, PaletteItemKind::folder, "F3", 3)});
        palette.runningApplicationPositions = {
            {"com.example.R5", -3}, {"com.example.saved1", 2}, {"com.example.saved2", -1}};
        runApplications(5);
        auto model = makeModel(palette);
        model->setAvailableRunningApplications(ownership_->runningApplications);
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : palette.items) {
            const bool isApplication = item.kind == PaletteItemKind::app;
            resolved.push_back(resolvedItem(
                item, isApplication ? std::optional("com.example." +
                                                    Url::fileURL(item.path).deletingPathExtension().lastPathComponent())
                                    : std::nullopt));
        }
        model->setResolvedItems(resolved);
        return model;
    }

    static std::vector<CellID> shownIDs(const PaletteModel& model) {
        std::vector<CellID> ids;
        for (const Cell& cell : model.presentationItems()) {
            ids.push_back(cell.id);
        }
        return ids;
    }

    // The order of the identifiers both lists hold.
    static std::vector<CellID> commonOrder(const std::vector<CellID>& ids, const std::vector<CellID>& others) {
        std::vector<CellID> result;
        std::ranges::copy_if(ids, std::back_inserter(result),
                             [&](const CellID& id) { return std::ranges::find(others, id) != others.end(); });
        return result;
    }

    // Runs the item transitions the change began to their end, as the palette's views do.
    static void finishTransitions(PaletteModel& model) {
        for (int guard = 0; guard < 10 && model.itemTransitions().presentation(); ++guard) {
            const std::uint64_t generation = model.itemTransitions().presentation()->generation;
            model.startItemTransition(generation);
            model.completeItemTransition(generation);
        }
        ASSERT_FALSE(model.itemTransitions().presentation());
    }

    struct Outcome {
        int moves = 0;
        int reordered = 0;
    };

    // Counts the moves made and those that did not come back in the user's order.
    Outcome runMoves(PaletteModel& model, std::uint32_t seed, int attempts) {
        std::mt19937 random(seed);
        Outcome outcome;
        for (int step = 0; step < attempts; ++step) {
            const PaletteContentPlacement placement = model.makeContentPlacement();
            std::vector<CellID> movable;
            for (const Cell& cell : model.presentationItems()) {
                if (cell.hasPaletteItem() || cell.applicationClaimKey) {
                    movable.push_back(cell.id);
                }
            }
            const CellID id = movable[random() % movable.size()];
            const auto target = static_cast<std::int64_t>(random() % model.presentationItems().size());
            const PaletteContentPlacement moved = placement.moveItem(id, target);
            if (!moved.movedItemID) {
                continue;
            }
            PaletteConfiguration configuration = model.configuration();
            moved.applyToConfiguration(configuration);
            model.setConfiguration(configuration);
            finishTransitions(model);
            const std::vector<CellID> shown = shownIDs(model);
            const bool kept =
                commonOrder(*moved.displayedItemIDs, shown) == commonOrder(shown, *moved.displayedItemIDs);
            const bool lost = std::ranges::any_of(*moved.displayedItemIDs, [&](const CellID& before) {
                return std::ranges::find(shown, before) == shown.end();
            });
            ++outcome.moves;
            outcome.reordered += !kept || lost ? 1 : 0;
        }
        return outcome;
    }
};

TEST_F(PaletteModelRoundTrip, RandomMovesOutsideEditModeComeBackInTheUsersOrder) {
    LogCapture quiet;
    auto model = makeMixedPalette();
    ASSERT_GE(model->presentationItems().size(), 8U);

    const Outcome outcome = runMoves(*model, 11, 400);
    EXPECT_GE(outcome.moves, 300);
    EXPECT_EQ(outcome.reordered, 0);
    EXPECT_EQ(storedPalette()->items.size(), 5U);
}

TEST_F(PaletteModelRoundTrip, RandomMovesInEditModeComeBackInTheUsersOrder) {
    LogCapture quiet;
    auto model = makeMixedPalette();
    model->setEditingMode(EditingMode::plain());
    ASSERT_GE(model->presentationItems().size(), 10U);

    const Outcome outcome = runMoves(*model, 12, 400);
    EXPECT_GE(outcome.moves, 300);
    EXPECT_EQ(outcome.reordered, 0);
}

} // namespace
} // namespace zelmar
