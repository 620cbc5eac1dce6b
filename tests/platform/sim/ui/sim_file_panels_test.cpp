/*
 * Opens file panels against a simulated user who chooses or cancels through world->ui().
 * Completions append to results when the main executor runs, so the tests drain it before
 * comparing. Choices can be scripted before a panel exists or made while one is waiting, and the
 * tests also cover repeated cancelling and a panel that fails to open.
 */
#include "platform/sim/ui/world_user_interface.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

class SimFilePanelsTest : public SimWorldTest {
protected:
    OpenPanelOptions iconOptions() {
        OpenPanelOptions options;
        options.title = "Choose an Icon";
        options.allowedContentTypes = {std::string(ContentType::png), std::string(ContentType::icns)};
        options.identifier = "Zelmar.ItemCustomization.Icon";
        return options;
    }
    // Returns a completion that refers to the fixture, so several panels can share one list and
    // their order of finishing shows.
    FilePanelCompletion record() {
        return [this](FilePanelResult result) { results.push_back(std::move(result)); };
    }

    std::vector<FilePanelResult> results;
};

TEST_F(SimFilePanelsTest, AScriptedChoiceAnswersTheNextPanelAtItsNextTurn) {
    const Url icon = Url::fileURL("/Users/u/Pictures/icon.png", DirectoryHint::notDirectory);
    // Given before any panel is open, the choice is kept for the one begun next.
    world->ui().choose({icon});
    auto panel = host.filePanels->beginOpenPanel(iconOptions(), record());
    ASSERT_TRUE(panel.has_value());
    EXPECT_TRUE(results.empty());
    executor.runUntilIdle();
    EXPECT_EQ(results, (std::vector<FilePanelResult>{{kModalResponseOK, {icon}}}));
    EXPECT_FALSE((*panel)->isOpen());
    // The recorded options equal a fresh set from iconOptions(), so they arrived unchanged.
    EXPECT_EQ(world->ui().shownPanels().at(0).openOptions, iconOptions());
}

TEST_F(SimFilePanelsTest, AWaitingPanelIsAnsweredWhenTheUserActs) {
    auto first = host.filePanels->beginOpenPanel(iconOptions(), record());
    SavePanelOptions save;
    save.title = "Export";
    save.nameFieldStringValue = "Palettes";
    save.allowedContentTypes = {std::string(ContentType::palettes)};
    auto second = host.filePanels->beginSavePanel(save, record());
    executor.runUntilIdle();
    // Draining the executor without a user action must leave both panels waiting.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(world->ui().hasOpenPanel());

    // Actions go to the panels in the order they were opened: the cancel ends the open panel, and
    // the choice after it goes to the save panel.
    world->ui().cancelPanel();
    const Url target = Url::fileURL("/Users/u/Desktop/Palettes.zelmarvekpalettes", DirectoryHint::notDirectory);
    world->ui().choose({target});
    executor.runUntilIdle();
    EXPECT_EQ(results, (std::vector<FilePanelResult>{{kModalResponseCancel, {}}, {kModalResponseOK, {target}}}));
    EXPECT_FALSE(world->ui().hasOpenPanel());
    // Panels are recorded in order of opening, so index 1 is the save panel.
    EXPECT_EQ(world->ui().shownPanels().at(1).result, (FilePanelResult{kModalResponseOK, {target}}));
}

TEST_F(SimFilePanelsTest, CancellingEndsThePanelOnce) {
    auto panel = host.filePanels->beginOpenPanel(iconOptions(), record());
    (*panel)->cancel();
    (*panel)->cancel();
    // Made before the executor has run, so the cancelled panel's result must already be settled as
    // a cancel rather than replaced by this choice.
    world->ui().choose({Url::fileURL("/late.png", DirectoryHint::notDirectory)});
    executor.runUntilIdle();
    EXPECT_EQ(results, (std::vector<FilePanelResult>{{kModalResponseCancel, {}}}));
    // The late choice waits for the next panel.
    auto next = host.filePanels->beginOpenPanel(iconOptions(), record());
    executor.runUntilIdle();
    // One result from the cancelled panel and one from the next, which needed no new choice.
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(SimFilePanelsTest, APanelThatCannotShowFails) {
    world->faults().on("FilePanels.beginOpenPanel").fail(Error::posix(EIO, "No panel"));
    auto panel = host.filePanels->beginOpenPanel(iconOptions(), record());
    ASSERT_FALSE(panel.has_value());
    EXPECT_EQ(panel.error().description, "No panel");
    executor.runUntilIdle();
    // The failure is reported by the return value alone; the completion is not called as well, so
    // a caller has to handle the error there.
    EXPECT_TRUE(results.empty());
}

} // namespace
} // namespace zelmar::platform::sim
