/*
 * Checks the previews shown while a cell is dragged, for running applications and for pinned items
 * in edit mode. A drag is started, updated with a gap or position, and ended with or without a
 * commit. A committed running application drag writes a position into the configuration under the
 * application's key, whereas an item drag hands its result back to the caller. Both kinds share
 * the intent and the revision in previews(), so one must not disturb the other and an end has to
 * leave nothing behind.
 */
#include "palette_model/positions/position_preview.h"

#include <gtest/gtest.h>

#include "foundation/observation/observation_tracking.h"
#include "palette_model/palette_model.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

// A (leading folder), R1 R2 R3 running without pinned items, B (trailing folder).
class PositionPreviewTest : public PaletteModelTest {
protected:
    // A and B are pinned at positions 1 and -1, the two ends of the section. The start position 1
    // lays the applications out from the leading side, so without claims the cells read A R1 R2 R3
    // B. The positions argument adds claims by application key.
    std::shared_ptr<PaletteModel> makeRunningPalette(ApplicationPositions positions = {}) {
        PaletteConfiguration palette = makePalette(
            {pinnedItem(1, PaletteItemKind::folder, "A", 1), pinnedItem(2, PaletteItemKind::folder, "B", -1)});
        palette.runningApplicationLayoutStartPosition = 1;
        palette.runningApplicationPositions = std::move(positions);
        runApplications(3);
        return makeResolvedModel(palette);
    }

    // Numbers start at 1, so running(3) reads element 2. The applications have to exist already,
    // which means that a palette must be made first.
    CellID running(int number) const {
        return CellID::runningApplication(ownership_->runningApplications[number - 1].id);
    }
    // The key under which a running application's position is stored; some tests pass it in
    // capitals to check that the spelling's case does not matter.
    static std::string key(int number) { return "com.example.R" + std::to_string(number); }

    // Drags R`number` to gap `index` of the displayed cells without it, asking for `position`.
    void drag(PaletteModel& model, int number, std::int64_t position, std::int64_t index) {
        model.startRunningApplicationPositionPreview(std::nullopt, running(number));
        model.updateRunningApplicationPositionPreview(position, key(number), running(number), index);
    }

    // A drag leaves three traces: the active flag, the intent and the previewed positions. They
    // are checked together because clearing one alone would let a finished drag affect the next.
    static void expectIdle(const PaletteModel& model) {
        EXPECT_FALSE(model.previews().isRunningApplicationDragActive());
        EXPECT_FALSE(model.previews().intent());
        EXPECT_FALSE(model.previews().runningApplicationPositionPreview());
    }
};

// Positions count every cell of the section: R3 after A is the second.
TEST_F(PositionPreviewTest, ARunningApplicationDroppedOnAGapStoresItsPositionWithoutAnimating) {
    auto model = makeRunningPalette();
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R2", "run:R3", "B"}));

    // Gap 1 of A R1 R2 B lies between A and R1. A is position 1, so the dropped R3 takes position
    // 2.
    drag(*model, 3, 2, 1);
    ASSERT_TRUE(model->previews().runningApplicationPositionPreview());
    EXPECT_EQ(model->previews().runningApplicationPositionPreview()->at(key(3)), 2);
    EXPECT_EQ(model->previewedRunningApplicationPosition(model->presentationItems()[3]), 2);

    EXPECT_TRUE(model->endRunningApplicationPositionPreview(true));

    // R3 alone gets a stored position. R1 and R2 are still laid out automatically and move along
    // behind it.
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{key(3), 2}}));
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R3", "run:R1", "run:R2", "B"}));
    // The user has already seen the cell at its new place during the drag, so the commit must not
    // leave a transition that would play the move again.
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_EQ(storedPalette()->runningApplicationPositions, (ApplicationPositions{{key(3), 2}}));
    expectIdle(*model);
}

