/*
 * Checks the simulated Mac as a whole: its folders, running applications, Dock, preferences,
 * appearance, fault rules, call log and the scenarios it is built from. A test changes the world
 * on one side and reads the result through the host's interfaces, or the other way round, so both
 * have to show the same state. Change events wait in the main executor, and nothing is counted
 * until it runs. The later tests make a world a second time over the same folder to see what is
 * kept and what is made anew.
 */
#include "support/sim/sim_world_fixture.h"

#include "support/items/file_replacements.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/sim/apps/fixture_copies.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/atomic_file.h"
#include "support/test_paths.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace zelmar::platform::sim {
namespace {

// Adds a way to try scenarios that must be refused, beside the world that the fixture already
// runs.
class WorldTest : public SimWorldTest {
protected:
    // Whether a second world, in a folder of its own, can be made of the scenario's text.
    bool createsAWorld(std::string_view json) {
        // Parsing has to succeed, or the test fails on the spot. A false result therefore speaks
        // of a world that could not be created, not of a misspelt scenario.
        const Expected<Scenario, Error> scenario = Scenario::parse(json);
        EXPECT_TRUE(scenario.has_value()) << json;
        WorldOptions options;
        options.root = root.path() / "other";
        options.fixturesFolder = zelmar::test_paths::simFixtures();
        options.mainExecutor = &executor;
        options.clock = &clock;
        // The world is a temporary and is gone before the function returns, so a further call may
        // use the same folder.
        return scenario && World::create(*scenario, options).has_value();
    }
};

// The pointer leads into the vector passed in, so callers keep that vector in a variable for as
// long as they use the tile. It is null when no tile has the identifier.
const DockTile* tileFor(const std::vector<DockTile>& tiles, std::string_view bundleIdentifier) {
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const DockTile& tile) { return tile.bundleIdentifier == bundleIdentifier; });
    return found == tiles.end() ? nullptr : &*found;
}

TEST_F(WorldTest, TheRootIsLaidOutAsAMacWithItsApplications) {
    const std::filesystem::path rootPath = world->root();
    // Files stand among the folders on purpose: the Dock's Info.plist and Mail's icon show that
    // bundles were copied with their contents.
    for (const char* folder : {"Users/alex/Library/Preferences", "Users/alex/.Trash", "Applications", "Volumes",
                               "System/Library/CoreServices/Dock.app/Contents/Info.plist",
                               "Applications/Mail.app/Contents/Resources/AppIcon.png"}) {
        EXPECT_TRUE(std::filesystem::exists(rootPath / folder)) << folder;
    }
    EXPECT_EQ(host.systemInfo->homeDirectory().value(), rootPath / "Users" / "alex");
    // An absolute path of the simulated Mac is answered with its place below the world's root.
    EXPECT_EQ(host.systemInfo->systemPath("/Applications/Mail.app"), rootPath / "Applications" / "Mail.app");
    EXPECT_EQ(host.systemInfo->preferencesFolder(), rootPath / "Users" / "alex" / "Library" / "Preferences");
    EXPECT_EQ(host.systemInfo->osVersion(), kDefaultOSVersion);
    EXPECT_EQ(host.systemInfo->mainBundle().identifierOrDevelopment(), kDevelopmentBundleIdentifier);
}

TEST_F(WorldTest, TheDockAndTheFinderRunFromTheStart) {
    const RunningApplicationRef dock = host.runningApplications->runningApplication(world->dock().pid());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->bundleIdentifier, "com.apple.dock");
    // The Dock runs as an accessory, and it is the Finder that stands in front when nothing has
    // been launched.
    EXPECT_EQ(dock->activationPolicy, ActivationPolicy::accessory);
    const RunningApplicationRef front = host.runningApplications->frontmostApplication();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->bundleIdentifier, "com.apple.finder");
    EXPECT_TRUE(front->isActive);
}

TEST_F(WorldTest, ALaunchShowsThroughEveryFacilityThatReportsApplications) {
    auto applicationsChanged = count(host.runningApplications->runningApplicationsChanged());
    auto dockChanged = count(world->dock().changed());
    // Moves the time away from the world's start, so that a launch date taken from the start would
    // not match.
    clock.advance(std::chrono::seconds(90));
    const auto before = world->wallNow();

    const Expected<Pid, Error> pid = world->apps().launch("com.example.Photos", {.activate = true});
    ASSERT_TRUE(pid.has_value());
    // The launch has already happened, but its announcement is still queued; the counters move
    // only when the executor runs.
    EXPECT_EQ(applicationsChanged->count, 0) << "events arrive through the main executor";
    executor.runUntilIdle();
    EXPECT_EQ(applicationsChanged->count, 1);
    EXPECT_EQ(dockChanged->count, 1);

    const RunningApplicationRef record = host.runningApplications->runningApplication(*pid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->localizedName, "Photos");
    EXPECT_EQ(record->bundlePath, world->root() / "Applications" / "Photos.app");
    EXPECT_EQ(record->launchDate, before);
    EXPECT_EQ(host.runningApplications->frontmostApplication(), record);
    EXPECT_EQ(host.runningApplications->runningApplications("com.example.Photos").size(), 1u);
    // Running applications are listed in the order of their launch, newest last.
    EXPECT_EQ(host.runningApplications->runningApplications().back(), record);
    const std::vector<DockTile> tiles = world->dock().tiles();
    const DockTile* tile = tileFor(tiles, "com.example.Photos");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isRunning);

    ASSERT_TRUE(world->apps().quit(*pid));
    executor.runUntilIdle();
    // The record outlives the process: whoever holds it sees it marked as terminated, while a
    // lookup by process identifier finds nothing any more.
    EXPECT_TRUE(record->isTerminated);
    EXPECT_EQ(host.runningApplications->runningApplication(*pid), nullptr);
    const std::vector<DockTile> tilesAfterQuit = world->dock().tiles();
    ASSERT_NE(tileFor(tilesAfterQuit, "com.example.Photos"), nullptr) << "a kept application stays";
    EXPECT_FALSE(tileFor(tilesAfterQuit, "com.example.Photos")->isRunning);
    // With Photos gone, the application that was in front before takes its place again.
    EXPECT_EQ(host.runningApplications->frontmostApplication()->bundleIdentifier, "com.apple.finder");
}

