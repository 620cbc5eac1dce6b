// The central model end to end on the simulated Mac: palettes on two displays follow launches,
// quits, a relaunch and a detached display, every palette model checked after each step.

#include "support/central/central_model_fixture.h"

#include <gtest/gtest.h>

#include "support/central/listed_applications.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;
using Cells = std::map<std::string, std::vector<std::string>>;

// Follows pinned items and running applications through launches, quits, relaunches and a detached
// display. The first fixture compares a table of the cells of each palette and display after each
// step, using the simulated applications. The second feeds the model a hand-made list of running
// applications, so that it can set states such as an instance without a live process, and reads
// which process holds which pinned item. Its parameterized tests move the clock to either side of
// the reservation deadline. In both fixtures the pinned items are resolved to bundle identifiers
// before applications are launched, as that is how a launch finds its item.
class CentralModelScenarioTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        studioID = recordOf(2);

        browser = applicationItem(101, "Browser");
        notes = applicationItem(102, "Notes");
        mail = applicationItem(103, "Mail");

        PaletteConfiguration apps = palette(1, "Apps", builtInID);
        apps.includesRunningApplications = true;
        apps.items = {browser};
        PaletteConfiguration everywhere = palette(2, "Everywhere", builtInID);
        everywhere.displayMode = PaletteDisplayMode::everyDisplay;
        everywhere.includesRunningApplications = true;
        everywhere.items = {};
        PaletteConfiguration pins = palette(3, "Pins", studioID);
        pins.includesRunningApplications = false;
        pins.items = {notes, mail};
        // Loops over pointers because a braced list of the configurations themselves would hold
        // copies, and the clamping would be lost.
        for (PaletteConfiguration* each : {&apps, &everywhere, &pins}) {
            each->clampSectionsToItems();
        }
        store->setPalettes({apps, everywhere, pins});
        makeModel();
        model->applyResolvedItems({resolvedApplication(browser, "com.example.Browser")}, uuidNumber(1), false, true);
        model->applyResolvedItems(
            {resolvedApplication(notes, "com.example.Notes"), resolvedApplication(mail, "com.example.Mail")},
            uuidNumber(3), false, true);
        executor.runUntilIdle();
    }

    // Keys read palette@display. A star marks a pinned item whose application is running: in Pins
    // a plain "Mail" is a pinned item that is not running, while in Apps it is a running
    // application that is not pinned.
    Cells table() const {
        return allCells({{uuidNumber(1), "Apps"},
                         {uuidNumber(2), "Everywhere"},
                         {uuidNumber(3), "Pins"},
                         {builtInID, "BuiltIn"},
                         {studioID, "Studio"}});
    }

    Uuid builtInID;
    Uuid studioID;
    PaletteItem browser;
    PaletteItem notes;
    PaletteItem mail;
};

TEST_F(CentralModelScenarioTest, PalettesFollowLaunchesQuitsARelaunchAndADetachedDisplay) {
    // Apps and Pins have one display each and Everywhere has two: 1 + 2 + 1.
    ASSERT_EQ(model->paletteModels().size(), 4u) << "one model per palette and targeted display";
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser"}},
                              {"Everywhere@BuiltIn", {}},
                              {"Everywhere@Studio", {}},
                              {"Pins@Studio", {"Notes", "Mail"}}}));
    EXPECT_TRUE(monitor->isMonitoring()) << "pinned application items need running applications";

    std::map<std::string, platform::Pid> pids;
    // Notes is launched before Music but listed after it below, so the tables show name order and
    // not launch order.
    for (const char* name : {"Browser", "Mail", "Notes", "Music", "Photos"}) {
        pids[name] = launch(std::string("com.example.") + name);
    }
    // Browser fills its pinned cell in Apps and is not listed a second time there. Pins keeps the
    // order of its items, Notes before Mail, and takes no cell for the other applications.
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Mail", "Music", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Mail", "Music", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Mail", "Music", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail*"}}}));

    quit(pids["Mail"]);
    quit(pids["Music"]);
    // Mail loses its cell where it was merely running, but in Pins the cell stays and loses its
    // star.
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail"}}}));

    // Relaunched well within the five seconds a relaunch keeps its place; running applications are
    // sorted by name, so the slot it comes back to is its old one.
    const platform::Pid relaunched = launch("com.example.Mail");
    EXPECT_NE(relaunched, pids["Mail"]);
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Mail", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail*"}}}));

    attach({builtIn()});
    // The two on the built-in display: Apps and Everywhere.
    EXPECT_EQ(model->attachedPaletteModels().size(), 2u);
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Mail", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail*"}}}))
        << "palettes keep their models on a stored display record that is not attached";
}

// A palette pins Notes twice. Its instance in the first item goes to the background and Notes is
// launched again: the new instance is held for the first item's slot for 5 s, where plain launch
// ordering would put it into the second item at once.
class CentralModelRelaunchReservationTest : public test_support::CentralModelTest {
protected:
    static constexpr const char* kNotes = "com.example.Notes";

