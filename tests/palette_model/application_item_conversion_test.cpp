/*
 * Checks how a palette turns a pinned item of a running application into a claim by that
 * application on a position. The fixture builds a settled model in edit mode with five cells, and
 * the tests then convert the middle one by the identifier of its item. A successful conversion
 * moves data between several places at once: the item leaves the configuration and the store, a
 * position is recorded under the bundle identifier, and the ownership double gains a claim holder.
 * The remaining tests hold the refusals, where the configuration keeps its items or the model
 * offers no conversion.
 */
#include "palette_model/application_item_conversion.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "palette_model/palette_model.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

// The list in ownership_ and the list handed to the model must agree, so tests change the first
// and then pass it on again.
class ConvertingApplicationItems : public PaletteModelTest {
protected:
    // A, R1, Mail (pinned and running), R3, B: five candidates of the running-application section.
    std::shared_ptr<PaletteModel>
    makeMailPalette(ApplicationCustomizationOverride override = ApplicationCustomizationOverride::resolved()) {
        PaletteConfiguration palette =
            makePalette({pinnedItem(1, PaletteItemKind::folder, "A", 1), pinnedItem(2, PaletteItemKind::app, "Mail", 3),
                         pinnedItem(3, PaletteItemKind::folder, "B", -1)});
        ownership_->runningApplications = {runningApplication("com.example.r1", 101, 1, "R1"),
                                           runningApplication("com.example.mail", 102, 2, "Mail"),
                                           runningApplication("com.example.r3", 103, 3, "R3")};
        // Gives Mail a stored customization, so that a conversion has something to remove from the
        // store along with the item.
        store_->storeItemCustomization(testing::makeItemCustomization(5, palette.id, uuidNumber(2)));
        auto model = makeModel(palette);
        model->setAvailableRunningApplications(ownership_->runningApplications);
        model->setResolvedItems({resolvedItem(palette.items[0]),
                                 resolvedItem(palette.items[1], "com.example.mail", std::move(override)),
                                 resolvedItem(palette.items[2])});
        model->setEditingMode(EditingMode::plain());
        // Finishes the transition left by the setup under its current generation, so a
        // presentation found after a conversion would come from the conversion itself.
        model->completeItemTransition(model->itemTransitions().generation());
        return model;
    }

    // Finds Mail by its place, index 2, which holds only while the order is A, R1, Mail, R3, B.
    // Fetch the cell again after a change to the model.
    const Cell& mailCell(const PaletteModel& model) { return model.presentationItems().at(2); }

    RecordingItemStore itemStore_;
};

TEST_F(ConvertingApplicationItems, TheThirdOfFiveCandidatesBecomesAClaimAtThirdPlace) {
    auto model = makeMailPalette();
    ASSERT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "Mail", "run:R3", "B"}));
    EXPECT_TRUE(model->offersPinnedApplicationPositions(mailCell(*model)));
    EXPECT_TRUE(model->canConvertApplicationItem(mailCell(*model)));

    // With no position given, the place is counted from the start: index 2 of the five cells
    // becomes position 3.
    EXPECT_TRUE(model->convertApplicationItemToRunningApplication(uuidNumber(2), std::nullopt, itemStore_));

    EXPECT_EQ(model->configuration().items.size(), 2U);
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{"com.example.mail", 3}}));
    // The order of the cells stays the same, but Mail is now drawn from the running application
    // instead of from a pinned item.
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:Mail", "run:R3", "B"}));
    EXPECT_FALSE(model->itemTransitions().presentation());
    EXPECT_FALSE(store_->findItemCustomization(ItemCustomizationTarget::paletteItem(model->id(), uuidNumber(2))));
    EXPECT_TRUE(ownership_->claimHolders.contains("com.example.mail"));
    EXPECT_EQ(itemStore_.cancelledPalettes, (std::vector<Uuid>{model->id()}));
    EXPECT_EQ(storedPalette()->items.size(), 2U);
}

TEST_F(ConvertingApplicationItems, APositionFromTheEndKeepsThePlaceCountedFromTheEnd) {
    auto model = makeMailPalette();
    // The -1 selects counting from the end and is not stored as it stands. Mail is third from the
    // end of five cells, so the claim becomes -3.
    EXPECT_TRUE(model->convertApplicationItemToRunningApplication(uuidNumber(2), -1, itemStore_));
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{"com.example.mail", -3}}));
    EXPECT_EQ(names(model->presentationItems()), (Names{"A", "run:R1", "run:Mail", "run:R3", "B"}));
}

TEST_F(ConvertingApplicationItems, AnItemThatIsNotShownIsNotConvertedAndTheFailureIsLogged) {
    auto model = makeMailPalette();
    LogCapture capture;
    EXPECT_FALSE(model->convertApplicationItemToRunningApplication(uuidNumber(8), std::nullopt, itemStore_));
    EXPECT_EQ(model->configuration().items.size(), 3U);
    // A refused conversion must not reach the item store, so no cancellation is recorded for the
    // palette.
    EXPECT_TRUE(itemStore_.cancelledPalettes.empty());
    EXPECT_EQ(capture.messages("items"),
              (std::vector<std::string>{"Could not convert application item 00000000-0000-0000-0000-000000000008 to a "
                                        "running application in palette 00000000-0000-0000-0000-000000000001"}));
}

TEST_F(ConvertingApplicationItems, AnUnsettledIdentityIsNotConvertedButStillOffersPositions) {
    // The holder is entered before the model is built, so that item 2 counts as running although
    // its customization is still pending. This separates the two questions: positions need a
    // running application, a conversion also needs a settled identity.
    ownership_->itemHolders.emplace(
        uuidNumber(2), RunningApplicationLifetime::of(runningApplication("com.example.mail", 102, 2, "Mail")));
    auto model = makeMailPalette(ApplicationCustomizationOverride::pending());
    ASSERT_TRUE(mailCell(*model).isRunningApplication());
    EXPECT_TRUE(model->offersPinnedApplicationPositions(mailCell(*model)));
    EXPECT_FALSE(model->canConvertApplicationItem(mailCell(*model)));
    LogCapture capture;
    EXPECT_FALSE(model->convertApplicationItemToRunningApplication(uuidNumber(2), std::nullopt, itemStore_));
    EXPECT_EQ(capture.messages("items").size(), 1U);
}

TEST_F(ConvertingApplicationItems, NothingIsOfferedOutsideEditModeOrForApplicationsThatDoNotRun) {
    auto model = makeMailPalette();
    model->setEditingMode(std::nullopt);
    EXPECT_FALSE(model->offersPinnedApplicationPositions(mailCell(*model)));
    EXPECT_FALSE(model->canConvertApplicationItem(mailCell(*model)));

    model->setEditingMode(EditingMode::plain());
    // Index 1 of the running list is Mail, between R1 and R3. The model learns of its end only
    // through the call that follows.
    ownership_->runningApplications.erase(ownership_->runningApplications.begin() + 1);
    model->setAvailableRunningApplications(ownership_->runningApplications);
    model->recomputePresentation({.animated = false});
    const Cell* pinned = nullptr;
    for (const Cell& cell : model->presentationItems()) {
        // Cells of applications that merely run carry no palette item, so this is asked before the
        // item is read.
        if (cell.hasPaletteItem() && cell.pinnedItem()->id == uuidNumber(2)) {
            pinned = &cell;
        }
    }
    ASSERT_TRUE(pinned);
    EXPECT_FALSE(pinned->isRunningApplication());
    EXPECT_FALSE(model->canConvertApplicationItem(*pinned));
}

} // namespace
} // namespace zelmar