TEST_F(WorldTest, TheDockShowsKeptAndRunningApplicationsThenTheTrash) {
    std::vector<std::string> order;
    for (const DockTile& tile : world->dock().tiles()) {
        // Separators and the Trash are written as fixed words, so the whole row can be compared as
        // one list of strings.
        order.push_back(tile.kind == DockTile::Kind::separator ? "|"
                        : tile.kind == DockTile::Kind::trash   ? "trash"
                                                               : tile.label);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Finder", "Browser", "Mail", "Notes", "Music", "Photos", "Terminal", "|",
                                               "trash"}));
    // The default scenario's Trash is empty, and the tile's icon says so; a scenario with
    // something in it gets the full one.
    EXPECT_EQ(world->dock().tiles().back().iconPath->filename(), "trashempty2.png");
}

TEST_F(WorldTest, MovingTheDockChangesVisibleFramesAndItsDomain) {
    auto screensChanged = count(host.screens->screenParametersChanged());
    std::vector<PreferenceChange> changes;
    auto dockDomain = host.preferences->domain("com.apple.dock");
    // Only the orientation key is observed, so other keys that the Dock may write would not be
    // counted.
    Connection observing = dockDomain->observe({"orientation"}, {}, executor,
                                               [&](const PreferenceChange& change) { changes.push_back(change); });

    world->dock().move(1, DockEdge::left);
    executor.runUntilIdle();

    EXPECT_EQ(screensChanged->count, 1);
    const ScreenInfo screen = host.screens->primary().value();
    // On the left edge the Dock takes its depth off the x side: the visible frame starts that far
    // in and is narrower by the same amount, while its bottom goes down to 0 because nothing is
    // reserved there.
    EXPECT_EQ(screen.visibleFrame, Rect(dockDepth(48), 0, 1440 - dockDepth(48), 876));
    EXPECT_EQ(world->dock().placement()->layout.frame.minX(), 0);
    // Moving the Dock writes its new edge to its own preferences, once, and an observer of the
    // domain hears of it.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].newValue, PlistValue("left"));
}

TEST_F(WorldTest, TheDockReadsItsDomainOnlyWhenItRelaunches) {
    const Pid firstPid = world->dock().pid();
    auto dockDomain = host.preferences->domain("com.apple.dock");
    dockDomain->setValue("tilesize", 64.0);
    dockDomain->setValue("autohide", true);
    // The values are stored, but the running Dock goes on with the size it read when it started.
    EXPECT_EQ(world->dock().tileSize(), 48);

    world->dock().relaunch();
    // A relaunch is a new process: the identifier changes and the old one is no longer found.
    EXPECT_NE(world->dock().pid(), firstPid);
    EXPECT_EQ(host.runningApplications->runningApplication(firstPid), nullptr);
    EXPECT_EQ(world->dock().tileSize(), 64);
    EXPECT_TRUE(world->dock().autoHide());
    // A hidden Dock gives up its depth and keeps only a narrow strip at the bottom of the display.
    EXPECT_EQ(host.screens->primary()->visibleFrame.minY(), kAutoHideReservation);
}

TEST_F(WorldTest, ADomainValueOfTheWrongKindCountsAsMissingForTheDock) {
    // A text where a number belongs and a number where a text belongs. After the relaunch the Dock
    // falls back on size 48 and the bottom edge instead of failing.
    host.preferences->domain("com.apple.dock")->setValue("tilesize", "huge");
    host.preferences->domain("com.apple.dock")->setValue("orientation", 3);
    world->dock().relaunch();
    EXPECT_EQ(world->dock().tileSize(), 48);
    EXPECT_EQ(world->dock().edge(), DockEdge::bottom);
}

TEST_F(WorldTest, InjectedFaultsFailTheNamedCallsOnly) {
    auto dockDomain = host.preferences->domain("com.apple.dock");
    auto finderDomain = host.preferences->domain("com.apple.finder");
    // The fault names one domain and one call: the Finder's synchronize goes through, and so does
    // the Dock's second one.
    world->prefs().failSynchronize("com.apple.dock", 1);

    const Expected<void, Error> failed = dockDomain->synchronize();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, CocoaError::fileWriteUnknown);
    EXPECT_TRUE(finderDomain->synchronize().has_value());
    EXPECT_TRUE(dockDomain->synchronize().has_value()) << "the fault was for one call";

    world->prefs().dropWrites("com.apple.finder");
    // A dropped write reports nothing to the caller; only reading the key back shows that it was
    // lost.
    finderDomain->setValue("_FXSortFoldersFirst", true);
    EXPECT_FALSE(finderDomain->copyValue("_FXSortFoldersFirst").has_value());

    world->prefs().suiteUnavailable("Q4N8ZT2LWK.co.orvento.app-switchers");
    EXPECT_EQ(host.preferences->suite("Q4N8ZT2LWK.co.orvento.app-switchers"), nullptr);
    world->faults().on("Preferences.suite", "group.other").fail(Error::posix(EACCES));
    // The first request uses the fault up, so the same request succeeds right after it. A suite
    // that cannot be had comes back as null.
    EXPECT_EQ(host.preferences->suite("group.other"), nullptr);
    EXPECT_NE(host.preferences->suite("group.other"), nullptr);
    EXPECT_EQ(world->faults().pendingCount(), 1u) << "only the lasting drop rule is left";
}

TEST_F(WorldTest, TheCallLogRecordsEachCallInOrder) {
    // Building the world may have logged calls already; clearing makes the positions below count
    // from the first call of this test.
    world->calls().clear();
    // Moves the clock so that the time checked on the last call is not simply the start time.
    clock.advance(std::chrono::seconds(5));
    auto domain = host.preferences->domain("com.apple.finder");
    domain->setValue("LastTrashState", false);
    // The result is thrown away openly, since only the log entry matters here.
    static_cast<void>(domain->copyValue("LastTrashState"));
    static_cast<void>(domain->synchronize());

    const std::vector<Call> calls = world->calls().all();
    std::vector<std::string> names;
    for (const Call& call : calls) {
        names.push_back(call.name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Preferences.domain", "Preferences.setValue", "Preferences.copyValue",
                                               "Preferences.synchronize"}));
    // The domain comes first among the arguments, then the key and the value, all written as text.
    // Results are text as well, such as "true" for a synchronize that worked.
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"com.apple.finder", "LastTrashState", "false"}));
    EXPECT_EQ(calls[2].result, "false");
    EXPECT_EQ(calls[3].result, "true");
    EXPECT_EQ(calls[3].time, clock.now());
    EXPECT_TRUE(calls[3].onMainThread);
    EXPECT_EQ(world->calls().count("Preferences.setValue"), 1u);
}

// A running program keeps only its latest calls, oldest dropped first; counts still cover them all.
TEST_F(WorldTest, TheCallLogKeepsTheLatestCallsItIsToldToAndCountsEveryOne) {
    CallLog& calls = world->calls();
    calls.clear();
    // Records 0 to 4: the even ones are 0, 2 and 4, the odd ones 1 and 3.
    for (int index = 0; index < 5; ++index) {
        calls.record("Test", index % 2 ? "odd" : "even", {std::to_string(index)});
    }
    // The limit also works backwards: the two oldest calls go at once, which leaves 2, 3 and 4.
    calls.keepLatest(3);
    std::vector<std::string> kept;
    for (const Call& call : calls.all()) {
        kept.push_back(call.arguments.front());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"2", "3", "4"}));
    // One more call pushes out number 2, and the log holds 3, 4 and 5.
    calls.record("Test", "odd", {"5"});
    EXPECT_EQ(calls.all().size(), 3u);
    EXPECT_EQ(calls.all().front().arguments.front(), "3");
    // Two odd calls, 3 and 5, are still there to be looked at, but three were made, and the count
    // includes the dropped number 1.
    EXPECT_EQ(calls.named("Test.odd").size(), 2u);
    EXPECT_EQ(calls.count("Test.odd"), 3u);
    EXPECT_EQ(calls.count("Test.even"), 3u);
    EXPECT_EQ(calls.count("Test.other"), 0u);
    // Clearing resets the totals too, not only the calls kept.
    calls.clear();
    EXPECT_EQ(calls.count("Test.odd"), 0u);
}

TEST_F(WorldTest, ADamagedDomainIsReportedAndItsFileKeptBesideTheNextOne) {
    auto domain = host.preferences->domain("com.apple.finder");
    world->prefs().makeUnreadable("com.apple.finder");
    const std::filesystem::path file = host.systemInfo->preferencesFolder() / "com.apple.finder.plist";
    // The damaged bytes are read before anything is written, to be compared later with the copy
    // set aside.
    const Bytes damaged = readFile(file).value();

    // A damaged file does not make the domain useless: the error is reported, and new values can
    // still be set and written.
    EXPECT_TRUE(domain->readError().has_value());
    domain->setValue("LastTrashState", true);
    EXPECT_TRUE(domain->synchronize().has_value());
    // The next write puts the damaged file aside under a numbered name, with its bytes unchanged,
    // so nothing the user had is lost.
    EXPECT_EQ(readFile(file.string() + ".damaged-1").value(), damaged);
    EXPECT_EQ(world->prefs().readExternal("com.apple.finder").find("LastTrashState")->asBool(), true);
}

TEST_F(WorldTest, ABatchOfWritesReachesTheFileAsOneWrite) {
    auto domain = host.preferences->domain(kDevelopmentBundleIdentifier);
    // Has to exist before the batch, because it counts the replacements made from then on.
    test_support::FileReplacements replacements(host.systemInfo->preferencesFolder());
    domain->performBatch([&] {
        domain->setValue("palettes", PlistValue::array());
        domain->setValue("displays", PlistValue::array());
        // The inner batch does not write when it ends; its key waits for the outer one, and all
        // three arrive in a single replacement.
        domain->performBatch([&] { domain->setValue("global", PlistValue::dictionary()); });
    });
    EXPECT_EQ(replacements.take(),
              (std::map<std::string, int>{{std::string(kDevelopmentBundleIdentifier) + ".plist", 1}}));
    EXPECT_EQ(world->prefs().readExternal(kDevelopmentBundleIdentifier).size(), 3u);
}

TEST_F(WorldTest, TheDockAndTheScenarioFillEachEmptyDomainWithOneWrite) {
    // The host's interfaces and the world are let go before their folder is deleted, so that
    // nothing still running works on files that are gone.
    host = {};
    world.reset();
    const std::filesystem::path preferences = root.path() / "mac" / "Users" / "alex" / "Library" / "Preferences";
    std::filesystem::remove_all(root.path() / "mac");
    // The folder is made by hand because the counter needs it in place before the world starts
    // writing.
    std::filesystem::create_directories(preferences);
    test_support::FileReplacements replacements(preferences);
    createWorld(defaultScenario());
    const std::map<std::string, int> writes = replacements.take();
    // Makes sure that the Dock's file was written at all; the loop alone would also pass on an
    // empty map.
    EXPECT_EQ(writes.count("com.apple.dock.plist"), 1u);
    for (const auto& [file, count] : writes) {
        EXPECT_EQ(count, 1) << file << ": the scenario's keys of one domain are written together too";
    }
    const PlistDictionary dock = world->prefs().readExternal("com.apple.dock");
    // The Dock fills in its whole set of keys, and the count above shows that they arrived
    // together.
    for (const char* key : {"orientation", "tilesize", "magnification", "largesize", "autohide", "persistent-apps"}) {
        EXPECT_TRUE(dock.contains(key)) << key;
    }
}

TEST_F(WorldTest, AnotherProcesssWriteReachesOurObservers) {
    std::vector<PreferenceChange> changes;
    Connection observing =
        host.preferences->domain("com.apple.dock")
            ->observe({"mineffect"}, {}, executor, [&](const PreferenceChange& change) { changes.push_back(change); });
    // Writes as another process would, without going through our domain object. The key was not
    // set before, so the change carries no old value.
    world->prefs().setExternal("com.apple.dock", "mineffect", PlistValue("suck"));
    executor.runUntilIdle();
    EXPECT_EQ(changes, (std::vector<PreferenceChange>{{"mineffect", std::nullopt, PlistValue("suck")}}));
}

TEST_F(WorldTest, AppearanceChangesAreAnnouncedOnlyWhenSomethingChanged) {
    auto appearanceChanged = count(host.systemAppearance->appearanceChanged());
    auto colorsChanged = count(host.systemAppearance->systemColorsChanged());
    auto optionsChanged = count(host.systemAppearance->displayOptionsChanged());

    world->appearance().setDark(true);
    // The second call changes nothing and must not be announced, which is why the appearance
    // counter stops at 1.
    world->appearance().setDark(true);
    world->appearance().setAccentColor(AccentColor::green);
    world->appearance().setReduceTransparency(true);
    executor.runUntilIdle();

    EXPECT_EQ(host.systemAppearance->effectiveAppearance(), Appearance::darkAqua);
    // The accent colour has a different value in each appearance, so the expected one is looked up
    // for dark.
    EXPECT_EQ(host.systemAppearance->controlAccentColor(), accentColorValue(AccentColor::green, Appearance::darkAqua));
    EXPECT_TRUE(host.systemAppearance->reduceTransparency());
    EXPECT_EQ(appearanceChanged->count, 1);
    // Going dark is not counted as a change of system colours: the one event here belongs to the
    // accent colour.
    EXPECT_EQ(colorsChanged->count, 1);
    EXPECT_EQ(optionsChanged->count, 1);
}

TEST_F(WorldTest, EventsQueuedWhenTheWorldGoesAreDropped) {
    auto applicationsChanged = count(world->apps().changed());
    // The launch leaves its event waiting in the executor, and the world is destroyed before it
    // can be delivered.
    ASSERT_TRUE(world->apps().launch("com.example.Notes").has_value());
    world.reset();
    // More than zero tasks ran, so the event really was queued; it found its world gone and
    // reached no listener.
    EXPECT_GT(executor.runUntilIdle(), 0u);
    EXPECT_EQ(applicationsChanged->count, 0);
}

TEST_F(WorldTest, ScenarioPreferencesAndTrashAreSetUp) {
    Expected<Scenario, Error> scenario = Scenario::parse(R"({
        "displays": [{"id": 7, "frame": [0, 0, 800, 600]}],
        "applications": [{"fixture": "Finder.app", "path": "/System/Library/CoreServices/Finder.app"}],
        "trash": ["Old Report.txt"], "volumes": ["Backup"],
        "preferences": {"com.apple.finder": {"_FXSortFoldersFirst": true}}})");
    ASSERT_TRUE(scenario.has_value());
    createWorld(*scenario);
    EXPECT_EQ(host.preferences->domain("com.apple.finder")->copyValue("_FXSortFoldersFirst"), PlistValue(true));
    EXPECT_TRUE(std::filesystem::exists(world->trashFolder() / "Old Report.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(world->root() / "Volumes" / "Backup"));
    EXPECT_EQ(world->dock().tiles().back().iconPath->filename(), "trashfull2.png");
    // The scenario has a single display with the unusual number 7, so a Dock that assumed display
    // 1 would show here.
    EXPECT_EQ(world->dock().display(), 7u);
}

TEST_F(WorldTest, ScenarioWindowsPermissionsAndTheKeyboardAreSetUp) {
    Expected<Scenario, Error> scenario = Scenario::parse(R"({
        "displays": [{"id": 1, "frame": [0, 0, 1000, 800]}],
        "applications": [{"fixture": "Notes.app", "path": "/Applications/Notes.app"}],
        "running": ["com.example.Notes"],
        "windows": [{"app": "com.example.Notes", "frame": [100, 300, 400, 300], "title": "Groceries",
                     "picture": "AppIcon.png"},
                    {"app": "com.example.Notes", "frame": [150, 250, 300, 200], "title": "Old",
                     "style": "utility", "minimized": true}],
        "permissions": {"screenRecording": "denied"},
        "accessibility": {"com.example.Notes": {"latency": 0.25}},
        "keyboard": {"layout": "Dvorak", "type": 43}})");
    ASSERT_TRUE(scenario.has_value()) << scenario.error().description;
    createWorld(*scenario);
    const std::vector<SimWindow> windows = world->windows().list();
    ASSERT_EQ(windows.size(), 2u);
    // The last one opened stands in front; frames turn from AppKit into window-server space.
    EXPECT_EQ(windows[0].title, "Old");
    // A window can be opened minimized, and it has its place in the Dock straight away, without an
    // effect to wait for.
    EXPECT_TRUE(windows[0].minimized);
    EXPECT_FALSE(windows[0].style.minimizable);
    // AppKit measures from the bottom: on a display 800 high, a window 300 high at y 300 has its
    // top at 800 - 300 - 300 = 200.
    EXPECT_EQ(windows[1].frame, Rect(100, 200, 400, 300));
    // The scenario names no style for this window, and standard is what it gets.
    EXPECT_EQ(windows[1].style, SimWindowStyle::standard());
    EXPECT_EQ(windows[1].content.picture->filename(), "AppIcon.png");
    // The scenario gives only a file name; the window holds a path to a file that exists.
    EXPECT_TRUE(std::filesystem::exists(*windows[1].content.picture));
    EXPECT_EQ(world->dock().minimizedWindows(), std::vector<WindowNumber>{windows[0].number});
    EXPECT_FALSE(host.permissions->preflightScreenCapture());
    // Only screen recording was denied. A permission that the scenario leaves out stays granted.
    EXPECT_TRUE(host.permissions->isAccessibilityTrusted());
    EXPECT_EQ(world->keyboard().current(), "Dvorak");
    EXPECT_EQ(host.keyboardLayouts->currentKeyboardType(), 43);
    const Pid notes = world->apps().process("com.example.Notes")->processIdentifier;
    // The answer is due after a quarter of a second and the caller would wait a whole one, so the
    // wait is 250 ms and an answer comes.
    EXPECT_EQ(world->accessibility().answerWithin(notes, std::chrono::seconds(1)).wait, std::chrono::milliseconds(250));
    EXPECT_TRUE(world->accessibility().answerWithin(notes, std::chrono::seconds(1)).answers);

    // Windows and Accessibility answers of an application that does not run are refused.
    EXPECT_FALSE(createsAWorld(R"({"windows": [{"app": "com.example.Notes", "frame": [0, 0, 10, 10]}]})"));
    EXPECT_FALSE(createsAWorld(R"({"accessibility": {"com.example.Notes": {"hung": true}}})"));
}

// The scenario's frames are kept for a taller display than the one the World starts on: a window
// with a title bar opens below the menu bar, where its buttons can be reached; one without keeps its
// frame.
TEST_F(WorldTest, ATitledScenarioWindowOpensBelowTheMenuBarOfASmallerDisplay) {
    Expected<Scenario, Error> scenario = Scenario::parse(R"({
        "displays": [{"id": 1, "frame": [0, 0, 1024, 768]}],
        "applications": [{"fixture": "Notes.app", "path": "/Applications/Notes.app"}],
        "running": ["com.example.Notes"],
        "windows": [{"app": "com.example.Notes", "frame": [80, 330, 640, 440], "title": "Standard"},
                    {"app": "com.example.Notes", "frame": [100, 600, 200, 150], "title": "Utility",
                     "style": "utility"},
                    {"app": "com.example.Notes", "frame": [100, 700, 200, 100], "title": "Borderless",
                     "style": "borderless"},
                    {"app": "com.example.Notes", "frame": [300, 100, 200, 100], "title": "Below"}]})");
    ASSERT_TRUE(scenario.has_value()) << scenario.error().description;
    createWorld(*scenario);
    std::map<std::string, Rect> frames;
    for (const SimWindow& window : world->windows().list()) {
        // Titles are used as keys, since the list runs from front to back and not in the
        // scenario's order.
        frames[window.title] = window.frame;
    }
    // Converted, the top would be 768 - 330 - 440 = -2, above the display, so the window is moved
    // down to 24, just below the menu bar. Its size stays the same.
    EXPECT_EQ(frames["Standard"], Rect(80, 24, 640, 440));
    // Here the top would be 768 - 600 - 150 = 18, which is on the display but behind the menu bar,
    // so it goes to 24 as well.
    EXPECT_EQ(frames["Utility"], Rect(100, 24, 200, 150));
    // 768 - 700 - 100 = -32 is left alone, as there is no title bar to reach.
    EXPECT_EQ(frames["Borderless"], Rect(100, -32, 200, 100));
    // 768 - 100 - 100 = 568 is already below the menu bar, so a titled window that fits is not
    // moved.
    EXPECT_EQ(frames["Below"], Rect(300, 568, 200, 100));
}