    void SetUp() override {
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        first = applicationItem(201, "Notes");
        second = applicationItem(202, "Notes");
        PaletteConfiguration pins = palette(4, "Pins", builtInID);
        // With running applications off, the cells are exactly the two pinned items, and an
        // instance without an item does not appear.
        pins.includesRunningApplications = false;
        pins.items = {first, second};
        pins.clampSectionsToItems();
        store->setPalettes({pins});
        // Made here and not by makeModel(), so that the running applications come from listed. The
        // state factory gets the fixture's clock, which lets a test reach the deadline with
        // clock.advance().
        ZelmarModelEnvironment environment(*store, *directory, listed, executor,
                                           std::make_shared<PaletteStateFactory>(executor, clock));
        model = ZelmarModel::create(std::move(environment));
        // Both items resolve to the same bundle identifier, so either could take an instance of
        // Notes.
        model->applyResolvedItems({resolvedApplication(first, kNotes), resolvedApplication(second, kNotes)},
                                  uuidNumber(4), false, true);
        executor.runUntilIdle();

        // Notes runs in the first item, goes to the background, and is launched again; the new
        // instance has no live process yet.
        running = {test_support::runningApplication(kNotes, 10, 1, "Notes")};
        // Each state is delivered on its own, so that the model sees the steps in turn: 10
        // running, 10 in the background, then 20 beside it without a live process.
        deliver();
        running[0].isRunningInBackground = true;
        deliver();
        running.push_back(test_support::runningApplication(kNotes, 20, 2, "Notes"));
        running.back().hasLiveProcess = false;
        deliver();
    }

    void TearDown() override {
        // listed is a member of this class and is destroyed before the base's members, so the
        // model made from it has to go first.
        model.reset();
        CentralModelTest::TearDown();
    }

    void deliver() {
        listed.set(running);
        executor.runUntilIdle();
    }

    // The process identifier that holds the item, or nullopt when nothing does. It reads the
    // ownership policy's snapshot, because two cells named Notes do not tell which instance is
    // behind them.
    std::optional<std::int32_t> holder(const PaletteItem& item) const {
        const auto& holders = model->applicationOwnership(uuidNumber(4))->policy().snapshot.applicationItemHolders;
        const auto found = holders.find(item.id);
        return found == holders.end() ? std::nullopt : std::optional(found->second.identity.processIdentifier);
    }

    Uuid builtInID;
    PaletteItem first;
    PaletteItem second;
    test_support::ListedApplications listed;
    // The list that deliver() hands over. Until the deadline test erases it, the old instance is
    // at index 0 and the new one at the back.
    std::vector<RunningApplicationDescriptor> running;
};

TEST_F(CentralModelRelaunchReservationTest, TheRelaunchIsHeldForItsSlotInsteadOfFillingTheNextItem) {
    EXPECT_EQ(holder(first), 10);
    // Instance 20 is already listed, yet the second item stays empty: it is being kept for the
    // first item's slot.
    EXPECT_EQ(holder(second), std::nullopt);
    EXPECT_EQ(cells(uuidNumber(4), builtInID), (std::vector<std::string>{"Notes*", "Notes"}));
}

struct RelaunchCase {
    const char* name;
    std::chrono::milliseconds elapsed;
    // Also tells which item the new instance ends up in: nullopt means the first, a value means
    // the second.
    std::optional<std::int32_t> secondHolderBeforeQuit;
    std::vector<std::string> cellsAfterQuit;
};

// Each case gets a fresh fixture, so its elapsed time counts from the reservation that SetUp()
// leaves behind.
class CentralModelRelaunchDeadlineTest : public CentralModelRelaunchReservationTest,
                                         public ::testing::WithParamInterface<RelaunchCase> {};

// The new instance comes up and the old one quits: within the reservation the new one takes the
// first item's slot; once the deadline passed it has been given the second item and stays there.
TEST_P(CentralModelRelaunchDeadlineTest, TheNewInstanceTakesTheSlotOnlyWithinTheReservation) {
    clock.advance(GetParam().elapsed, executor);
    executor.runUntilIdle();
    EXPECT_EQ(holder(first), 10);
    EXPECT_EQ(holder(second), GetParam().secondHolderBeforeQuit);

    // Removing instance 10 moves instance 20 to index 0, so the next line marks the new one as
    // live. Both changes reach the model in one delivery.
    running.erase(running.begin());
    running[0].hasLiveProcess = true;
    deliver();
    EXPECT_EQ(cells(uuidNumber(4), builtInID), GetParam().cellsAfterQuit);
    // At 4900 ms the second item had no holder, so 20 must now be in the first. At 5000 ms it
    // already held the second and must not move when the first becomes free.
    EXPECT_EQ(holder(GetParam().secondHolderBeforeQuit ? second : first), 20);
}

// The deadline itself counts as passed: 5000 ms gives the same result as 9000 ms, and 4900 ms is
// still within the reservation. The names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Deadlines, CentralModelRelaunchDeadlineTest,
    ::testing::Values(
        RelaunchCase{"WithinTheReservation", std::chrono::milliseconds(4900), std::nullopt, {"Notes*", "Notes"}},
        RelaunchCase{"AtTheDeadline", std::chrono::milliseconds(5000), 20, {"Notes", "Notes*"}},
        RelaunchCase{"AfterTheDeadline", std::chrono::milliseconds(9000), 20, {"Notes", "Notes*"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelmar
