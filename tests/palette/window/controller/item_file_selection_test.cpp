/*
 * Drives the controller's file selection panel through a recording world, from a pending request
 * in the model to the URL handed to onItemFileSelection. A test files a request, calls
 * updateItemFileSelectionPanel, answers the panel through world->ui() and drains the main queue
 * before it looks at the outcome. The model holds the pending request and the failure, while the
 * fixture collects the chosen URLs and the logged errors. The options test stands apart: it calls
 * the static panelOptions with no controller at all.
 */
#include "support/palette/window/palette_window_controller_fixture.h"

#include "platform/sim/ui/world_user_interface.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

using Purpose = ItemFileSelectionRequest::Purpose;

class ItemFileSelectionTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        show(plainPalette());
        // Set after show, because show creates the controller that holds the callback. The
        // controller opens no panel while this callback is empty.
        controller->onItemFileSelection = [this](const ItemFileSelectionRequest& request, const Url& url) {
            chosen.emplace_back(request, url);
        };
    }

    // Files the request in the model only. No panel appears until updateItemFileSelectionPanel is
    // called, so a test can change the callback, the mode or the window level in between. An empty
    // path is allowed.
    void request(Purpose purpose, const std::string& kind, const std::string& path) {
        PaletteItem item;
        item.id = Uuid::random();
        item.kind = PaletteItemKind(kind);
        model->requests().request(purpose, item, "Notes", path, {});
    }

    // Needs at least one shown panel, since back() on an empty list is undefined. It reads the
    // latest one, which matters where a test opens several in turn.
    const platform::OpenPanelOptions& shownOptions() const { return *world->ui().shownPanels().back().openOptions; }

    std::vector<std::pair<ItemFileSelectionRequest, Url>> chosen;
    // Constructed before SetUp runs, so errors logged while the palette is set up are captured
    // too.
    LogCapture logs{LogLevel::error};
};

struct PanelCase {
    Purpose purpose;
    const char* kind;
    bool files;
    bool directories;
    std::vector<std::string> types;
};

TEST(ItemFileSelectionOptionsTest, ThePanelAcceptsWhatThePurposeAndKindAllow) {
    // Replacing accepts files and folders even for a volume, while restoring access narrows the
    // choice to the item's own kind. An application bundle is a directory on disk, yet it is
    // expected under files, with directories off.
    const std::vector<PanelCase> cases{
        {Purpose::replaceItem, "volume", true, true, {"public.item", "public.folder"}},
        {Purpose::restoreAccess, "volume", false, true, {"public.folder"}},
        {Purpose::restoreAccess, "folder", false, true, {"public.folder"}},
        {Purpose::restoreAccess, "app", true, false, {"com.apple.application-bundle"}},
        {Purpose::restoreAccess, "file", true, false, {"public.item"}},
    };
    for (const PanelCase& testCase : cases) {
        ItemFileSelectionRequest request;
        request.purpose = testCase.purpose;
        request.itemKind = PaletteItemKind(std::string(testCase.kind));
        request.displayName = "Disk";
        const auto options = ItemFileSelection::panelOptions(request);
        // Names the kind in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(testCase.kind);
        EXPECT_EQ(options.canChooseFiles, testCase.files);
        EXPECT_EQ(options.canChooseDirectories, testCase.directories);
        EXPECT_EQ(options.allowedContentTypes, testCase.types);
        EXPECT_FALSE(options.allowsMultipleSelection);
        // These requests carry no path, so there is no folder to start in.
        EXPECT_FALSE(options.directoryURL.has_value());
    }
    ItemFileSelectionRequest replace;
    replace.purpose = Purpose::replaceItem;
    replace.displayName = "Notes";
    replace.path = "/Users/me/Documents/Notes.txt";
    const auto options = ItemFileSelection::panelOptions(replace);
    EXPECT_EQ(options.title, "Replace Item");
    EXPECT_EQ(options.prompt, "Replace Item");
    EXPECT_EQ(options.message, "Select a file, folder, app, or volume to replace \u201CNotes\u201D.");
    // The panel starts in the parent of the item's path: /Users/me/Documents/Notes.txt gives
    // /Users/me/Documents.
    EXPECT_EQ(options.directoryURL->path(), "/Users/me/Documents");
}