// The hostile application of bad-input tests, described as data: a hundred thousand windows, an
// endless title, and an application that never answers.
TEST_F(WorldTest, AScenarioSetsUpAHostileApplication) {
    // Ten thousand characters, spliced into the scenario between two raw strings.
    const std::string title(10'000, 'W');
    Expected<Scenario, Error> scenario = Scenario::parse(R"({
        "applications": [{"fixture": "Notes.app", "path": "/Applications/Notes.app"}],
        "running": ["com.example.Notes"],
        "windows": [{"app": "com.example.Notes", "frame": [0, 100, 300, 200], "title": "Many", "count": 100000},
                    {"app": "com.example.Notes", "frame": [0, 100, 300, 200], "title": ")" +
                                                         title + R"("}],
        "accessibility": {"com.example.Notes": {"hung": true}}})");
    ASSERT_TRUE(scenario.has_value()) << scenario.error().description;
    createWorld(*scenario);
    const Pid notes = world->apps().process("com.example.Notes")->processIdentifier;
    const std::vector<SimWindow> windows = world->windows().list();
    // One entry with a count stands for all these windows, and each of them has to be in the list
    // as a window of its own.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [&](const SimWindow& window) { return window.owner == notes && window.title == "Many"; }),
              100'000);
    // The window with the long title is the last one in the scenario and so the frontmost.
    EXPECT_EQ(windows.front().title, title);
    EXPECT_FALSE(world->accessibility().answerWithin(notes, std::chrono::seconds(6)).answers);
    // A hung application costs its caller the whole time limit: with six seconds allowed, six are
    // spent and there is no answer.
    EXPECT_EQ(world->accessibility().answerWithin(notes, std::chrono::seconds(6)).wait, std::chrono::seconds(6));
}

// Reads a whole file as text. A file that cannot be opened gives an empty string, so a comparison
// with expected text fails instead of throwing.
std::string contents(const std::filesystem::path& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST_F(WorldTest, AWorldStartedAgainRebuildsAllButTheHomeAndLeavesTheUsersFilesAsTheyAre) {
    Expected<Scenario, Error> scenario = Scenario::parse(R"({
        "user": "alex",
        "applications": [{"fixture": "Mail.app", "path": "/Applications/Mail.app"},
                         {"fixture": "Notes.app", "path": "~/Applications/Notes.app"}],
        "trash": ["Old Report.txt"], "volumes": ["Backup"]})");
    ASSERT_TRUE(scenario.has_value());
    createWorld(*scenario);
    const std::filesystem::path home = world->homeDirectory();
    const std::filesystem::path notes = home / "Applications" / "Notes.app";
    // From here on the disk is changed as a user might leave it: new and edited files in the home,
    // a missing standard folder, and strays outside the home.
    std::filesystem::create_directories(home / "Projects");
    std::ofstream(home / "Projects" / "Plan.txt") << "the user's plan";
    // The scenario itself puts a file of this name into the Trash, so making the world again could
    // overwrite the user's text.
    std::ofstream(world->trashFolder() / "Old Report.txt") << "the user's report";
    // This application is installed inside the home, so its bundle falls under what is kept, even
    // with a file added to it.
    std::ofstream(notes / "Contents" / "Resources" / "Added.txt") << "the user's addition";
    std::filesystem::remove_all(home / "Music");
    std::ofstream(world->root() / "Applications" / "Stray.txt") << "left in a system folder";
    std::ofstream(world->root() / "Volumes" / "Backup" / "Copy.txt") << "left on a volume";
    std::filesystem::create_directories(world->root() / "Users" / "guest");

    // Makes the next createWorld start over the existing folder; the same scenario is used, so any
    // difference comes from what was on the disk.
    rebuildsAllButTheHome = true;
    createWorld(*scenario);

    EXPECT_EQ(contents(home / "Projects" / "Plan.txt"), "the user's plan");
    EXPECT_EQ(contents(world->trashFolder() / "Old Report.txt"), "the user's report");
    EXPECT_EQ(contents(notes / "Contents" / "Resources" / "Added.txt"), "the user's addition");
    ASSERT_NE(world->apps().bundle("com.example.Notes"), nullptr);
    EXPECT_EQ(world->apps().bundle("com.example.Notes")->path, notes) << "the home's copy, registered as it is";
    EXPECT_TRUE(std::filesystem::is_directory(home / "Music")) << "a standard folder is made again when missing";
    // Applications outside the home are put back in place, while files that do not belong there
    // disappear.
    EXPECT_TRUE(std::filesystem::exists(world->root() / "Applications" / "Mail.app" / "Contents" / "Info.plist"));
    EXPECT_FALSE(std::filesystem::exists(world->root() / "Applications" / "Stray.txt"));
    EXPECT_FALSE(std::filesystem::exists(world->root() / "Volumes" / "Backup" / "Copy.txt"));
    // The volume itself comes back from the scenario, but without the file that was copied onto
    // it.
    EXPECT_TRUE(std::filesystem::is_directory(world->root() / "Volumes" / "Backup"));
    EXPECT_FALSE(std::filesystem::exists(world->root() / "Users" / "guest")) << "only the user's home is kept";
}

