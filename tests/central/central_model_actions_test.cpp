// The central model's actions on its cells: clicks on running applications and Shortcut runs.

#include "support/central/central_model_fixture.h"
#include "support/foundation/log_contains.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Runs clicks and a Shortcut command through the central model and checks what they leave behind.
// SetUp() puts recording handlers into the model's environment, stores one palette that shows
// running applications beside a Shortcut item, and then makes the model. A test picks a cell with
// cellWhere(), passes it to the model, and reads the effect from activated, fileEvents, the log or
// the palette's requests. The executor has to run until idle after a store change or a Shortcut
// run, before the result is checked.
Task<Expected<void, Error>> failWith(Error error) {
    // The error becomes the task's result and is not thrown, so whoever awaits it gets an Expected
    // without a value.
    co_return unexpected(std::move(error));
}

class CentralModelActionsTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        // Assigned before makeModel() below, so that the model is made with these handlers.
        configureEnvironment = [this](ZelmarModelEnvironment& environment) {
            environment.runningApplicationOperations.activateHandler =
                [this](const platform::RunningApplicationRef& application, bool allWindows) {
                    activated.emplace_back(application->processIdentifier, allWindows);
                    return true;
                };
            // Each run fails as missing, whatever identifier it is given, which is the failure the
            // Shortcut test needs.
            environment.router.shortcutService.run = [](std::string) {
                return failWith(toError(ShortcutServiceError::missing));
            };
            // The call is recorded before the answer is given, so a refused start still shows up
            // in fileEvents.
            environment.router.access.start = [this](const Url& url) {
                fileEvents.push_back("start " + url.path());
                return accessStarts;
            };
            environment.router.access.stop = [this](const Url& url) { fileEvents.push_back("stop " + url.path()); };
            environment.router.fileOperations.revealInFinder = [this](std::vector<Url> urls) {
                for (const Url& url : urls) {
                    fileEvents.push_back("reveal " + url.path());
                }
            };
        };
        // With running applications shown and one Shortcut among its items, the palette can offer
        // both kinds of cell that the tests look for.
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.includesRunningApplications = true;
        apps.runningApplicationClickAction = RunningApplicationClickAction::showAllWindows;
        ShortcutReference reference{"shortcut-1", "Morning"};
        apps.items = {PaletteItem::makeShortcut(uuidNumber(50), reference)};
        apps.clampSectionsToItems();
        store->setPalettes({apps});
        executor.runUntilIdle();
        makeModel();
        activations = model->appActivationHandled().connect([this] { ++activationNotices; });
    }

    // Gives a copy of the first matching cell in palette 1, so a test can go on using it after the
    // model's own cells change. Palette 1 must have a model, as the result of paletteModel() is
    // used unchecked.
    std::optional<PalettePresentationItem> cellWhere(const std::function<bool(const PalettePresentationItem&)>& match) {
        for (const PalettePresentationItem& cell : model->paletteModel(uuidNumber(1))->presentationItems()) {
            if (match(cell)) {
                return cell;
            }
        }
        return std::nullopt;
    }

    LogCapture log;
    ObservationHandle handle;
    // The process and the allWindows flag of each activation, in call order.
    std::vector<std::pair<platform::Pid, bool>> activated;
    int activationNotices = 0;
    Connection activations;
    // Read when access.start is called, so a test can change the answer after the model is made.
    bool accessStarts = true;
    // Start, reveal and stop share one list, which lets a test check their order and not just that
    // they happened.
    std::vector<std::string> fileEvents;
};

