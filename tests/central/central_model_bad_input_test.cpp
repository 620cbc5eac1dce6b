// Inputs that arrive at awkward moments: the central model keeps no stale model, leaks nothing and
// does not crash (these run under the address sanitizer too).

#include "support/central/central_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Puts the central model through short-lived launches, late results, a display lost in the middle
// of a notification, and a large layout. Most of these tests store palettes, make the model,
// disturb it, and then compare its cells with the monitor's list of running applications. The
// stored palettes come first and the model second, and pending work is run before the cells are
// read. Detaching a display and forgetting its record are separate steps with different results:
// models survive the first and go with the second.
class CentralModelBadInputTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        studioID = recordOf(2);
    }

    // Neither palette has pinned items, so their cells are running applications and nothing else,
    // which the comparison below relies on. With the built-in and studio records this makes three
    // models: one for Apps and two for Everywhere.
    void storeRunningPalettes() {
        PaletteConfiguration apps = palette(1, "Apps", builtInID);
        apps.includesRunningApplications = true;
        PaletteConfiguration everywhere = palette(2, "Everywhere", builtInID);
        everywhere.displayMode = PaletteDisplayMode::everyDisplay;
        everywhere.includesRunningApplications = true;
        store->setPalettes({apps, everywhere});
        makeModel();
    }

    // The running applications every model shows, checked against the monitor's list.
    void expectEveryModelShowsTheMonitoredApplications() {
        std::vector<std::string> running;
        for (const RunningApplicationDescriptor& application : monitor->applications()) {
            running.push_back(application.localizedName);
        }
        // The cells come sorted by name, so the monitor's names are sorted too before they are
        // compared.
        std::sort(running.begin(), running.end());
        for (const auto& each : model->paletteModels()) {
            EXPECT_EQ(cells(each->id(), each->displayRecordID()), running);
        }
    }

    Uuid builtInID;
    Uuid studioID;
};

TEST_F(CentralModelBadInputTest, ApplicationsThatComeAndGoWithinOnePassLeaveNoCell) {
    storeRunningPalettes();
    launch("com.example.Browser");
    // Goes to the simulated world directly, with settle() called after the quit, so that the
    // launch and the quit fall within one pass.
    auto notes = world->apps().launch("com.example.Notes");
    ASSERT_TRUE(notes.has_value());
    world->apps().quit(*notes);
    settle();
    expectEveryModelShowsTheMonitoredApplications();
    EXPECT_EQ(cells(uuidNumber(1), builtInID), std::vector<std::string>{"Browser"});
}

TEST_F(CentralModelBadInputTest, ARelaunchAfterTheReservationDeadlineIsANewApplication) {
    storeRunningPalettes();
    const platform::Pid mail = launch("com.example.Mail");
    launch("com.example.Browser");
    quit(mail);
    // Ten seconds is past the five for which a relaunch keeps its place, so Mail comes back with
    // no reservation left.
    clock.advance(std::chrono::seconds(10), executor);
    executor.runUntilIdle();
    launch("com.example.Mail");
    expectEveryModelShowsTheMonitoredApplications();
    EXPECT_EQ(cells(uuidNumber(1), builtInID), (std::vector<std::string>{"Browser", "Mail"}));
}

TEST_F(CentralModelBadInputTest, ADisplayDetachedAndForgottenDuringADeliveryLeavesNoStaleModel) {
    storeRunningPalettes();
    bool detached = false;
    const Connection detaching = model->applicationIconSourcesChanged().connect([&](const std::set<std::string>&) {
        if (!detached) {
            // Set before attach(), so that a notification raised by the detaching itself does not
            // enter this branch again.
            detached = true;
            attach({builtIn()});
            // Detaching alone would leave the studio's models in place; they go because its record
            // is forgotten.
            store->forgetDisplayRecord(studioID);
        }
    });
    launch("com.example.Browser");
    launch("com.example.Photos");
    // Without this, the checks below could run with the display still attached and prove nothing
    // about the detaching.
    ASSERT_TRUE(detached);
    for (const auto& each : model->paletteModels()) {
        EXPECT_NE(each->displayRecordID(), studioID);
    }
    expectEveryModelShowsTheMonitoredApplications();
}