TEST_F(WorldTest, AWorldStartedAgainKeepsTheBundleCopiesLeftAsItMadeThemAndMakesTheOthersAnew) {
    Expected<Scenario, Error> scenario = Scenario::parse(R"({"applications": [
        {"fixture": "Mail.app", "path": "/Applications/Mail.app"},
        {"fixture": "Notes.app", "path": "/Applications/Notes.app"},
        {"fixture": "Music.app", "path": "/Applications/Music.app"},
        {"fixture": "Photos.app", "path": "/Applications/Photos.app"}]})");
    ASSERT_TRUE(scenario.has_value());
    createWorld(*scenario);
    const std::filesystem::path applications = world->root() / "Applications";
    const std::filesystem::path coreTypes = world->root() / "System/Library/CoreServices/CoreTypes.bundle";
    const std::filesystem::path fixtures = zelmar::test_paths::simFixtures();
    // A second name for each file looked at holds its inode, so that a copy made anew cannot be
    // given the same number again.
    const std::filesystem::path held = root.path() / "held";
    std::filesystem::create_directories(held);
    // The file looked at is not the one changed: an altered icon must lead to a new Info.plist as
    // well, since a bundle is kept or replaced as a whole.
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::function<void()> change;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"unchanged", applications / "Mail.app/Contents/Info.plist", [] {}, true},
        {"a system bundle, unchanged", coreTypes / "Contents/Info.plist", [] {}, true},
        {"a file added", applications / "Notes.app/Contents/Info.plist",
         [&] { std::ofstream(applications / "Notes.app/Contents/Resources/Added.txt") << "added"; }, false},
        {"a byte changed", applications / "Music.app/Contents/Info.plist",
         [&] {
             // Opened for reading and writing, so the file is not emptied: a single byte is
             // replaced and the size stays the same. A check of names and sizes alone would miss
             // it.
             std::fstream file(applications / "Music.app/Contents/Resources/AppIcon.png",
                               std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(8);
             file.put('\x7f');
         },
         false},
        {"a file removed", applications / "Photos.app/Contents/Info.plist",
         [&] { std::filesystem::remove(applications / "Photos.app/Contents/Resources/AppIcon.png"); }, false},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        // The link has to be made before the change, while the path still leads to the first
        // world's file.
        std::filesystem::create_hard_link(cases[index].file, held / std::to_string(index));
        cases[index].change();
    }

    rebuildsAllButTheHome = true;
    createWorld(*scenario);

    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].what);
        // Both names lead to the same file only if the copy was left in place. A bundle made anew
        // has a new file at this path, and the held name still leads to the old one.
        EXPECT_EQ(std::filesystem::equivalent(held / std::to_string(index), cases[index].file), cases[index].kept);
        // Info.plist lies in Contents, so two steps up is the bundle itself.
        const std::filesystem::path bundle = cases[index].file.parent_path().parent_path();
        EXPECT_TRUE(isUnchangedCopyOf(fixtures / bundle.filename(), bundle)) << "as the fixture, either way";
    }
    EXPECT_NE(world->apps().bundle("com.example.Mail"), nullptr) << "a kept copy is registered";
}

