// The central model end to end on the simulated Mac: palettes on two displays follow launches,
// quits, a relaunch and a detached display, every palette model checked after each step.

#include "support/central/central_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;
using Cells = std::map<std::string, std::vector<std::string>>;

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
    ASSERT_EQ(model->paletteModels().size(), 4u) << "one model per palette and targeted display";
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser"}},
                              {"Everywhere@BuiltIn", {}},
                              {"Everywhere@Studio", {}},
                              {"Pins@Studio", {"Notes", "Mail"}}}));
    EXPECT_TRUE(monitor->isMonitoring()) << "pinned application items need running applications";

    std::map<std::string, platform::Pid> pids;
    for (const char* name : {"Browser", "Mail", "Notes", "Music", "Photos"}) {
        pids[name] = launch(std::string("com.example.") + name);
    }
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Mail", "Music", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Mail", "Music", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Mail", "Music", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail*"}}}));

    quit(pids["Mail"]);
    quit(pids["Music"]);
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
    EXPECT_EQ(model->attachedPaletteModels().size(), 2u);
    EXPECT_EQ(table(), (Cells{{"Apps@BuiltIn", {"Browser*", "Mail", "Notes", "Photos"}},
                              {"Everywhere@BuiltIn", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Everywhere@Studio", {"Browser", "Mail", "Notes", "Photos"}},
                              {"Pins@Studio", {"Notes*", "Mail*"}}}))
        << "palettes keep their models on a stored display record that is not attached";
}

} // namespace
} // namespace zelmar
