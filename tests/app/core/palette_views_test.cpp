// The root views the application's palette windows host, as the composition makes them: over the
// central model, the editor windows and the simulated Mac's alerts.

#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"
#include "support/palette/root_view/root_view_points.h"
#include "support/qt/qt_application.h"

#include "app/core/palette_views.h"
#include "central/zelmar_model.h"
#include "display/display_change_watcher.h"
#include "editor/windows/headless_editor_window.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/sim/call_log.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/ui/world_user_interface.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <future>

namespace zelmar::app {
namespace {

// Holds a queue's work back while it lives: each of the queue's threads takes a job that waits
// until the gate goes, so what is posted meanwhile starts only then. It goes before the fixture
// stops the queues, which waits for their jobs.
class QueueGate {
public:
    explicit QueueGate(ConcurrentQueue& queue) {
        const std::shared_future<void> opened = opened_.get_future().share();
        for (std::size_t thread = 0; thread < queue.maxConcurrent(); ++thread) {
            queue.post([opened] { opened.wait(); });
        }
    }
    ~QueueGate() { opened_.set_value(); }
    QueueGate(const QueueGate&) = delete;
    QueueGate& operator=(const QueueGate&) = delete;

private:
    std::promise<void> opened_;
};

class PaletteViewsTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Files", record);
        report.id = Uuid::random();
        report.kind = PaletteItemKind::file;
        report.path = "/Users/Shared/Report.pdf";
        palette.items = {report};
        palette.clampSectionsToItems();
        // The running applications reach palettes from a real queue, whenever it answers; a palette
        // of its own items alone keeps its cells still while a test watches them change.
        palette.includesRunningApplications = false;
        paletteID = palette.id;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        // Named as the background resolution names it, whenever that lands.
        ResolvedItem resolved{report, Url::fileURL(report.path)};
        resolved.displayName = "Report.pdf";
        components().central.zelmarModel->applyResolvedItems({resolved}, paletteID, false, true);
        executor.runUntilIdle();
        model = components().central.zelmarModel->paletteModel(paletteID, record);
        ASSERT_NE(model, nullptr);
    }

    void TearDown() override {
        view.reset();
        AppCoreTest::TearDown();
    }

    // The root view the composition makes for the palette's window, laid out in a widget without a
    // viewport (the palette fills it) and drawn once.
    PaletteRootView& makeView() {
        view = components().paletteViews().contentFactory()(
            model, presentation, [this](std::uint64_t generation) { requestedTransitions.push_back(generation); });
        view->resize(400, 120);
        QCoreApplication::processEvents();
        executor.runUntilIdle();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
        executor.runUntilIdle();
        return dynamic_cast<PaletteRootView&>(*view);
    }

    // The program's own palette windows hold every transition back while the displays are
    // unsettled, so only the test's view asks for one. The displays the launch settled on are
    // confirmed a few seconds later, and that confirmation settles them again: it lands first, so
    // that nothing ends the hold while the clock runs.
    void holdTheDisplaysUnsettled() {
        test_support::runFor(executor, clock, DisplayChangeWatcher::kConfirmationInterval);
        components().paletteWindows.coordinator->beginWaitingForDisplayConfiguration();
    }

    // Adds a second file to the palette and resolves both, as the background resolution would;
    // returns the generation of the transition that grows it in, still waiting for its icon.
    std::uint64_t addArrivingItem() {
        PaletteItem notes = report;
        notes.id = Uuid::random();
        notes.path = "/Users/Shared/Notes.txt";
        PaletteConfiguration palette = model->configuration();
        palette.items.push_back(notes);
        palette.clampSectionsToItems();
        model->setConfiguration(palette);
        components().central.zelmarModel->applyResolvedItems(
            {ResolvedItem{report, Url::fileURL(report.path)}, ResolvedItem{notes, Url::fileURL(notes.path)}}, paletteID,
            true, true);
        const std::optional<ItemTransitionPresentation> pending = model->itemTransitions().presentation();
        EXPECT_TRUE(pending && !pending->hasStarted);
        return pending ? pending->generation : 0;
    }

