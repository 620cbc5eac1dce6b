/*
 * Exercises the commands that fix or release an application's position, and the comparison that
 * tells whether two cells show the same application. The fixture builds a model with one folder
 * and one running application; tests then send a command by key or by cell and read back the
 * configuration, the stored palette or the laid-out cells. Commands by cell must still match what
 * the model shows, otherwise the configuration stays as it was.
 */
#include "palette_model/positions/application_position_command.h"

#include <gtest/gtest.h>

#include "foundation/observation/observation_tracking.h"
#include "palette_model/palette_model.h"
#include "support/palette/palette_model_fixture.h"

namespace zelmar {
namespace {

using namespace test_support;

class FixedApplicationPositions : public PaletteModelTest {
protected:
    // Ownership gets its running application before the model is made, and the model is then given
    // the same list and the resolved folder, so the layout has both cells before a test sends a
    // command. The exclusion key is in upper case on purpose: it has to match "com.example.mail"
    // without regard to case.
    std::shared_ptr<PaletteModel> makeClaimPalette(ApplicationPositions positions) {
        PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::folder, "A", 1)});
        palette.runningApplicationPositions = std::move(positions);
        palette.deferredRunningApplicationClaimExclusions = {{"COM.EXAMPLE.MAIL", {"x"}}};
        ownership_->runningApplications = {runningApplication("com.example.mail", 101, 1, "Mail")};
        auto model = makeModel(palette);
        model->setAvailableRunningApplications(ownership_->runningApplications);
        model->setResolvedItems({resolvedItem(palette.items[0])});
        return model;
    }

    const Cell& cellNamed(const PaletteModel& model, const std::string& name) {
        for (const Cell& cell : model.contentLayout().items) {
            if (cellName(cell) == name) {
                return cell;
            }
        }
        // Throwing ends the test at once with the missing name, as there is no cell to return a
        // reference to.
        throw std::runtime_error("no cell " + name);
    }
};

TEST_F(FixedApplicationPositions, FixingReplacesAnEquivalentKeyAndDropsDeferredExclusions) {
    auto model = makeClaimPalette({{"COM.Example.Mail", 1}});
    model->setApplicationPosition(2, "com.example.mail");
    // Comparing the whole map proves the old spelling is gone; adding the new key beside it would
    // leave two entries for one application.
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{"com.example.mail", 2}}));
    EXPECT_TRUE(model->configuration().deferredRunningApplicationClaimExclusions.empty());
    // A bundle key records no claim metadata.
    EXPECT_TRUE(model->configuration().runningApplicationClaimMetadata.empty());
    // The change has to reach the stored palette as well as the model's own configuration.
    EXPECT_EQ(storedPalette()->runningApplicationPositions, (ApplicationPositions{{"com.example.mail", 2}}));
}

// The saved application is not among the running ones, so only its position keeps a cell for it.
// Mail runs without a position and must stay in the row after the release.
TEST_F(FixedApplicationPositions, ReleasingAQuitApplicationRemovesItsSavedCellAndZeroMeansRelease) {
    auto model = makeClaimPalette({{"com.example.saved", 1}});
    model->setApplicationPosition(0, "com.example.saved");
    EXPECT_TRUE(model->configuration().runningApplicationPositions.empty());
    EXPECT_EQ(names(model->contentLayout().items), (Names{"A", "run:Mail"}));
}

TEST_F(FixedApplicationPositions, FixingACustomApplicationRecordsWhatItIs) {
    auto model = makeClaimPalette({});
    // The claim key comes from the custom identifier, not the bundle identifier, which this
    // application shares with the plain Mail one.
    const std::string key = ApplicationGroupingIdentifier::custom("work-mail").claimKey();
    RunningApplicationDescriptor custom = runningApplication("com.example.mail", 102, 2, "Work Mail");
    // The override has to be set before push_back, which copies the descriptor into the list.
    custom.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("work-mail");
    ownership_->runningApplications.push_back(custom);
    model->setAvailableRunningApplications(ownership_->runningApplications);
    // The presentation is recomputed with the new application in the list before the command looks
    // up its key.
    model->recomputePresentation({});

    model->setApplicationPosition(1, key);
    // ASSERT stops the test here if the key is absent, since at() on the next line would throw.
    ASSERT_TRUE(model->configuration().runningApplicationClaimMetadata.contains(key));
    EXPECT_EQ(model->configuration().runningApplicationClaimMetadata.at(key).localizedName, "Work Mail");
}

