/*
 * Builds a level widget over a listed folder and lets a test step its icon loading and session
 * work by hand. `SetUp` prepares the icon cache and the listings, `show` loads a session and puts
 * it in a widget, and `settle` runs queued work until the views have caught up. The widget's
 * callbacks append to plain vectors that the test reads afterwards. `show` must come before
 * `view`, `label` or `showsPlaceholder`, which use the widget or session it creates.
 */
#pragma once

// A folder-contents level shown headless, as the popup's views see it: the folders "/Work" (a
// folder "Apps" and two files) and "/Empty", an icon cache loading on its own worker, and the
// level's actions recorded: reports, sort-menu frames, opened entries ("folder" for the folder
// itself, "disclose <name>", "<command> <name>", "sort menu") and chosen sort options.

#include "palette/coordination/views/folder_contents/folder_contents_view.h"
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "support/icons/worker_folder_contents_icon_loader.h"
#include "support/palette/coordination/folder_session_fixture.h"
#include "support/qt/qt_application.h"

#include "foundation/async/clocks/manual_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zelmar::test_support {

class FolderContentsViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qtApplication();
        FolderContentsIconCache::Services services;
        // Each loader the cache asks for is also kept in `loaders`, so a test can reach it; all of
        // them share the one `worker` executor.
        services.makeLoader = [this]() -> std::shared_ptr<NativeIconLoading> {
            loaders.push_back(std::make_shared<WorkerLoader>(worker));
            return loaders.back();
        };
        services.genericIcon = [](FolderContentsIconKind, int pixels) -> std::optional<Image> {
            return bitmapImage(pixels);
        };
        services.main = &executor;
        services.clock = &clock;
        services.observesMemoryPressure = false;
        iconCache = FolderContentsIconCache::create(std::move(services));
        FolderContentsEntry folder = FolderSessions::entry("/Work/Apps", true);
        // `FolderSessions::entry` fills in just the URL, name and directory flag, so the icon kind
        // is set by hand.
        folder.iconKind = FolderContentsIconKind::folder;
        folders.list("/Work", {folder, FolderSessions::entry("/Work/b.txt", false),
                               FolderSessions::entry("/Work/notes.txt", false)});
        folders.list("/Empty", {});
    }

    void TearDown() override {
        // The widget goes first, while the cache, session and executors it was given still exist;
        // settling then runs the work left in the queues.
        widget.reset();
        settle();
    }

    void show(const std::string& path, FolderContentsStyle style = FolderContentsStyle::list) {
        session = folders.session(path);
        // Loading finishes before the widget exists, so `setContent` receives a session that has
        // already been read, unless the test holds the folder.
        folders.load(session);
        presentation = std::make_shared<FolderContentsPresentation>(style);
        presentation->setArrowEdge(std::nullopt);
        presentation->setContentSize({300, 320});
        widget = std::make_unique<views::FolderContentsLevelWidget>(executor, iconCache);
        widget->resize(308, 328);
        widget->setContent(session, presentation, false, actions());
        settle();
    }

    FolderContentsLevelActions actions() {
        FolderContentsLevelActions actions;
        actions.contentsChanged = [this] { reports.push_back("contents"); };
        actions.filterChanged = [this] { reports.push_back("filter"); };
        actions.sortMenuFrame = [this](const Rect& frame) { sortMenuFrames.push_back(frame); };
        actions.open = [this](const std::optional<FolderContentsEntry>& entry) {
            // No entry stands for the folder itself: std::nullopt records "folder", while the
            // entry for "/Work/b.txt" records "b.txt".
            opened.push_back(entry ? entry->name : "folder");
        };
        actions.selectSortOption = [this](const FolderContentsSortOption& option) { chosen.push_back(option); };
        actions.disclose = [this](const FolderContentsEntry& entry) { opened.push_back("disclose " + entry.name); };
        actions.itemCommand = [this](FolderContentsItemCommand command, const Url& url) {
            opened.push_back(title(command) + " " + url.lastPathComponent());
        };
        actions.sortMenu = [this] { opened.push_back("sort menu"); };
        return actions;
    }

    void settle() {
        // Qt events can queue executor work and executor work can post Qt events, so the two are
        // alternated. The four turns bound the exchange; work queued by the last `processEvents`
        // stays until the next call.
        for (int turn = 0; turn < 4; ++turn) {
            // Adding the two results runs both executors on each pass, where || could skip the
            // second. The loop ends once a pass finds both idle, so a worker result handed to the
            // main executor is handled too.
            while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
            }
            QCoreApplication::processEvents();
        }
    }

    views::FolderContentsView& view() { return *widget->folderView(); }
    // Whether a label draws the image the cache holds for its request, or its kind's placeholder.
    bool showsCachedIcon(const views::FolderContentsItemLabel& shown) {
        const auto request = shown.iconLoadRequest();
        const auto cached = request ? iconCache->cachedIcon(request->artwork) : std::nullopt;
        const auto displayed = shown.displayedIcon();
        // Compares identities, not pixels, so an equal-looking but separate image does not count.
        // A label without a request, a cache miss or an undrawn icon gives false.
        return cached && displayed && cached->identity() == displayed->identity();
    }
    bool showsPlaceholder(const views::FolderContentsItemLabel& shown) {
        const auto placeholder =
            iconCache->placeholderIcon(shown.inputs().entry->iconKind, 20, widget->devicePixelRatioF());
        const auto displayed = shown.displayedIcon();
        return placeholder && displayed && placeholder->identity() == displayed->identity();
    }
    const views::FolderContentsItemLabel& label(const std::string& path) {
        // The row is found by URL, so the directory hint must match the one used when listing:
        // "/Work/Apps" is looked up as a directory, "/Work/notes.txt" as a file. A test that lists
        // another folder needs a path ending in "Apps" or a change here.
        const auto* found = view().rowsView()->label(FolderContentsRowID::entry(
            session->url(),
            Url::fileURL(path, path.ends_with("Apps") ? DirectoryHint::isDirectory : DirectoryHint::notDirectory)));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // Declaration order matters: members are destroyed in reverse, so the executors and clock
    // outlive the cache, sessions and widget that were handed them, and `folders` binds to an
    // executor already built.
    ManualExecutor executor;
    ManualExecutor worker{"folder contents icons"};
    ManualClock clock;
    std::vector<std::shared_ptr<WorkerLoader>> loaders;
    std::shared_ptr<FolderContentsIconCache> iconCache;
    FolderSessions folders{executor};
    std::shared_ptr<FolderContentsSession> session;
    std::shared_ptr<FolderContentsPresentation> presentation;
    std::unique_ptr<views::FolderContentsLevelWidget> widget;
    std::vector<std::string> reports;
    std::vector<Rect> sortMenuFrames;
    // Shared by the open, disclose, item command and sort menu actions, which keeps their relative
    // order. It is separate from `folders.opened`, which records paths opened through the
    // session's file operations.
    std::vector<std::string> opened;
    std::vector<FolderContentsSortOption> chosen;
};

} // namespace zelmar::test_support
