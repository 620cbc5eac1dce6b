/*
 * Checks how a running application without a pinned item is kept in the palette by giving it one.
 * The caller supplies the new item and the application's URL, and the model works out the saved
 * position from the cell's present place, so that nothing moves on screen. Afterwards the
 * application holds the item and any position it had claimed is gone. The tests vary the side from
 * which positions are counted, then the descriptors that must be refused.
 */
#include "palette_model/running_application_keeping.h"

#include <gtest/gtest.h>

#include "palette_model/palette_model.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

class KeepingRunningApplication : public PaletteModelTest {
protected:
    // A (leading), R1 R2 R3 running without pinned items, B (trailing): five candidates.
    std::shared_ptr<PaletteModel> makeRunningPalette(std::int64_t layoutStartPosition,
                                                     ApplicationPositions positions = {}) {
        PaletteConfiguration palette = makePalette(
            {pinnedItem(1, PaletteItemKind::folder, "A", 1), pinnedItem(2, PaletteItemKind::folder, "B", -1)});
        palette.runningApplicationLayoutStartPosition = layoutStartPosition;
        palette.runningApplicationPositions = std::move(positions);
        runApplications(3);
        return makeResolvedModel(palette);
    }

    // ID 9 is not used by A or B, so the tests can find the new item by it wherever it was
    // inserted.
    PaletteItem newItem() const { return pinnedItem(9, PaletteItemKind::app, "R2"); }
    // Refers to an element of the fixture's list, so the palette has to be made first and the list
    // must not be replaced while the reference is in use.
    const RunningApplicationDescriptor& r2() const { return ownership_->runningApplications[1]; }
};

TEST_F(KeepingRunningApplication, TheThirdOfFiveCandidatesBecomesThePinnedItemInThirdPlace) {
    auto model = makeRunningPalette(1);
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R2", "run:R3", "B"}));
    EXPECT_TRUE(model->canKeepRunningApplication(r2()));

    EXPECT_TRUE(model->keepRunningApplication(r2(), newItem(),
                                              Url::fileURL("/Applications/R2.app", DirectoryHint::isDirectory)));

    const auto& items = model->configuration().items;
    ASSERT_EQ(items.size(), 3U);
    // The stored order is A, R2, B. R1 and R3 are cells without items, so R2 is item 1 although it
    // is cell 2.
    EXPECT_EQ(items[1].id, uuidNumber(9));
    // Counted over all cells from the leading side: A is 1, R1 is 2 and R2 is 3. Counting the
    // items alone would give 2 and move the cell.
    EXPECT_EQ(items[1].savedPosition, 3);
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "R2", "run:R3", "B"}));
    // Shown by its new item, at once.
    const Cell& kept = model->presentationItems()[2];
    EXPECT_TRUE(kept.isRunningApplication());
    EXPECT_TRUE(kept.hasPaletteItem());
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_EQ(ownership_->itemHolders.at(uuidNumber(9)), RunningApplicationLifetime::of(r2()));
    EXPECT_EQ(storedPalette()->items.size(), 3U);
    // R2 now has its item, so it cannot be kept a second time.
    EXPECT_FALSE(model->canKeepRunningApplication(r2()));
}

TEST_F(KeepingRunningApplication, ATrailingLayoutCountsThePositionFromTheEnd) {
    // A start position of -1 lays the applications out from the trailing end, which reverses their
    // order.
    auto model = makeRunningPalette(-1);
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R3", "run:R2", "run:R1", "B"}));

    EXPECT_TRUE(model->keepRunningApplication(r2(), newItem(),
                                              Url::fileURL("/Applications/R2.app", DirectoryHint::isDirectory)));

    const auto stored = std::ranges::find(model->configuration().items, uuidNumber(9), &PaletteItem::id);
    ASSERT_NE(stored, model->configuration().items.end());
    // From the end, B is -1, R1 is -2 and R2 is -3, so the saved position is negative like the
    // layout's start.
    EXPECT_EQ(stored->savedPosition, -3);
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R3", "R2", "run:R1", "B"}));
}

TEST_F(KeepingRunningApplication, AClaimKeepsTheSideOfItsOwnPositionAndLosesItsClaim) {
    auto model = makeRunningPalette(1, {{"com.example.R2", -2}});
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R3", "run:R2", "B"}));

    EXPECT_TRUE(model->keepRunningApplication(r2(), newItem(),
                                              Url::fileURL("/Applications/R2.app", DirectoryHint::isDirectory)));

    const auto stored = std::ranges::find(model->configuration().items, uuidNumber(9), &PaletteItem::id);
    ASSERT_NE(stored, model->configuration().items.end());
    // The layout starts from the leading side, which would make R2 position 4. Its own claim of -2
    // decides the side instead, and B at -1 confirms the count.
    EXPECT_EQ(stored->savedPosition, -2);
    // The item's saved position replaces the claim. Keeping both would leave two records of where
    // the same application belongs.
    EXPECT_TRUE(model->configuration().runningApplicationPositions.empty());
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:R3", "R2", "B"}));
}

TEST_F(KeepingRunningApplication, ApplicationsThatAreNotShownAloneAreRefused) {
    auto model = makeRunningPalette(1);
    RunningApplicationDescriptor anonymous = r2();
    // Without a bundle identifier the application cannot be kept, and the question and the action
    // must agree on that.
    anonymous.id.bundleIdentifier.reset();
    EXPECT_FALSE(model->canKeepRunningApplication(anonymous));
    EXPECT_FALSE(model->keepRunningApplication(anonymous, newItem(),
                                               Url::fileURL("/Applications/R2.app", DirectoryHint::isDirectory)));
    RunningApplicationDescriptor elsewhere = r2();
    // The bundle identifier still matches R2, but no shown cell belongs to process 999, so a
    // matching identifier alone is not enough.
    elsewhere.id.processIdentifier = 999;
    EXPECT_FALSE(model->keepRunningApplication(elsewhere, newItem(),
                                               Url::fileURL("/Applications/R2.app", DirectoryHint::isDirectory)));
    // Neither refusal may leave the new item behind: A and B are still the whole list.
    EXPECT_EQ(model->configuration().items.size(), 2U);
}

} // namespace
} // namespace zelmar