    // Event loop turns while the clock moves on in `step`s, until `duration` has passed.
    void turnsFor(Duration duration, Duration step) {
        for (Duration passed{}; passed < duration; passed += step) {
            executor.runUntilIdle();
            QCoreApplication::processEvents();
            clock.advance(step, executor);
        }
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        executor.runUntilIdle();
    }

    // A press and release at the centre of the first cell.
    // The badge values read from the Dock's tiles so far.
    std::size_t dockStatusLabelReads() const {
        std::size_t reads = 0;
        for (const platform::sim::Call& call : world->calls().named("Accessibility.copyAttribute")) {
            reads += call.arguments.size() == 3 && call.arguments[0] == std::to_string(world->dock().pid()) &&
                     call.arguments[2] == platform::kAXStatusLabelAttribute;
        }
        return reads;
    }

    void clickFirstCell(PaletteRootView& root) {
        const QPointF at = test_support::cellCentreInView(root, 0);
        test_support::sendLeftMouse(root, QEvent::MouseButtonPress, at);
        test_support::sendLeftMouse(root, QEvent::MouseButtonRelease, at);
        executor.runUntilIdle();
    }

    Uuid record;
    Uuid paletteID;
    PaletteItem report;
    std::shared_ptr<PaletteModel> model;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(executor);
    std::unique_ptr<QWidget> view;
    std::vector<std::uint64_t> requestedTransitions;
};

TEST_F(PaletteViewsTest, TheTooltipContentReachesTheWindowAndGoesWithTheView) {
    makeView();
    const std::optional<PaletteTooltipContent>& content = presentation->tooltipContent();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->requests.size(), 1u);
    EXPECT_EQ(content->requests[0].itemID, PalettePresentationItemID::paletteItem(report.id));
    EXPECT_EQ(content->requests[0].title, "Report.pdf");

    view.reset();
    EXPECT_FALSE(presentation->tooltipContent()) << "a view that goes withdraws what it published";
}

TEST_F(PaletteViewsTest, AFailedShortcutsAlertIsASheetOfThePalettesWindowAndOffersAnotherShortcut) {
    presentation->windowNumber = 4711;
    makeView();
    world->ui().answerAlert(0);
    const Uuid failedItem = Uuid::random();
    model->requests().setShortcutFailure(ShortcutActionFailure{Uuid::random(), failedItem, "No network"});
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    executor.runUntilIdle();

    ASSERT_EQ(world->ui().shownAlerts().size(), 1u);
    EXPECT_EQ(world->ui().shownAlerts()[0].alert.messageText, "Shortcut Action Failed");
    EXPECT_EQ(world->ui().shownAlerts()[0].sheetParent, platform::WindowNumber{4711});
    const PaletteInstanceID instance{paletteID, record};
    ASSERT_TRUE(components().editor.editorWindows->hasEditor(record)) << "the failure opens the palette's editor";
    EXPECT_EQ(components().editor.editorWindows->paletteSelection(record)->paletteID(), paletteID);
    const std::optional<ShortcutPickerRequest>& picker =
        components().central.zelmarModel->shortcuts().shortcutPickerRequest();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->instanceID, instance);
    EXPECT_EQ(picker->replacingItemID, failedItem);
    EXPECT_FALSE(model->requests().shortcutFailure()) << "closing the alert clears the failure";
}

TEST_F(PaletteViewsTest, AnArrivingItemAsksItsWindowToStartItsTransition) {
    makeView();
    holdTheDisplaysUnsettled();
    const std::uint64_t generation = addArrivingItem();
    // The arriving icon is read on a real work queue; its transition waits for it at most until its
    // deadline. Time passes while the read runs, so the deadline may pass before the read is back.
    test_support::runUntil(
        executor, [&] { return !requestedTransitions.empty(); },
        [&] {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::seconds(5), executor);
        });
    EXPECT_EQ(requestedTransitions, std::vector<std::uint64_t>{generation});
}