TEST_F(WorldTest, AWorldStartedAgainKeepsTheDesktopPicturesAsItDrewThemAndDrawsTheOthersAnew) {
    const std::filesystem::path light = world->desktop().defaultPicturePath();
    const std::filesystem::path dark = world->desktop().darkPicturePath();
    const std::filesystem::path held = root.path() / "held";
    std::filesystem::create_directories(held);
    // Each appearance has its own picture file. Going through dark and back to light makes sure
    // that both are there and ends in the light appearance.
    const auto drawBoth = [&] {
        world->appearance().setDark(true);
        ASSERT_EQ(world->desktop().picturePath(1), dark);
        world->appearance().setDark(false);
        ASSERT_EQ(world->desktop().picturePath(1), light);
    };
    // Decodes the stored file and compares it with a fresh drawing of the same size. A file that
    // is no picture counts as not the drawing.
    const auto isTheDrawing = [](const std::filesystem::path& path, bool dark) {
        std::ifstream file(path, std::ios::binary);
        const Expected<Image, Error> decoded =
            linux_host::LinuxImageCodec().decode(Bytes{std::istreambuf_iterator<char>(file), {}});
        if (!decoded) {
            return false;
        }
        const ImageRepresentation& stored = decoded->representations().front();
        return stored.pixels() == simDesktopPicture(stored.pixelsWide(), stored.pixelsHigh(), dark).pixels();
    };
    struct Case {
        std::string what;
        std::function<void()> change;
        bool lightKept;
        bool darkKept;
    };
    // A picture is kept only with a stamp that matches it: a wrong or missing stamp has it drawn
    // anew even though the picture file was not touched.
    const std::vector<Case> cases = {
        {"both as drawn", [] {}, true, true},
        {"the dark one written over in place", [&] { std::ofstream(dark, std::ios::binary) << "not a picture"; }, true,
         false},
        {"the light one's stamp from another drawing",
         [&] { std::ofstream(drawnStampPath(light), std::ios::binary) << "640x400 light 1 0:0 0 0.0\n"; }, false, true},
        {"the dark one's stamp gone", [&] { std::filesystem::remove(drawnStampPath(dark)); }, true, false},
        {"the light one gone", [&] { std::filesystem::remove(light); }, false, true},
    };
    for (const Case& round : cases) {
        SCOPED_TRACE(round.what);
        drawBoth();
        // Links from the round before would be in the way, as a hard link cannot be made over an
        // existing name.
        std::filesystem::remove_all(held);
        std::filesystem::create_directories(held);
        for (const std::filesystem::path& picture : {light, dark}) {
            if (std::filesystem::exists(picture)) {
                std::filesystem::create_hard_link(picture, held / picture.filename());
            }
        }
        round.change();

        rebuildsAllButTheHome = true;
        createWorld(defaultScenario());
        EXPECT_EQ(std::filesystem::exists(held / light.filename()) &&
                      std::filesystem::equivalent(held / light.filename(), light),
                  round.lightKept);
        // The dark picture may not be there yet in a newly made world, so its existence is checked
        // before the two are compared.
        EXPECT_EQ(std::filesystem::exists(held / dark.filename()) && std::filesystem::exists(dark) &&
                      std::filesystem::equivalent(held / dark.filename(), dark),
                  round.darkKept);
        // Whatever was kept or replaced, both files must hold the right drawing once both
        // appearances have been shown.
        drawBoth();
        EXPECT_TRUE(isTheDrawing(light, false));
        EXPECT_TRUE(isTheDrawing(dark, true));
    }
}

TEST_F(WorldTest, AWorldStartedAgainFollowsNoLinkInThePlaceOfTheHomeOrOfTheUsersFolder) {
    const std::filesystem::path outside = root.path() / "outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "Kept.txt") << "off the simulated disk";
    const std::filesystem::path users = world->root() / "Users";
    // With the home as the link, its files would land directly in the outside folder; with the
    // users' folder as the link, they would land in a folder named after the user there.
    for (const std::filesystem::path& link : {world->homeDirectory(), users}) {
        SCOPED_TRACE(link.string());
        std::filesystem::remove_all(link);
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directory_symlink(outside, link);

        rebuildsAllButTheHome = true;
        createWorld(defaultScenario());

        EXPECT_EQ(contents(outside / "Kept.txt"), "off the simulated disk");
        // Kept.txt is the single entry, so no folder of the home was made through the link.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1) << "nothing written there";
        // The links are replaced by real folders, and the home is then filled as usual.
        EXPECT_FALSE(std::filesystem::is_symlink(world->homeDirectory()));
        EXPECT_FALSE(std::filesystem::is_symlink(users));
        EXPECT_TRUE(std::filesystem::is_directory(world->homeDirectory() / "Library" / "Preferences"));
    }
}

TEST_F(WorldTest, AScenarioNamingAMissingFixtureFails) {
    EXPECT_FALSE(
        createsAWorld(R"({"applications": [{"fixture": "Nothing.app", "path": "/Applications/Nothing.app"}]})"));
    // A name that climbs out of the fixtures folder is refused as well, not only one that does not
    // exist.
    EXPECT_FALSE(createsAWorld(R"({"applications": [{"fixture": "../apps", "path": "/Applications/X.app"}]})"));
}

TEST_F(WorldTest, TheCompositorHasGlassFromSystem26On) {
    // True only when the filter and all three layer and effect classes can be found.
    const auto hasGlass = [this] {
        return host.coreAnimationFilters->filterWithType("glassBackground") != nullptr &&
               host.coreAnimationFilters->classNamed("CASDFLayer") != nullptr &&
               host.coreAnimationFilters->classNamed("CASDFElementLayer") != nullptr &&
               host.coreAnimationFilters->classNamed("CASDFOutputEffect") != nullptr;
    };
    EXPECT_TRUE(hasGlass());
    // Only the system version differs from the default scenario, so the missing glass is due to
    // that alone.
    Scenario older = defaultScenario();
    older.osVersion = OSVersion{15, 7, 0};
    createWorld(older);
    // One missing piece would be enough to make hasGlass false, so the pieces are looked up
    // separately here.
    EXPECT_FALSE(host.coreAnimationFilters->filterWithType("glassBackground"));
    EXPECT_FALSE(host.coreAnimationFilters->classNamed("CASDFLayer"));
    EXPECT_FALSE(host.coreAnimationFilters->classNamed("CASDFOutputEffect"));
    EXPECT_TRUE(host.coreAnimationFilters->makeLayerOfClass("CABackdropLayer")) << "the backdrop is older";
    // The blur filter is still found, so an older system loses the glass and not its filters
    // altogether.
    EXPECT_TRUE(host.coreAnimationFilters->filterWithType("gaussianBlur"));
}

} // namespace
} // namespace zelmar::platform::sim