// Both altered cells are copies of the one on show, each with a single difference, so a rejection
// can only come from that difference. The untouched copy is sent last and must succeed, which
// shows the earlier commands were not ignored for some other reason.
TEST_F(FixedApplicationPositions, ACommandForACellThatNoLongerShowsItsApplicationDoesNothing) {
    auto model = makeClaimPalette({});
    Cell mail = cellNamed(*model, "run:Mail");
    Cell relaunched = mail;
    // The application on show has launch ordinal 1, so 7 stands for another launch of the same
    // bundle identifier.
    std::get<Cell::RunningApplication>(relaunched.content.edit()).application.edit().launchOrdinal = 7;
    model->setFixedApplicationPosition(1, relaunched);
    EXPECT_TRUE(model->configuration().runningApplicationPositions.empty());

    Cell pending = mail;
    // A pending override differs from the state on show, so the command is dropped even though the
    // launch is the same.
    std::get<Cell::RunningApplication>(pending.content.edit()).application.edit().applicationCustomizationOverride =
        ApplicationCustomizationOverride::pending();
    model->setFixedApplicationPosition(1, pending);
    EXPECT_TRUE(model->configuration().runningApplicationPositions.empty());

    model->setFixedApplicationPosition(1, mail);
    EXPECT_EQ(model->configuration().runningApplicationPositions, (ApplicationPositions{{"com.example.mail", 1}}));
}

TEST_F(FixedApplicationPositions, ACommandThatChangesNothingNotifiesNobody) {
    PaletteConfiguration palette = makePalette({pinnedItem(1, PaletteItemKind::folder, "A", 1)});
    auto model = makeModel(palette);
    model->setResolvedItems({resolvedItem(palette.items[0])});
    int notified = 0;
    // The first callback reads the configuration so that it is tracked; the second counts
    // notifications about it.
    auto tracking = withObservationTracking([&] { model->configuration(); }, [&] { ++notified; });
    // An empty position means release, and this key has no position to remove, so the count must
    // stay 0.
    model->setApplicationPosition(std::nullopt, "com.example.nothing");
    EXPECT_EQ(notified, 0);
}

// Walks through the ways two cells can match. A pinned cell matches by application whatever the
// launch, while two running cells need the same launch: 101 with ordinal 1 against 102 with
// ordinal 2 fails despite equal bundle identifiers.
TEST(ShowsSameApplication, PinnedCellsExplicitClaimsOrTheSameLaunch) {
    const Cell pinned = fileCell(resolvedItem(pinnedItem(1, PaletteItemKind::app, "Mail"), "com.example.mail"));
    const Cell running = runningCell(runningApplication("com.example.mail", 101, 1, "Mail"));
    Cell relaunched = runningCell(runningApplication("com.example.mail", 102, 2, "Mail"));
    EXPECT_TRUE(showsSameApplication(pinned, relaunched));
    EXPECT_TRUE(showsSameApplication(running, running));
    EXPECT_FALSE(showsSameApplication(running, relaunched));
    Cell claimA = savedCell("com.example.mail", 1);
    claimA.applicationClaimKey = "com.example.mail";
    // The key is added only after the check above, so that one compares launches alone. With equal
    // claim keys on both sides, a saved cell and a running one now match.
    relaunched.applicationClaimKey = "com.example.mail";
    EXPECT_TRUE(showsSameApplication(claimA, relaunched));
    // An equal bundle identifier is not enough for two saved cells that were given no claim key
    // here.
    EXPECT_FALSE(showsSameApplication(savedCell("com.example.mail"), savedCell("com.example.mail")));
}

} // namespace
} // namespace zelmar