TEST_F(CentralModelActionsTest, AClickOnARunningApplicationCellActivatesItAndOtherCellsAreNotHandled) {
    const platform::Pid pid = launch("com.example.Browser");
    const auto running = cellWhere([](const auto& cell) { return cell.isRunningApplication(); });
    ASSERT_TRUE(running);
    const PaletteInstanceID instance{uuidNumber(1), recordOf(1)};
    EXPECT_TRUE(model->handleRunningApplicationClick(*running, instance, 0));
    // The showAllWindows setting from SetUp() arrives as true in the second member.
    EXPECT_EQ(activated, (std::vector<std::pair<platform::Pid, bool>>{{pid, true}}));
    EXPECT_EQ(activationNotices, 1);

    const auto shortcut = cellWhere([](const auto& cell) { return !cell.isRunningApplication(); });
    ASSERT_TRUE(shortcut);
    EXPECT_FALSE(model->handleRunningApplicationClick(*shortcut, instance, 0));

    // Palette 9 was never stored, so the click activates nothing: activated still holds the one
    // entry from the first click.
    EXPECT_TRUE(model->handleRunningApplicationClick(*running, {uuidNumber(9), recordOf(1)}, 0))
        << "a click of a palette that went away still counts as handled";
    EXPECT_TRUE(test_support::logContains(log, "because palette " + uuidNumber(9).uuidString() + " is unavailable"));
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(CentralModelActionsTest, RevealingARunningApplicationUsesTheRoutersFileOperationsWithAccessHeld) {
    PaletteConfiguration reveals = *store->palette(uuidNumber(1));
    reveals.runningApplicationClickAction = RunningApplicationClickAction::revealInFinder;
    store->updatePalette(reveals);
    // Lets the model take in the changed click action before the cell is clicked.
    executor.runUntilIdle();
    launch("com.example.Browser");
    const auto running = cellWhere([](const auto& cell) { return cell.isRunningApplication(); });
    ASSERT_TRUE(running);
    const PaletteInstanceID instance{uuidNumber(1), recordOf(1)};
    EXPECT_TRUE(model->handleRunningApplicationClick(*running, instance, 0));
    const std::string browser = running->applicationURL()->path();
    EXPECT_EQ(fileEvents, (std::vector<std::string>{"start " + browser, "reveal " + browser, "stop " + browser}));

    fileEvents.clear();
    accessStarts = false;
    EXPECT_TRUE(model->handleRunningApplicationClick(*running, instance, 0));
    // A refused start does not hold back the reveal; just the matching stop is left out.
    EXPECT_EQ(fileEvents, (std::vector<std::string>{"start " + browser, "reveal " + browser}))
        << "access that was not claimed is not given back";
    EXPECT_TRUE(activated.empty());
}

TEST_F(CentralModelActionsTest, AShortcutTheServiceNoLongerKnowsIsMarkedAndItsFailureShownOnThePalette) {
    const auto shortcut =
        cellWhere([](const auto& cell) { return cell.paletteItem() && cell.paletteItem()->shortcut; });
    ASSERT_TRUE(shortcut);
    // The item context menu follows the running shortcuts through observation: marked while the run
    // goes, unmarked once it failed.
    int runningChanges = 0;
    // A std::function so that the change callback can call it by name. The callback starts
    // tracking again, otherwise the end of the run would not be counted after its start.
    std::function<void()> observeRunning = [&] {
        handle = withObservationTracking([&] { model->runningShortcutIDs(); },
                                         [&] {
                                             ++runningChanges;
                                             observeRunning();
                                         });
    };
    observeRunning();
    model->performShortcutAction(ShortcutContextMenuCommand::run, *shortcut, uuidNumber(1), recordOf(1));
    executor.runUntilIdle();
    // One change when shortcut-1 joins the running set and one when it leaves again.
    EXPECT_EQ(runningChanges, 2);
    EXPECT_EQ(model->unavailableShortcutIDs(), (std::set<std::string>{"shortcut-1"}));
    const auto& failure = model->paletteModel(uuidNumber(1))->requests().shortcutFailure();
    ASSERT_TRUE(failure);
    // The failure names the palette's item, 50, while the unavailable set above holds the
    // service's own identifier.
    EXPECT_EQ(failure->itemID, uuidNumber(50));
    EXPECT_TRUE(model->runningShortcutIDs().empty());
}

} // namespace
} // namespace zelmar