TEST_F(ItemFileSelectionTest, OnePanelShowsForARequestAndTheChosenURLGoesOut) {
    request(Purpose::replaceItem, "file", "/tmp/Notes.txt");
    controller->updateItemFileSelectionPanel();
    // The repeated update finds the panel already open. It must add neither a second panel nor a
    // second activation of the application.
    controller->updateItemFileSelectionPanel();
    ASSERT_EQ(world->ui().shownPanels().size(), 1U);
    EXPECT_TRUE(controller->isItemFileSelectionPanelShown());
    EXPECT_EQ(applicationActivations, 1);
    EXPECT_EQ(shownOptions().centeredOn, screen.visibleFrame);
    world->ui().choose({Url::fileURL("/tmp/Other.txt")});
    // The panel's answer is handled on the main queue, so the callback and the cleared request are
    // checked only after it has run dry.
    main_.runUntilIdle();
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen.front().second.path(), "/tmp/Other.txt");
    EXPECT_FALSE(model->requests().itemFileSelectionRequest().has_value());
    EXPECT_FALSE(controller->isItemFileSelectionPanelShown());
}

TEST_F(ItemFileSelectionTest, CancellingClearsTheRequestWithoutAFailure) {
    request(Purpose::restoreAccess, "app", "");
    controller->updateItemFileSelectionPanel();
    world->ui().cancelPanel();
    main_.runUntilIdle();
    EXPECT_FALSE(model->requests().itemFileSelectionRequest().has_value());
    EXPECT_FALSE(model->requests().itemFileSelectionFailure().has_value());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ItemFileSelectionTest, OKWithoutAURLLogsAndSetsTheFailure) {
    request(Purpose::restoreAccess, "file", "/tmp/Notes.txt");
    const Uuid itemID = model->requests().itemFileSelectionRequest()->itemID;
    controller->updateItemFileSelectionPanel();
    // Confirming with an empty list is not a cancel: it sets a failure and logs, where cancelPanel
    // leaves both untouched.
    world->ui().choose({});
    main_.runUntilIdle();
    EXPECT_EQ(model->requests().itemFileSelectionFailure(), Purpose::restoreAccess);
    // Compares the whole list for this category, so a second error logged there would fail the
    // test as well.
    EXPECT_EQ(logs.messages("items"),
              std::vector<std::string>{"Item selection completed without a URL for item " + itemID.uuidString() +
                                       " in palette " + model->id().uuidString()});
}

TEST_F(ItemFileSelectionTest, NoPanelWithoutACallbackOrWhileHiddenAndTheRequestStaysPending) {
    request(Purpose::replaceItem, "file", "");
    // An empty std::function stands for a controller nobody listens to.
    controller->onItemFileSelection = {};
    controller->updateItemFileSelectionPanel();
    EXPECT_TRUE(world->ui().shownPanels().empty());
    controller->onItemFileSelection = [](const ItemFileSelectionRequest&, const Url&) {};
    presentation_->setMode(PalettePresentationMode::hidden);
    controller->updateItemFileSelectionPanel();
    EXPECT_TRUE(world->ui().shownPanels().empty());
    // Both refused updates left the request in the model, which is why the update after the return
    // to normal mode can still show it.
    EXPECT_TRUE(model->requests().itemFileSelectionRequest().has_value());
    presentation_->setMode(PalettePresentationMode::normal);
    controller->updateItemFileSelectionPanel();
    EXPECT_EQ(world->ui().shownPanels().size(), 1U);
}

TEST_F(ItemFileSelectionTest, ThePanelIsNeverBelowThePalette) {
    // Both rows fit the larger of the palette's level and 8: a palette at 20 gets a panel at 20,
    // one at 3 gets a panel at 8.
    for (const auto& [paletteLevel, panelLevel] : std::vector<std::pair<int, int>>{{20, 20}, {3, 8}}) {
        controller->panel().window().setLevel(paletteLevel);
        request(Purpose::replaceItem, "file", "");
        controller->updateItemFileSelectionPanel();
        EXPECT_EQ(shownOptions().level, panelLevel);
        // Ends this request and its panel, so the next row opens a panel of its own.
        world->ui().cancelPanel();
        main_.runUntilIdle();
    }
}

TEST_F(ItemFileSelectionTest, DestroyingTheControllerEndsTheRequestAndTheLateCompletionDoesNothing) {
    request(Purpose::replaceItem, "file", "");
    controller->updateItemFileSelectionPanel();
    controller->destroy();
    // Checked before the main queue runs: destroy itself clears the request and closes the panel,
    // without waiting for the completion.
    EXPECT_FALSE(model->requests().itemFileSelectionRequest().has_value());
    EXPECT_FALSE(world->ui().hasOpenPanel());
    // A new request after the teardown is not shown and the cancelled panel's completion is ignored.
    request(Purpose::replaceItem, "file", "");
    main_.runUntilIdle();
    // The new request is the probe. A late completion that was still handled would have cleared
    // it.
    EXPECT_TRUE(model->requests().itemFileSelectionRequest().has_value());
    EXPECT_TRUE(chosen.empty());
}

} // namespace
} // namespace zelmar::testing