TEST_F(CentralModelBadInputTest, ResultsForAPaletteDeletedWhileItsResolutionRanAreDropped) {
    const PaletteItem browser = applicationItem(101, "Browser");
    PaletteConfiguration apps = palette(1, "Apps", builtInID);
    apps.items = {browser};
    apps.clampSectionsToItems();
    store->setPalettes({apps});
    makeModel();
    // Taken while palette 1 exists and called after it is deleted, like a resolution that finishes
    // late.
    const auto completion = model->resolutionHandler(uuidNumber(1), true, true);
    // Puts an entry into the failed set, so that finding it empty at the end means something.
    model->markMountAttemptFailed(browser.id);
    store->setPalettes({});
    executor.runUntilIdle();
    ASSERT_TRUE(model->paletteModels().empty());
    completion({resolvedApplication(browser, "com.example.Browser")});
    EXPECT_TRUE(model->paletteModels().empty());
    EXPECT_TRUE(model->failedMountItemIDs().empty());

    // The handler outlives the model here. The last call has no expectation: returning without
    // touching the destroyed model is the check.
    model.reset();
    completion({resolvedApplication(browser, "com.example.Browser")});
}

TEST_F(CentralModelBadInputTest, FiftyPalettesOnSixDisplaysKeepOneModelPerPaletteAndDisplay) {
    std::vector<DisplaySnapshot> six;
    for (platform::DisplayID number = 1; number <= 6; ++number) {
        // The number completes the last group of the UUID, which has room for one digit. The
        // displays stand side by side: number 3 begins at x = 3840.
        six.push_back(snapshot("5A5A5A5A-0000-0000-0000-00000000000" + std::to_string(number),
                               "Display " + std::to_string(number), number + 10,
                               Rect(1920.0 * (number - 1), 0, 1920, 1080)));
    }
    attach(six);
    std::vector<Uuid> displays;
    for (const auto& display : directory->attachedDisplays()) {
        displays.push_back(display.id());
    }
    ASSERT_EQ(displays.size(), 6u);
    std::vector<PaletteConfiguration> palettes;
    std::size_t expectedModels = 0;
    for (int number = 1; number <= 50; ++number) {
        PaletteConfiguration each = palette(number, "Palette " + std::to_string(number), displays[number % 6]);
        each.includesRunningApplications = true;
        // Of each five palettes, one is on every display, one on a chosen set and three on a
        // single display. Palettes 6 and 36 name displays[0] twice, since 6 % 6 and 36 % 6 are
        // both 0.
        if (number % 5 == 0) {
            each.displayMode = PaletteDisplayMode::everyDisplay;
        } else if (number % 5 == 1) {
            each.displayMode = PaletteDisplayMode::multipleDisplays;
            each.multipleDisplayRecordIDs = {displays[0], displays[number % 6]};
        }
        palettes.push_back(each);
    }
    store->setPalettes(palettes);
    makeModel();
    for (const PaletteConfiguration& each : store->palettes()) {
        // Counts stored records for everyDisplay, attached or not, and asks the configuration for
        // its targets otherwise, so repeated displays need no special case here.
        expectedModels += each.displayMode == PaletteDisplayMode::everyDisplay ? store->displayRecords().size()
                                                                               : each.targetDisplayRecordIDs().size();
    }
    EXPECT_EQ(model->paletteModels().size(), expectedModels);
    launch("com.example.Browser");
    launch("com.example.Mail");
    expectEveryModelShowsTheMonitoredApplications();

    attach({six[0], six[1]});
    // Four displays are gone but their records remain, so the number of models stays the same and
    // just the attached ones become fewer.
    EXPECT_EQ(model->paletteModels().size(), expectedModels);
    EXPECT_LT(model->attachedPaletteModels().size(), expectedModels);
    ZelmarModel::PaletteModels sorted = model->paletteModels();
    ZelmarModel::sortPaletteModels(sorted);
    // Sorting a copy changes nothing, which shows that the model already keeps its list in this
    // order.
    EXPECT_EQ(sorted, model->paletteModels());
}

} // namespace
} // namespace zelmar