TEST_F(PositionPreviewTest, EndingARunningApplicationDragReportsWhetherItCommittedAndAlwaysClears) {
    struct Case {
        const char* name;
        bool starts;
        bool commit;
        std::string claimKey;
        bool committed;
        ApplicationPositions stored;
    };
    const Case cases[] = {
        {"no drag", false, true, key(3), false, {}},
        {"without commit", true, false, key(3), false, {}},
        // A claim key naming another application than the dragged cell's gives no calculation.
        {"another application's key", true, true, key(2), false, {}},
        {"commit", true, true, key(3), true, {{key(3), 2}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A committing case changes the configuration, so a new model is made for each row to keep
        // an earlier position out of the next one.
        auto model = makeRunningPalette();
        // The "no drag" row goes straight to the end call, which must return false even though a
        // commit is asked for.
        if (test.starts) {
            model->startRunningApplicationPositionPreview(std::nullopt, running(3));
            model->updateRunningApplicationPositionPreview(2, test.claimKey, running(3), 1);
        }
        EXPECT_EQ(model->endRunningApplicationPositionPreview(test.commit), test.committed);
        EXPECT_EQ(model->configuration().runningApplicationPositions, test.stored);
        expectIdle(*model);
    }
}

TEST_F(PositionPreviewTest, ACommitThatChangesNothingStillCountsAndStoresNothing) {
    // R1 claims position 1 and so comes before A, which is also pinned at 1.
    auto model = makeRunningPalette({{key(1), 1}});
    ASSERT_EQ(names(model->presentationItems()), (Names{"run:R1", "A", "run:R2", "run:R3", "B"}));
    // A copy, so that later changes in the model cannot reach the value it is compared with.
    const PaletteConfiguration before = model->configuration();
    const CellID claim = model->presentationItems()[0].id;

    model->startRunningApplicationPositionPreview(std::nullopt, claim);
    // Without R1 the cells are A R2 R3 B, and gap 0 is position 1, exactly what R1 already has.
    // The drop is valid, so the end reports a commit although the configuration stays equal.
    model->updateRunningApplicationPositionPreview(1, key(1), claim, 0);
    EXPECT_TRUE(model->endRunningApplicationPositionPreview(true));

    EXPECT_EQ(model->configuration(), before);
    expectIdle(*model);
}

TEST_F(PositionPreviewTest, ACommittedClaimDropsTheDeferredExclusionsOfItsApplicationUnderAnySpelling) {
    auto model = makeRunningPalette();
    PaletteConfiguration configuration = model->configuration();
    // The entry for R3 is spelled in capitals while the drag uses "com.example.R3", so it is
    // dropped only if keys are compared without regard to case. The entry for R2 must survive, as
    // R2 is not the application being committed.
    configuration.deferredRunningApplicationClaimExclusions = {{"COM.EXAMPLE.R3", {"x"}}, {key(2), {"y"}}};
    model->setConfiguration(configuration);

    drag(*model, 3, 2, 1);
    ASSERT_TRUE(model->endRunningApplicationPositionPreview(true));

    EXPECT_EQ(model->configuration().deferredRunningApplicationClaimExclusions, (ClaimExclusions{{key(2), {"y"}}}));
}

TEST_F(PositionPreviewTest, TheSameUpdateTwiceInvalidatesOnceAndAnEndAlwaysInvalidates) {
    auto model = makeRunningPalette();
    model->startRunningApplicationPositionPreview(std::nullopt, running(3));
    model->updateRunningApplicationPositionPreview(1, key(3), running(3), 1);
    // Taken after the first update, so the start and that update are not part of the differences
    // measured below.
    const std::uint64_t afterFirst = model->previews().applicationPositionPreviewRevision();

    // Every argument equals the previous call's, so there is nothing to redraw and the revision
    // stays put. The next call changes the position and the gap together and still counts as one
    // step.
    model->updateRunningApplicationPositionPreview(1, key(3), running(3), 1);
    EXPECT_EQ(model->previews().applicationPositionPreviewRevision(), afterFirst);
    model->updateRunningApplicationPositionPreview(2, key(3), running(3), 2);
    EXPECT_EQ(model->previews().applicationPositionPreviewRevision(), afterFirst + 1);

    // Clears the drag first, so that the end being observed below finds no preview to remove.
    model->endApplicationPositionPreview();
    int shownChanges = 0;
    // Watches the previewed positions, not the revision. The second end must advance the revision
    // without notifying this observer, because what it reads was empty before and after.
    auto tracking = withObservationTracking([&] { model->previews().runningApplicationPositionPreview(); },
                                            [&] { ++shownChanges; });
    const std::uint64_t afterEnd = model->previews().applicationPositionPreviewRevision();
    model->endApplicationPositionPreview();
    EXPECT_EQ(shownChanges, 0);
    EXPECT_GT(model->previews().applicationPositionPreviewRevision(), afterEnd);
}

TEST_F(PositionPreviewTest, UpdatesWithoutARunningDragOrForACellWithoutAClaimChangeNothing) {
    auto model = makeRunningPalette();
    const std::uint64_t revision = model->previews().applicationPositionPreviewRevision();
    // No start came before this, so the update must return before it touches the revision or
    // records an intent.
    model->updateRunningApplicationPositionPreview(1, key(3), running(3), 1);
    EXPECT_EQ(model->previews().applicationPositionPreviewRevision(), revision);
    expectIdle(*model);

    // A start on a cell the palette does not show stops, and so do the updates after it.
    model->startRunningApplicationPositionPreview(std::nullopt, CellID::handoff());
    model->updateRunningApplicationPositionPreview(1, key(3), running(3), 1);
    expectIdle(*model);
}

TEST_F(PositionPreviewTest, AStartWithoutACellTakesTheFirstMatchingCellWithAFixedPosition) {
    // R2 is the one application with a stored position, which makes its cell the match that a
    // later update has to find by key.
    auto model = makeRunningPalette({{key(2), 2}});
    // With neither an item nor a cell named, the drag still becomes active; which cell it concerns
    // is settled by the key in the update.
    model->startRunningApplicationPositionPreview(std::nullopt, std::nullopt);
    ASSERT_TRUE(model->previews().isRunningApplicationDragActive());

    model->updateRunningApplicationPositionPreview(1, "COM.EXAMPLE.R2", std::nullopt, 1);

    ASSERT_TRUE(model->previews().intent());
    // The expected ID is taken from the presented cell found by name, so the test does not assume
    // how a cell with a fixed position is identified.
    const auto claim = std::ranges::find(model->presentationItems(), "run:R2", cellName);
    ASSERT_NE(claim, model->presentationItems().end());
    EXPECT_EQ(model->previews().intent()->draggedItemID, claim->id);
}

TEST_F(PositionPreviewTest, TheBoundaryNamesTheCellsAfterTheGapWithoutTheDraggedOne) {
    auto model = makeRunningPalette();
    // The cells A R1 R2 B that remain once R3 is taken out, in the order shown. Gap indexes refer
    // to this list and not to the five cells on screen.
    const std::vector<CellID> all = {CellID::paletteItem(uuidNumber(1)), running(1), running(2),
                                     CellID::paletteItem(uuidNumber(2))};
    struct Case {
        std::int64_t index;
        std::vector<CellID> following;
        bool appends;
    };
    // Index -5 is held at 0, so all four cells follow. Index 2 lies between R1 and R2 and leaves
    // two. Index 4 equals the number of cells and 40 is held there, so none follows, and the
    // boundary says that it appends.
    const Case cases[] = {
        {-5, all, false},
        {2, {running(2), CellID::paletteItem(uuidNumber(2))}, false},
        {4, {}, true},
        {40, {}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        // The requested position is 1 throughout; just the index varies, which shows that the
        // boundary comes from the index.
        drag(*model, 3, 1, test.index);
        ASSERT_TRUE(model->previews().intent());
        EXPECT_EQ(model->previews().intent()->boundary.followingItemIDs, test.following);
        EXPECT_EQ(model->previews().intent()->boundary.appends, test.appends);
        // Ends without a commit, so the next row starts with the same cells and no intent left
        // over.
        model->endApplicationPositionPreview();
    }
}

TEST_F(PositionPreviewTest, ADerivedIndexPutsTheGapWhereThePositionFallsInTheSection) {
    auto model = makeRunningPalette();
    // Without R3 the section shows A R1 R2 B; -1 is after B, 2 is before R1.
    const struct {
        std::int64_t position;
        std::vector<CellID> following;
    } cases[] = {
        {2, {running(1), running(2), CellID::paletteItem(uuidNumber(2))}},
        {-1, {}},
        {-1'000'000, {CellID::paletteItem(uuidNumber(1)), running(1), running(2), CellID::paletteItem(uuidNumber(2))}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.position);
        model->startRunningApplicationPositionPreview(std::nullopt, running(3));
        // The final true asks for the gap to be derived from the position, and the index 0 is then
        // ignored. Position 2 shows this: index 0 would leave A among the following cells, but the
        // derived gap 1 leaves R1 R2 B.
        model->updateRunningApplicationPositionPreview(test.position, key(3), running(3), 0, true);
        ASSERT_TRUE(model->previews().intent());
        EXPECT_EQ(model->previews().intent()->boundary.followingItemIDs, test.following);
        // Clears the intent before the next row, so that a start or update that did nothing could
        // not pass on the previous boundary.
        model->endApplicationPositionPreview();
    }
}

TEST(GapIndexForApplicationPosition, CountsTheRunningSectionFromTheSideOfThePosition) {
    const PaletteItem a = pinnedItem(1, PaletteItemKind::folder, "A");
    const PaletteItem divider = pinnedItem(2, PaletteItemKind::divider);
    const PaletteItem b = pinnedItem(3, PaletteItemKind::folder, "B");
    const PaletteItem c = pinnedItem(4, PaletteItemKind::folder, "C");
    // A | B C handoff
    const std::vector<Cell> cells = {itemCell(a), itemCell(divider), itemCell(b), itemCell(c), handoffCell()};
    // B is at index 2 and C at 3, so section 2 offers gaps 2 to 4. Position 1 is gap 2, 2 is gap
    // 3, and 3 or 99 is gap 4, before the Handoff cell. Negative positions count back: -1 is 4, -2
    // is 3, -3 is 2. Zero acts like -1. The smallest integer has no positive counterpart, so it
    // must be limited without being negated.
    const struct {
        std::int64_t section;
        std::int64_t position;
        PresentationItemIDs excluded;
        std::int64_t gap;
    } cases[] = {
        {2, 1, {}, 2},
        {2, 2, {}, 3},
        {2, 3, {}, 4},
        {2, 99, {}, 4},
        {2, -1, {}, 4},
        {2, -2, {}, 3},
        {2, -3, {}, 2},
        {2, std::numeric_limits<std::int64_t>::min(), {}, 2},
        {2, 0, {}, 4},
        {2, 2, {CellID::paletteItem(b.id)}, 4},
        {1, -1, {}, 1},
        {1, 1, {}, 0},
        // Sections beyond those shown are the last one.
        {9, 1, {}, 2},
        {-4, 1, {}, 0},
    };
    // Excluded cells are not counted but still take up an index. With B excluded, C is the
    // section's first cell, so position 2 comes after C, which is gap 4 of the full list and not
    // 3.
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << "section " << test.section << ", position " << test.position);
        EXPECT_EQ(gapIndexForApplicationPosition(cells, test.section, test.position, test.excluded), test.gap);
    }
    // With no cells there is a single gap, so the result is 0 whatever the section and position
    // ask for.
    EXPECT_EQ(gapIndexForApplicationPosition({}, 1, 3, {}), 0);
}

// Edit-mode drags of pinned cells: A B C D E handoff | F, dragging F.
class ItemPositionPreviewTest : public PaletteModelTest {
protected:
    std::shared_ptr<PaletteModel> makeEditingPalette() {
        std::vector<PaletteItem> items;
        const char* labels[] = {"A", "B", "C", "D", "E"};
        // The numbers become the item IDs, 1 to 5 for A to E, followed by 6 for the divider and 7
        // for F. The dragged cell below relies on F being 7.
        for (int number = 1; number <= 5; ++number) {
            items.push_back(pinnedItem(number, PaletteItemKind::folder, labels[number - 1]));
        }
        items.push_back(pinnedItem(6, PaletteItemKind::divider));
        items.push_back(pinnedItem(7, PaletteItemKind::folder, "F"));
        PaletteConfiguration palette = makePalette(items);
        palette.showsHandoffActivities = true;
        // Section 1 is the part before the divider, where the Handoff cell is shown after E.
        palette.runningApplicationSection = 1;
        auto model = makeModel(palette);
        // The Handoff cell appears because an activity is available as well as allowed by the
        // palette; the tests count on it at index 5.
        model->setAvailableHandoffActivity(
            HandoffActivityDescriptor{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::iPhone, std::nullopt});
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : palette.items) {
            resolved.push_back(resolvedItem(item));
        }
        model->setResolvedItems(resolved);
        model->setEditingMode(EditingMode::plain());
        return model;
    }
    // F is the last item and lies past the divider, so taking it out does not shift any index
    // before it.
    const CellID dragged = CellID::paletteItem(uuidNumber(7));
};