TEST_F(PaletteViewsTest, AnArrivingItemWhoseIconReadIsLateAsksForItsTransitionAtItsIconsDeadline) {
    makeView();
    holdTheDisplaysUnsettled();
    QueueGate reads(queues->nativeIcons);
    const std::uint64_t generation = addArrivingItem();
    // The read is held until well past the arriving icon's 5-second deadline, which allows its
    // fallback artwork.
    turnsFor(std::chrono::seconds(6), std::chrono::milliseconds(250));
    EXPECT_EQ(requestedTransitions, std::vector<std::uint64_t>{generation});
    EXPECT_TRUE(components().paletteWindows.coordinator->isWaitingForDisplayConfiguration())
        << "the displays are still unsettled";
}

// Either way the Dock mirror is asked for new badge values, only while a palette shows badges.
TEST_F(PaletteViewsTest, AClickWhileThePaletteIsEditedBringsTheOpenEditorsForward) {
    PaletteRootView& root = makeView();
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, paletteID,
                                                   record);
    auto* editor = dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(record));
    ASSERT_NE(editor, nullptr);
    model->setEditingMode(EditingMode::plain());
    for (const bool showsBadges : {false, true}) {
        PaletteConfiguration palette = *controller().store().palette(paletteID);
        palette.showsRunningApplicationNotificationBadges = showsBadges;
        controller().store().updatePalette(palette);
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        executor.runUntilIdle();
        ASSERT_EQ(components().dockObservation.dockBadgeMonitor->demand().notificationBadges, showsBadges);
        const std::size_t reads = dockStatusLabelReads();
        editor->resignKey();
        clickFirstCell(root);
        EXPECT_TRUE(editor->isKeyWindow()) << "the editor is not brought forward";
        EXPECT_EQ(dockStatusLabelReads() > reads, showsBadges) << "shows badges: " << showsBadges;
    }
}

// Through the running program: the label the simulated Dock shows on an application's tile is the
// badge of that application's cell, as the strip asks for it; a palette that excludes the
// application shows none, and a label taken away takes the badge with it.
TEST_F(PaletteViewsTest, TheDocksTileLabelIsTheBadgeOfTheApplicationsCell) {
    PaletteItem finder = report;
    finder.id = Uuid::random();
    finder.kind = PaletteItemKind::app;
    finder.path = "/System/Library/CoreServices/Finder.app";
    PaletteConfiguration palette = model->configuration();
    palette.items = {finder};
    palette.clampSectionsToItems();
    palette.showsRunningApplicationNotificationBadges = true;
    controller().store().updatePalette(palette);
    executor.runUntilIdle();
    ResolvedItem resolved{finder, Url::fileURL(finder.path, DirectoryHint::isDirectory)};
    resolved.displayName = "Finder";
    resolved.applicationBundleIdentifier = std::string("com.apple.finder");
    components().central.zelmarModel->applyResolvedItems({resolved}, paletteID, false, true);
    const auto settle = [this] {
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        executor.runUntilIdle();
    };
    const auto badge = [this]() -> std::optional<std::string> {
        for (const PalettePresentationItem& cell : model->presentationItems()) {
            if (cell.pinnedItem() && cell.pinnedItem()->kind == PaletteItemKind::app) {
                return components().central.zelmarModel->dockBadgeMonitor().badgeLabel(cell, model->configuration());
            }
        }
        ADD_FAILURE() << "the palette shows no application cell";
        return std::nullopt;
    };
    settle();
    EXPECT_FALSE(badge());

    world->dock().setStatusLabel("com.apple.finder", "3");
    settle();
    EXPECT_EQ(badge(), "3");

    palette = *controller().store().palette(paletteID);
    palette.hideNotificationBadgesForBundleIdentifiers = {"COM.APPLE.FINDER"};
    controller().store().updatePalette(palette);
    settle();
    EXPECT_FALSE(badge()) << "the palette excludes the application's badges";

    palette.hideNotificationBadgesForBundleIdentifiers.clear();
    controller().store().updatePalette(palette);
    world->dock().setStatusLabel("com.apple.finder", "");
    settle();
    EXPECT_FALSE(badge());
}

} // namespace
} // namespace zelmar::app
