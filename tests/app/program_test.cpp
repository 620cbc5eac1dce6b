/*
 * Runs the composed program inside the test process and checks it from the outside and through its
 * parts. A test starts the program, turns Qt's event loop itself and moves the program's manual
 * clock by hand, so what waits on that clock happens only when the test advances it. Results are
 * read from the composed components, the captured log, the simulated Mac and the ready file in the
 * test's folder. Every test but the last ends its run by triggering the quit action from inside
 * QCoreApplication::exec(); the last one starts the program in a child process that reports by its
 * exit code.
 */
#include "support/app/program_fixture.h"
#include "support/editor/template_import_windows.h"
#include "support/items/palette_template_archive_fixture.h"
#include "support/platform/loaded_libraries.h"

#include "editor/templates/import/palette_template_import_view.h"
#include "editor/templates/import/palette_template_selection_list.h"
#include "items/customization/templates/palette_template_document.h"
#include "items/customization/templates/palette_template_zip.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/linux/images/heif_reader.h"
#include "platform/qt/qt_screens.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/files/world_volumes.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/run_loop_thread.h"
#include "foundation/async/spawn.h"
#include "foundation/libraries/crypto.h"
#include "foundation/logging/log_sink.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace zelmar::app {
namespace {

// Reads the whole file anew on each call. A file that does not exist yet gives an empty list, so
// the ready file can be polled from before the program has written it.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// True when one message holds the text anywhere within it; the text is not matched across two
// messages, and an empty list gives false.
bool contains(const std::vector<std::string>& messages, std::string_view text) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

TEST_F(ProgramTest, TheQuitCommandEndsTheRunCleanly) {
    ASSERT_TRUE(program.start().has_value());

    // Outside macOS Qt::META is the Windows key and Qt::CTRL the Control key, so the quit has to
    // answer to both.
    EXPECT_TRUE(program.quitAction().shortcuts().contains(QKeySequence(Qt::META | Qt::Key_Q)));
    EXPECT_TRUE(program.quitAction().shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    const platform::DisplayID primary =
        platform::qt::QtScreens::displayIDForName(QGuiApplication::primaryScreen()->name());
    // Fatal, because the next line goes through this pointer.
    ASSERT_NE(program.desktop(), nullptr);
    ASSERT_NE(program.desktop()->window(primary), nullptr);

    // A zero timer fires only when the event loop turns, so the quit comes while exec() is
    // running. Triggered directly here, it would come before there is a loop to end.
    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "ready"));
    EXPECT_TRUE(contains(log.messages("app"), "Starting Zelmar Vek Dev 1.0 (1)"));
    EXPECT_TRUE(contains(log.messages("app"), "Quitting on the Quit command"));
}

// Builds its own parts instead of using the fixture, because the watchdog has to be handed to the
// program and has to outlive it. The declaration order matters too: the clock and the thread are
// declared before the watchdog that uses them, so they are destroyed after it.
TEST(ProgramQuitBound, AQuitIsBoundedFromWhenTheDelegateTakesItUpToTheEndOfTheTeardown) {
    test_support::qtApplication();
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    LogCapture log;
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor(turnEnds);
    ManualClock clock;
    RunLoopThread quitThread("quit bound");
    // The hour is counted on the manual clock, which this test never advances. The expiry callback
    // is there to fail the test, naming the stage, should the bound run out all the same.
    QuitWatchdog watchdog(std::chrono::hours(1), clock, quitThread,
                          [](std::string_view stage) { ADD_FAILURE() << "the watchdog expired in " << stage; });
    {
        // The program lives in a scope of its own, so that its whole teardown has run by the
        // closing brace while the watchdog can still be asked about it.
        Program program(executor, clock, kProgramResources, &watchdog);
        ASSERT_TRUE(program.start().has_value());
        EXPECT_FALSE(watchdog.isArmed()) << "no quit yet";
        QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        // The loop has ended but the program still stands: the watchdog must stay armed here, or a
        // teardown that hangs would have no bound.
        EXPECT_TRUE(watchdog.isArmed());
        EXPECT_EQ(watchdog.stage(), Program::kGivingTheDockBack);
    }
    // Read after the program's destructor, so this is the last stage the teardown announced.
    EXPECT_EQ(watchdog.stage(), "closing the platform") << "the teardown names its stages up to its last";
}