TEST_F(ItemPositionPreviewTest, NoGapRightAfterTheHandoffCellIsAllowed) {
    auto model = makeEditingPalette();
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "B", "C", "D", "E", "handoff", "|", "F"}));
    // Without F the Handoff cell is at index 5.
    const struct {
        std::int64_t gap;
        bool allowed;
    } cases[] = {{0, true}, {5, true}, {6, false}};
    // Gap 5 is just before the Handoff cell and is allowed, while gap 6 is between it and the
    // divider and is not. Gap 0 is an ordinary drop far from both.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.gap);
        model->startPaletteItemApplicationPositionPreview(dragged);
        model->updateApplicationPositionPreviewIntent(test.gap, false, 0, std::nullopt);
        // The commit flag is true in each row, so an empty result means that the gap was refused.
        EXPECT_EQ(model->endPaletteItemApplicationPositionPreview(true).has_value(), test.allowed);
        // A refused drag has to be cleared just like an accepted one, or the next row would start
        // with its intent.
        EXPECT_FALSE(model->previews().intent());
        EXPECT_FALSE(model->previews().runningApplicationPositionPreview());
    }
}

TEST_F(ItemPositionPreviewTest, WithoutCommitOrOutsideEditModeNothingIsReturnedOrShown) {
    auto model = makeEditingPalette();
    model->startPaletteItemApplicationPositionPreview(dragged);
    model->updateApplicationPositionPreviewIntent(0, false, 0, std::nullopt);
    // Gap 0 is accepted when committed, so the missing commit is what makes this result empty.
    EXPECT_FALSE(model->endPaletteItemApplicationPositionPreview(false));

    model->setEditingMode(std::nullopt);
    // Read after edit mode has ended, so that the comparison covers the two drag calls alone and
    // not the change of mode.
    const std::uint64_t revision = model->previews().applicationPositionPreviewRevision();
    model->startPaletteItemApplicationPositionPreview(dragged);
    model->updateApplicationPositionPreviewIntent(0, false, 0, std::nullopt);
    EXPECT_EQ(model->previews().applicationPositionPreviewRevision(), revision);
    EXPECT_FALSE(model->previews().intent());
    EXPECT_FALSE(model->previews().runningApplicationPositionPreview());
}

TEST_F(ItemPositionPreviewTest, AnItemDragChangesNothingWhileARunningApplicationDragIsActive) {
    auto model = makeEditingPalette();
    // Starts the other kind of drag, this time named by a pinned item's ID instead of a cell.
    model->startRunningApplicationPositionPreview(uuidNumber(1), std::nullopt);
    ASSERT_TRUE(model->previews().isRunningApplicationDragActive());
    const std::uint64_t revision = model->previews().applicationPositionPreviewRevision();

    // The intent is shared by both kinds of drag. If this update went through, it would overwrite
    // the state of the running application drag.
    model->updateApplicationPositionPreviewIntent(0, false, 0, std::nullopt);
    EXPECT_EQ(model->previews().applicationPositionPreviewRevision(), revision);
    // Ending the item drag must return nothing and must not clear the drag that is really active,
    // which the following line checks.
    EXPECT_FALSE(model->endPaletteItemApplicationPositionPreview(true));
    EXPECT_TRUE(model->previews().isRunningApplicationDragActive());
}

} // namespace
} // namespace zelmar