// The font database is filled beside the start's own work, on a thread of its own that is done by
// the time the program is: the first palette's text finds the fonts listed.
TEST_F(OwnProgramTest, TheStartFillsTheFontDatabaseOnAThreadOfItsOwn) {
    // Atomic because the job writes both values on another thread while the test's thread reads
    // them.
    std::atomic<int> runs = 0;
    std::atomic<std::thread::id> ranOn;
    {
        // The last argument is the job under test, standing in for the filling of the fonts; it
        // only notes where it ran and how often.
        Program program(executor, clock, kProgramResources, nullptr, nullptr, [&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
        ASSERT_TRUE(program.start().has_value());
        QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    // The count is needed beside the next check: a default thread id belongs to no thread, so the
    // ids would differ even if the job had never run.
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());
}

// The call log of the simulated Mac would otherwise grow for as long as the program runs.
TEST_F(ProgramTest, TheSimulatedMacKeepsOnlyItsLatestCalls) {
    ASSERT_TRUE(program.start().has_value());
    platform::sim::CallLog& calls = program.appHost()->world().calls();
    // Taken as a base, so the count below holds whatever was recorded under this name before.
    const std::size_t before = calls.count("Test.call");
    // The bound is inclusive, so one call more than the limit is recorded. With a limit of 3 the
    // arguments run 0, 1, 2, 3; the log then keeps 1, 2, 3, its last argument is "3", and the
    // count has still risen by 4.
    for (std::size_t index = 0; index <= AppHost::kWorldCallsKept; ++index) {
        calls.record("Test", "call", {std::to_string(index)});
    }
    const std::vector<platform::sim::Call> kept = calls.all();
    EXPECT_EQ(kept.size(), AppHost::kWorldCallsKept);
    EXPECT_EQ(kept.back().arguments, std::vector<std::string>{std::to_string(AppHost::kWorldCallsKept)});
    // The count goes on counting calls that the log has dropped, so tests can rely on it in a long
    // run where all() no longer shows every call.
    EXPECT_EQ(calls.count("Test.call"), before + AppHost::kWorldCallsKept + 1);

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(ProgramTest, TheSimulatedMacMirrorsTheRealScreens) {
    ASSERT_TRUE(program.start().has_value());

    const std::vector<platform::ScreenInfo> screens = program.appHost()->host().screens->screens();
    ASSERT_EQ(screens.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    const QRect real = QGuiApplication::primaryScreen()->geometry();
    // Only the size is taken from the real screen. The first simulated screen has its origin at 0,
    // 0 wherever the real primary screen lies.
    EXPECT_EQ(screens.front().frame, Rect(0, 0, real.width(), real.height()));
    EXPECT_LT(screens.front().visibleFrame.height(), real.height()) << "the menu bar and the Dock take their share";
    // The preferences must land below the test's folder, which keeps one test's settings from
    // reaching another.
    EXPECT_EQ(program.appHost()->host().systemInfo->preferencesFolder(), folder / "config" / "zelmarvek");
}

// Replaces a file that is already there. The stream closes when the function returns, so a program
// started next finds all the bytes written.
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Follows two documents through one start: a good one that is imported and closes its own window,
// and a damaged one whose window explains the failure and stays until it is dismissed. The window
// count goes from 2 to 1 to 0 on the way.
TEST_F(ProgramTest, TemplateDocumentsNamedAtStartOpenInImportWindowsThatImportOrExplainOnce) {
    PaletteTemplate team;
    team.id = Uuid::random();
    team.name = "Team Palette";
    const auto encoded =
        PaletteTemplateFile::encodedData(PaletteTemplateArchive{1, {team}, {}}, testing::archive_values::codec());
    ASSERT_TRUE(encoded) << encoded.error().debugDescription();
    writeFile(folder / "Team.zelmarvekpalettes", *encoded);
    // Begins with the two letters a zip file begins with, so looking at those alone would take it
    // for an archive. It has to be refused for what follows them.
    const std::string damaged = "PK not a zip";
    writeFile(folder / "Damaged.zelmarvekpalettes",
              std::span(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()));

    ASSERT_TRUE(program
                    .start({Url::fileURL((folder / "Team.zelmarvekpalettes").string()),
                            Url::fileURL((folder / "Damaged.zelmarvekpalettes").string())})
                    .has_value());
    ASSERT_NE(program.delegate(), nullptr);
    EXPECT_TRUE(program.delegate()->hasStartedController());
    // Looked at before the test turns the event loop: start() itself has taken up both documents
    // and opened a window for each. That one of them is damaged shows only later, once it has been
    // read.
    EXPECT_TRUE(program.delegate()->pendingPaletteTemplateURLs().empty());
    EXPECT_EQ(program.delegate()->openImportWindowCount(), 2u);

    ASSERT_TRUE(runEventsUntil([] {
        const auto* view = test_support::shownImportView("Damaged.zelmarvekpalettes");
        // The view shows the model's state on its next refresh.
        return view && view->model().errorMessage() && view->cancelButton().text() == QStringLiteral("Close");
    }));
    // The wait above ended only because this view was found, so the pointer can be followed here.
    editor::PaletteTemplateImportView& failed = *test_support::shownImportView("Damaged.zelmarvekpalettes");
    EXPECT_EQ(failed.titleLabel().text(), QStringLiteral("Unable to Import Palette Templates"));
    EXPECT_EQ(failed.messageLabel().text(),
              QStringLiteral("\u201CDamaged.zelmarvekpalettes\u201D is not a Zelmar Vek palettes file. Choose a file "
                             "that Zelmar Vek exported."));

    ASSERT_TRUE(runEventsUntil([] {
        const auto* view = test_support::shownImportView("Team.zelmarvekpalettes");
        // The button has to be enabled before it is clicked: click() on a disabled Qt button does
        // nothing, and the wait for the window to close would then run out.
        return view && !view->model().isLoading() && view->importButton().isEnabled();
    }));
    editor::PaletteTemplateImportView& ready = *test_support::shownImportView("Team.zelmarvekpalettes");
    EXPECT_EQ(ready.window()->width(), editor::PaletteTemplateImportView::kWidth);
    // Equal minimum and maximum sizes are how a Qt window is given a fixed size.
    EXPECT_EQ(ready.window()->minimumSize(), ready.window()->maximumSize()) << "the user cannot resize it";
    ASSERT_EQ(ready.list().checkBoxes().size(), 1u);
    EXPECT_EQ(ready.list().checkBoxes()[0]->text(), QStringLiteral("Team Palette"));
    // The test ticks nothing first, so the import takes the selection the list opened with, which
    // has to include the team's template.
    ready.importButton().click();
    // One window is left because the damaged document's is still open; the reference to its view
    // is used again below.
    ASSERT_TRUE(runEventsUntil([this] { return program.delegate()->openImportWindowCount() == 1; }))
        << "a successful import closes its window";
    const std::vector<PaletteTemplate>& stored = composed.latest().store.store->paletteTemplates();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().name, "Team Palette");

    // The count is read with no turn of the event loop in between, so dismissing the window has to
    // take it off the count at once.
    failed.cancelButton().click();
    EXPECT_EQ(program.delegate()->openImportWindowCount(), 0u);
    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(ProgramTest, AQuitClosesTheImportWindowOfATemplateDocumentStillBeingRead) {
    // Many templates make a document that takes a while to read, and the test does not wait for
    // it: the quit is queued straight after the start.
    std::vector<PaletteTemplate> many(2000);
    for (std::size_t index = 0; index < many.size(); ++index) {
        many[index].id = Uuid::random();
        many[index].name = "Template " + std::to_string(index);
    }
    const auto encoded =
        PaletteTemplateFile::encodedData(PaletteTemplateArchive{1, many, {}}, testing::archive_values::codec());
    ASSERT_TRUE(encoded) << encoded.error().debugDescription();
    writeFile(folder / "Many.zelmarvekpalettes", *encoded);

    ASSERT_TRUE(program.start({Url::fileURL((folder / "Many.zelmarvekpalettes").string())}).has_value());
    ASSERT_EQ(program.delegate()->openImportWindowCount(), 1u);
    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Read after the loop has ended but before the fixture's program is destroyed, so it is the
    // quit that must have closed the window, not the teardown.
    EXPECT_EQ(program.delegate()->openImportWindowCount(), 0u) << "closing the window stops its read";
}

TEST_F(ProgramTest, TheScreensSettleAtStartWithoutAScreenChangeAndTheFirstLaunchPaletteFollows) {
    ASSERT_TRUE(program.start().has_value());
    AppComponents& composition = composed.latest();
    // A reference to the directory's own list, so the loops and checks below see displays as they
    // are attached.
    const auto& attached = composition.store.displayDirectory->attachedDisplays();
    // The clock stands still: only a settle without delay, and no round of unsettled screens, can
    // attach the displays.
    for (int turn = 0; turn < 20 && attached.empty(); ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(attached.empty());
    EXPECT_FALSE(composition.paletteWindows.coordinator->isWaitingForDisplayConfiguration());

    const ZelmarStore& store = *composition.store.store;
    // Makes sure there is something to wait for: without it the check after the loop could pass
    // with no launch step having run.
    ASSERT_TRUE(store.firstLaunchIsPending());
    // At most 12 steps of 500 ms, which is 6 seconds of the program's clock. The events turned
    // before each advance let queued work begin its waits on the clock, and those turned after it
    // run what the advance has released.
    for (int step = 0; step < 12 && store.firstLaunchIsPending(); ++step) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(500));
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(store.firstLaunchIsPending());
    EXPECT_EQ(store.palettes().size(), 1u) << "the first-launch palette";

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(ProgramTest, TheAttachedDisplaysGetRecordsAtStart) {
    ASSERT_TRUE(program.start().has_value());
    ASSERT_NE(program.delegate(), nullptr);
    const auto& attached = composed.latest().store.displayDirectory->attachedDisplays();
    // The screens settle on the program's clock: within the watcher's settle limit.
    for (int step = 0; step < 12 && attached.empty(); ++step) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(500));
        QCoreApplication::processEvents();
    }
    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);

    // An equal number also shows that the quit did not empty the list, as it is read after the
    // loop has ended.
    ASSERT_EQ(attached.size(), program.appHost()->host().screens->screens().size());
    for (const auto& display : attached) {
        EXPECT_FALSE(composed.latest().store.displayDirectory->hasStoredRecord(display.id()))
            << "a new display is stored only once it stayed attached";
    }
}

TEST_F(ProgramTest, EveryVolumeMountReviewsTheRecoveryRecordsAgain) {
    ASSERT_TRUE(program.start().has_value());
    AppComponents& composition = composed.latest();
    EXPECT_TRUE(composition.items.itemServices.fileOperations.recycleItems &&
                composition.items.itemServices.fileOperations.resolveMoveConflict);
    FileMoveConflictPresenter& presenter = *composition.items.conflictPresenter;
    const std::filesystem::path records = composition.items.recoveryStore->root().path();
    platform::sim::WorldVolumes& volumes = program.appHost()->world().volumes();
    // The record is written before the mount, because the mount is what starts the review that
    // must find it. The temporary stream closes at the end of its statement, so the file is
    // complete by then. A failed ASSERT in here leaves only the lambda; the test itself goes on.
    const auto leaveRecordAndMount = [&](const std::string& record, const std::string& volume) {
        std::filesystem::create_directories(records);
        std::ofstream(records / record) << "left by an earlier run";
        ASSERT_TRUE(volumes.mount(platform::sim::SimVolume{volume}).has_value());
    };

    leaveRecordAndMount("A.json", "Backup");
    EXPECT_TRUE(runEventsUntil([&] { return presenter.issueWindowCount() == 1; }));
    // Once the first window is up, only a review started by a mount looks at the folder again.
    leaveRecordAndMount("B.json", "Archive");
    // Exactly two: the second review adds a window for the new record and must not open another
    // for A.json, which is still in the folder.
    EXPECT_TRUE(runEventsUntil([&] { return presenter.issueWindowCount() == 2; }));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(ProgramTest, TheRunningApplicationMonitorListsTheSimulatedMacsApplicationsOnceStarted) {
    ASSERT_TRUE(program.start().has_value());
    AppComponents& composition = composed.latest();
    RunningApplicationMonitor& monitor = *composition.running.runningApplicationMonitor;
    EXPECT_FALSE(monitor.isMonitoring()) << "nothing needs running applications before a palette does";
    EXPECT_EQ(monitor.prefersPrivateLaunchServicesApplicationMonitoring(),
              composition.store.store->global().usePrivateLaunchServicesApplicationMonitoring)
        << "built not preferring it; the central model applies the stored setting";

    // Set by hand, since the monitor was built without the preference, and before monitoring
    // starts, because the backend in use is checked right after.
    monitor.setPrefersPrivateLaunchServicesApplicationMonitoring(
        composition.store.store->global().usePrivateLaunchServicesApplicationMonitoring);
    monitor.startMonitoring();
    EXPECT_EQ(monitor.applicationMonitoringBackend(), RunningApplicationMonitoringBackend::privateLaunchServices);
    // The list is filled after monitoring has started, so Finder is waited for rather than
    // expected at once.
    const auto listsFinder = [&] {
        return std::any_of(monitor.applications().begin(), monitor.applications().end(), [](const auto& descriptor) {
            return descriptor.id.bundleIdentifier == platform::kFinderBundleIdentifier;
        });
    };
    EXPECT_TRUE(runEventsUntil(listsFinder));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(monitor.isMonitoring()) << "quitting stops the monitor";
}

// Each lookup is counted by the simulated Mac's call log. A failure must be kept while nothing has
// changed, and be forgotten after a launch, a mount or a change of the exclusions, each of which
// is tried in turn.
TEST_F(ProgramTest, AnApplicationThatCannotBeFoundIsLookedForAgainOnlyAfterSomethingThatCouldChangeTheAnswer) {
    ASSERT_TRUE(program.start().has_value());
    AppComponents& composition = composed.latest();
    ZelmarStore& store = *composition.store.store;
    platform::sim::World& world = program.appHost()->world();
    // Pinned from a volume that is away: the bookmark cannot be resolved, the path leads nowhere.
    PaletteItem away = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    away.path = "/Volumes/Away/Away.app";
    away.bookmark = Bytes{1, 2, 3};
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Palette", Uuid::random());
    palette.items = {away};
    store.setPalettes({palette});
    // Replaces the whole list with one identifier and leaves the other settings as they are. Each
    // call below passes a different identifier, so each is a real change.
    const auto excludeGlobally = [&](std::string identifier) {
        GlobalSettings global = store.global();
        global.excludedRunningApplicationBundleIdentifiers = {std::move(identifier)};
        store.setGlobal(global);
    };
    const auto lookups = [&] { return world.calls().count("Bookmarks.resolve"); };
    // Counts the lookups made by three updates in a row. If the total goes from 5 to 6 the result
    // is 1: the first update looked and failed, the other two used the kept failure. A result of 0
    // means an earlier failure still held, and 3 would mean none is kept.
    const auto updatesLookUpOnce = [&] {
        const std::size_t before = lookups();
        for (int update = 0; update < 3; ++update) {
            store.updatePalette(palette);
        }
        return lookups() - before;
    };
    // The news of a launch or a mount arrives through the event loop, so the test waits for the
    // failures to be dropped before it counts again. Counting at once could still meet the old
    // failure.
    const auto failuresForgotten = [&] { return composition.store.exclusionIdentityFailures->failureCount() == 0; };

    excludeGlobally("com.example.Excluded");
    // None at all, as the lookup that failed came before this count, in the calls that set the
    // palette and the exclusions.
    EXPECT_EQ(updatesLookUpOnce(), 0u) << "the failure of the first update is kept";

    ASSERT_TRUE(world.apps().launch("com.example.Notes").has_value());
    EXPECT_TRUE(runEventsUntil(failuresForgotten));
    EXPECT_EQ(updatesLookUpOnce(), 1u) << "after a launch";

    ASSERT_TRUE(world.volumes().mount(platform::sim::SimVolume{"Backup"}).has_value());
    EXPECT_TRUE(runEventsUntil(failuresForgotten));
    EXPECT_EQ(updatesLookUpOnce(), 1u) << "after a mount";

    excludeGlobally("com.example.Other");
    EXPECT_TRUE(runEventsUntil(failuresForgotten));
    EXPECT_EQ(updatesLookUpOnce(), 1u) << "after the exclusions changed";

    // The application was looked for again after each of the three events, and each time failed
    // for the same cause. Forgetting a failure must therefore not make the log repeat it.
    const std::vector<std::string> lines = log.messages("storage");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("Could not resolve application /Volumes/Away/Away.app");
                            }),
              1)
        << "one line for one application and cause";

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// Awaits the request and leaves its results where the test can poll for them. Both parameters are
// taken by value, so they live in the coroutine's own frame across the wait; the shared pointer
// keeps the place for the results alive even if the test has already returned.
Task<void> keepResolution(Task<std::optional<ItemStore::Results>> request,
                          std::shared_ptr<std::optional<ItemStore::Results>> out) {
    *out = co_await std::move(request);
}

TEST_F(ProgramTest, TheItemStoreAddsAndResolvesAFileOffTheMainThread) {
    ASSERT_TRUE(program.start().has_value());
    AppComponents& composition = composed.latest();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Items", Uuid::random());
    // The palette has to be in the store first, because the items are added to it by its
    // identifier.
    composition.store.store->addPalette(palette, std::nullopt, {});
    const std::filesystem::path file = folder.path() / "Notes.txt";
    std::ofstream(file) << "notes";
    const auto added = composition.items.itemStore->addItems({Url::fileURL(file.string())}, palette.id, 0);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].bookmark.has_value());

    auto results = std::make_shared<std::optional<ItemStore::Results>>();
    auto handle = spawn(
        executor, keepResolution(composition.items.itemStore->resolveItems(palette.id, std::nullopt, {}, false,
                                                                           ItemResolutionDiagnostics::Trigger::initial),
                                 results));
    ASSERT_TRUE(runEventsUntil([&] { return results->has_value(); }));
    ASSERT_EQ((*results)->size(), 1u);
    // The first star follows the shared pointer and the second the optional, which the wait above
    // has shown to hold a value.
    EXPECT_EQ((**results)[0].status, ResolvedItem::Status::resolved);
    EXPECT_EQ((**results)[0].displayName, "Notes.txt");

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(ProgramTest, TheReadyFileSaysWhenTheDisplaysHaveSettledThePaletteIsOnScreenAndStartupIsGivenBack) {
    ASSERT_TRUE(program.start().has_value());
    const auto readyLines = [&] { return linesOf(folder / "ready"); };
    // The whole list is compared, not just its first line: with the clock standing still neither
    // the palette nor the settled line may be there yet.
    EXPECT_TRUE(runEventsUntil([&] { return readyLines() == std::vector<std::string>{"ready"}; }))
        << "once the event loop runs";
    // A first start: the first-launch palette stands once its display has been stored, within the
    // watcher's confirmation interval of the program's clock.
    for (int step = 0; step < 12 && readyLines().size() < 3; ++step) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(500));
        QCoreApplication::processEvents();
    }
    std::vector<std::string> lines = readyLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "ready");
    // The first line is left out of the sorting because "ready" must really come first. The other
    // two may come in either order, and sorting puts "palette" before "settled" for the
    // comparison.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"ready", "palette", "settled"}));

    // What start-up needed only for a while is given back on the program's clock; from then on the
    // program is at rest, and what it holds is what benchmarks measure as settled.
    QCoreApplication::processEvents();
    // Events alone must not bring the fourth line; it has to wait for the clock.
    EXPECT_EQ(readyLines().size(), 3u);
    clock.advance(Program::kStartupPagesKeptFor);
    ASSERT_TRUE(runEventsUntil([&] { return readyLines().size() == 4; }));
    EXPECT_EQ(readyLines().back(), "rest");

    // A benchmark asks for the frames painted so far, after the device pixels they covered and the
    // palette windows on screen: the palette on screen has painted at least one, and painted pixels.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    // Four lines stand already, so the answer's three are at 4, 5 and 6: pixels, shown, frames.
    ASSERT_TRUE(runEventsUntil([&] { return readyLines().size() == 7; }));
    const std::string pixels = readyLines()[4];
    ASSERT_EQ(pixels.rfind("pixels ", 0), 0u) << pixels;
    // The word and its space take seven characters, so "pixels 4096" leaves "4096". The same
    // offset serves "frames " below.
    EXPECT_GE(std::stoll(pixels.substr(7)), 1) << pixels;
    EXPECT_EQ(readyLines()[5], "shown 1");
    const std::string frames = readyLines().back();
    ASSERT_EQ(frames.rfind("frames ", 0), 0u) << frames;
    EXPECT_GE(std::stoi(frames.substr(7)), 1) << frames;

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A benchmark that looks for stalls asks for the longest turn of the event loop with the frame
// count: it comes just before it, in microseconds, and covers the turns since the last ask.
TEST_F(ProgramTest, WhenABenchmarkAsksTheFrameCountComesWithTheLongestTurnOfTheEventLoop) {
    ::setenv("ZELMAR_TURN_MONITOR", "1", 1);
    // The variable is there only while the program starts and is removed right after, so that
    // later tests in this process start without it.
    ASSERT_TRUE(program.start().has_value());
    ::unsetenv("ZELMAR_TURN_MONITOR");
    const auto readyLines = [&] { return linesOf(folder / "ready"); };
    // Asks once and returns the longest turn. The answer is read from the end of the file: the
    // frames line is last and the turn line just before it. The word and its space take five
    // characters, so "turn 40000" gives 40000 microseconds, which is 40 ms.
    const auto ask = [&] {
        const std::size_t before = readyLines().size();
        EXPECT_EQ(::raise(SIGUSR1), 0);
        EXPECT_TRUE(runEventsUntil([&] { return readyLines().size() >= before + 2; }));
        const std::vector<std::string> lines = readyLines();
        EXPECT_EQ(lines.back().rfind("frames ", 0), 0u) << lines.back();
        const std::string turn = lines[lines.size() - 2];
        EXPECT_EQ(turn.rfind("turn ", 0), 0u) << turn;
        return std::chrono::microseconds(std::stoll(turn.substr(5)));
    };
    ASSERT_TRUE(runEventsUntil([&] { return !readyLines().empty(); }));
    // The result is dropped on purpose. This ask closes the span that covers the start, so a long
    // turn there cannot pass for the one made below.
    ask();

    // A job of the program's main executor that holds the loop for 40 ms of the program's clock.
    bool held = false;
    QTimer::singleShot(0, [&] {
        // Advancing the clock inside a turn makes that turn 40 ms long by the program's clock,
        // with no real waiting.
        clock.advance(std::chrono::milliseconds(40));
        held = true;
    });
    ASSERT_TRUE(runEventsUntil([&] { return held; }));
    // At least 40 ms, as the turn may hold other work besides.
    EXPECT_GE(ask(), std::chrono::milliseconds(40));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// Libraries only some commands need (checking a signature, reading a template file or a HEIF
// picture) are not mapped by a start that reaches its first palette and rest. In a fresh process,
// since other tests of this one use them.
TEST_F(ProgramTest, AStartToRestMapsNoLibraryThatOnlySomeCommandsNeed) {
    // The start and its checks; the exit code says which failed.
    const auto startToRest = [&]() -> int {
        const char* const libraries[] = {kCryptoLibrary, PaletteTemplateZIP::kZipLibrary,
                                         platform::linux_host::kHEIFLibrary};
        // Looked at before the start, since a library the process already holds would be blamed on
        // the program.
        bool loadedBefore = false;
        for (const char* library : libraries) {
            loadedBefore = loadedBefore || test_support::libraryIsLoaded(library);
        }
        if (loadedBefore || !program.start()) {
            return 2;
        }
        // Takes all 12 steps, 6 seconds of the program's clock, without stopping early; the ready
        // file is read only afterwards.
        for (int step = 0; step < 12; ++step) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        clock.advance(Program::kStartupPagesKeptFor);
        QCoreApplication::processEvents();
        std::ifstream ready(folder / "ready");
        const std::string lines{std::istreambuf_iterator<char>(ready), std::istreambuf_iterator<char>()};
        // Without this check a start that got stuck early would pass, having mapped nothing
        // because it did nothing.
        if (lines.find("palette") == std::string::npos || lines.find("rest") == std::string::npos) {
            return 3;
        }
        for (const char* library : libraries) {
            if (test_support::libraryIsLoaded(library)) {
                // Names the library on the child's standard error, which GoogleTest shows when the
                // exit code is not the expected one.
                std::fprintf(stderr, "mapped %s\n", library);
                return 1;
            }
        }
        return 0;
    };
    // In this style GoogleTest runs the test program again for the child instead of only forking
    // it, so libraries and threads of earlier tests are not carried over. It has to be set before
    // the EXPECT_EXIT it is meant for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit skips the child's destructors, so it removes its own folder first.
    const auto startToRestThenClean = [&] {
        const int code = startToRest();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed
        // leaves the child's result as it was.
        std::filesystem::remove_all(folder.path(), ignored);
        return code;
    };
    // Only the child evaluates this statement. The parent never starts its own program in this
    // test and just compares the exit code.
    EXPECT_EXIT(std::_Exit(startToRestThenClean()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zelmar::app
