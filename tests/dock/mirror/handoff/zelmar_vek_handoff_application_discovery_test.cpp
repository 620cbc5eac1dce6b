// The Handoff application discovery on the manual clock and executor: how a title becomes an
// installed application (workspace first, then the candidate index and the bundle identifier
// rule), when it defers while the application folders change, and how its observation follows
// sessions, generations and folders.

#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery.h"

#include "support/foundation/log_contains.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Discovery = ZelmarVekHandoffApplicationDiscovery;
using Result = Discovery::LookupResult;
namespace Flag = platform::FileEventFlag;

struct NoStream final : ZelmarVekDockBundleStreamAccess {
    void stop() override {}
};

// Takes the place of the folder watcher: it keeps the folders and the callback it was made with,
// so a test reports a change by calling onChange itself. Because it counts and doesn't just set a
// flag, a second invalidation would fail a test that expects exactly 1.
struct FakeObservation final : ZelmarVekHandoffApplicationDiscoveryObserving {
    DockBundleUrls folders;
    std::function<void()> onChange;
    int invalidations = 0;
    void invalidate() override { ++invalidations; }
};

// Awaits the lookup and stores its result behind the pointer, since the spawned task itself
// returns nothing. The optional must outlive the task, and one still empty after the executor ran
// means that the lookup didn't finish.
Task<void> storing(Task<Result> lookup, std::optional<Result>* into) {
    *into = co_await std::move(lookup);
}

// The body of the change handler. The pointer is a parameter and so lives in the coroutine frame;
// a coroutine lambda would instead reach the counter through its captures, which would have to
// outlive the suspended body.
Task<void> counting(int* count) {
    ++*count;
    co_return;
}

Url app(const std::string& path) {
    return Url::fileURL(path, DirectoryHint::isDirectory);
}

// Runs a real discovery whose outside access is replaced by the maps and lists below. The
// callbacks read these members when they are called, so a test can change them after SetUp. Time
// and tasks move when a helper drives the clock and the executor.
class HandoffDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Discovery::Configuration configuration;
        configuration.executor = &executor;
        // The match is exact, so a title with blanks around it or an .app ending is found here
        // only if the discovery strips them before asking.
        configuration.registeredApplication = [this](const std::string& name) -> std::optional<Url> {
            const auto found = registered.find(name);
            return found == registered.end() ? std::nullopt : std::optional(found->second);
        };
        configuration.preferredApplication = [this](const std::string& identifier) -> std::optional<Url> {
            const auto found = preferred.find(identifier);
            return found == preferred.end() ? std::nullopt : std::optional(found->second);
        };
        configuration.freshBundleIdentifier = [this](const Url& url) -> std::optional<std::string> {
            const auto found = identifiers.find(url.path());
            return found == identifiers.end() ? std::nullopt : std::optional(found->second);
        };
        configuration.resolvingSymlinks = [this](const Url& url) {
            const auto found = links.find(url.path());
            return found == links.end() ? url : app(found->second);
        };
        configuration.applicationRoots = [this] { return roots; };
        configuration.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        // The folders and languages are ignored: the list is whatever the test has set up, and the
        // counter tells how often the discovery asked for it.
        configuration.candidateProvider = [this](const std::vector<Url>&, const std::vector<std::string>&) {
            ++builds;
            return candidates;
        };
        configuration.now = [this] {
            return std::chrono::duration<double>(clock.continuousNow().time_since_epoch()).count();
        };
        configuration.makeObservation =
            [this](const DockBundleUrls& folders,
                   std::function<void()> onChange) -> std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObserving> {
            if (watchesThroughStream) {
                return ZelmarVekHandoffApplicationDiscoveryObservation::create(
                    folders, std::move(onChange), [this](const std::set<std::string>&, DockBundleEventHandler handler) {
                        streamHandler = std::move(handler);
                        return std::make_shared<NoStream>();
                    });
            }
            auto observation = std::make_shared<FakeObservation>();
            observation->folders = folders;
            observation->onChange = std::move(onChange);
            observations.push_back(observation);
            return std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObserving>(observation);
        };
        configuration.quietPeriod = ZelmarVekHandoffDiscoveryQuietPeriod::create(
            ZelmarVekHandoffDiscoveryQuietPeriod::taskSchedule(clock, executor));
        discovery = Discovery::create(std::move(configuration));
    }

    // Runs one lookup to its end. If the task doesn't finish, the expectation fails and a deferred
    // result is returned, so the test goes on instead of reading an empty optional.
    Result lookup(const std::string& title, std::uint64_t session = 1, std::uint64_t revision = 0) {
        std::optional<Result> result;
        spawn(executor, storing(Discovery::lookup(discovery, title, session, revision), &result));
        executor.runUntilIdle();
        EXPECT_TRUE(result);
        return result.value_or(Result::deferred());
    }
    // Within a session a higher generation replaces a lower one. Without a handler an empty
    // ChangeHandler is passed, which ends the observation.
    void observe(std::uint64_t session, std::uint64_t generation, bool withHandler = true) {
        spawn(executor, Discovery::observe(discovery, session, generation,
                                           withHandler ? Discovery::ChangeHandler([this] { return counting(&changes); })
                                                       : Discovery::ChangeHandler()));
        executor.runUntilIdle();
    }
    void advance(Duration duration) {
        clock.advance(duration);
        executor.runUntilIdle();
    }
    void candidate(const std::string& path, std::set<std::string> names) {
        candidates.push_back({app(path), std::move(names)});
    }

    ManualClock clock;
    ManualExecutor executor{"co.orvento.ZelmarVek.HandoffApplicationDiscovery"};
    std::map<std::string, Url> registered;
    std::map<std::string, Url> preferred;
    std::map<std::string, std::string> identifiers;
    std::map<std::string, std::string> links;
    std::vector<Url> roots{app("/Applications"), app("/Users/me/Applications")};
    std::vector<HandoffApplicationCandidate> candidates;
    std::vector<std::shared_ptr<FakeObservation>> observations;
    int builds = 0;
    int changes = 0;
    // The folder observation is the real one, over a stream whose batches the test hands in.
    bool watchesThroughStream = false;
    DockBundleEventHandler streamHandler;
    std::shared_ptr<Discovery> discovery;
};

TEST_F(HandoffDiscoveryTest, TitlesResolveThroughTheWorkspaceFirstThenTheCandidates) {
    registered.emplace("Mail", app("/System/Applications/Mail.app"));
    candidate("/Applications/Mail.app", {"Mail.app"});
    candidate("/Applications/Karten.app", {"Karten.app", "Maps"});
    struct Case {
        const char* title;
        Result expected;
    };
    // In the first title the blanks and the ending go, which leaves Mail, the registered key; its
    // path differs from the candidate's, so the result tells which source won. The title maps
    // matches Maps without regard to case, and Karten matches Karten.app without its ending. A
    // title with no name left resolves to no application, which is an answer and not a deferral.
    const Case cases[] = {
        {" Mail.APP\n", Result::resolved(app("/System/Applications/Mail.app"))},
        {"maps", Result::resolved(app("/Applications/Karten.app"))},
        {"Karten", Result::resolved(app("/Applications/Karten.app"))},
        {".app", Result::resolved(std::nullopt)},
        {"  ", Result::resolved(std::nullopt)},
        {"Chess", Result::resolved(std::nullopt)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lookup(c.title), c.expected) << c.title;
    }
    EXPECT_EQ(builds, 1) << "one candidate index serves every lookup";

    // The table already looked up Chess in session 1, before the capture began, so the first
    // lookup here adds no line and the one in session 2 adds the line that is counted.
    LogCapture log;
    lookup("Chess");
    lookup("Chess", 2);
    const auto messages = log.messages();
    EXPECT_EQ(std::ranges::count(messages, "No installed application matched Handoff title Chess"), 1)
        << "once per title and session";
}

// Another device chooses the title: a huge one is matched like any other, and its log lines show
// only its start.
TEST_F(HandoffDiscoveryTest, AHugeTitleIsLookedUpWholeAndLoggedCut) {
    // This title is 100,005 characters long. The one with y added differs from it only at the very
    // end, so a comparison of shortened titles would take one for the other.
    const std::string huge = "Notes" + std::string(100'000, 'x');
    candidate("/Applications/Notes.app", {"Notes.app", huge});
    candidate("/Users/me/Applications/Notes.app", {huge});
    LogCapture log;
    // Both lookups give no application, so their results can't tell them apart. The log lines
    // below do: one title matched nothing, the other matched two copies.
    EXPECT_EQ(lookup(huge + "y"), Result::resolved(std::nullopt));
    EXPECT_EQ(lookup(huge), Result::resolved(std::nullopt)) << "two copies, neither with an identifier";
    EXPECT_TRUE(test_support::logContains(log, "No installed application matched Handoff title Notesxxx"));
    EXPECT_TRUE(test_support::logContains(log, "Ambiguous installed Handoff application name Notesxxx"));
    for (const std::string& message : log.messages()) {
        EXPECT_LT(message.size(), 400U) << message.substr(0, 80);
    }
}

// Three candidates match Notes, but the linked one resolves to /Applications/Notes.app, which
// leaves two applications. One is picked when both have the same identifier and the preferred
// application for it is one of the two.
TEST_F(HandoffDiscoveryTest, SeveralCopiesArePickedByTheirCommonBundleIdentifier) {
    candidate("/Applications/Notes.app", {"Notes.app"});
    candidate("/Users/me/Applications/Notes.app", {"Notes.app"});
    candidate("/Users/me/Applications/Linked Notes.app", {"Notes"});
    links["/Users/me/Applications/Linked Notes.app"] = "/Applications/Notes.app";
    struct Case {
        const char* name;
        const char* secondIdentifier;
        const char* preferredPath;
        Result expected;
    };
    const Case cases[] = {
        {"identifiers equal apart from case", "COM.example.notes", "/Users/me/Applications/Notes.app",
         Result::resolved(app("/Users/me/Applications/Notes.app"))},
        {"the preferred copy lies elsewhere", "com.example.notes", "/Elsewhere/Notes.app",
         Result::resolved(std::nullopt)},
        {"different identifiers", "com.other.notes", "/Applications/Notes.app", Result::resolved(std::nullopt)},
        {"one copy without an identifier", nullptr, "/Applications/Notes.app", Result::resolved(std::nullopt)},
    };
    for (const Case& c : cases) {
        // Both maps are assigned afresh, so no entry survives from the case before. In the last
        // case the second copy therefore has no identifier, although earlier cases gave it one.
        identifiers = {{"/Applications/Notes.app", "com.example.notes"}};
        if (c.secondIdentifier) {
            identifiers["/Users/me/Applications/Notes.app"] = c.secondIdentifier;
        }
        preferred = {{"com.example.notes", app(c.preferredPath)}};
        LogCapture log;
        EXPECT_EQ(lookup("Notes"), c.expected) << c.name;
        EXPECT_EQ(test_support::logContains(log,
                                            R"(Ambiguous installed Handoff application name Notes, matching paths )"
                                            R"(["/Applications/Notes.app", "/Users/me/Applications/Notes.app"])"),
                  !c.expected.url)
            << c.name << ": the link and its target count as one match";
    }
}

TEST_F(HandoffDiscoveryTest, WhileTheFoldersChangeLookupsDeferAndTheObserverHearsOncePerSettling) {
    candidate("/Applications/Maps.app", {"Maps.app"});
    observe(1, 1);
    ASSERT_EQ(observations.size(), 1U);
    EXPECT_EQ(observations[0]->folders, (DockBundleUrls{app("/Applications"), app("/Users/me/Applications")}));
    observations[0]->onChange();
    EXPECT_EQ(lookup("Maps"), Result::deferred()) << "no index yet and the folders are settling";
    EXPECT_EQ(builds, 0);
    advance(1s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lookup("Maps"), Result::resolved(app("/Applications/Maps.app")));
    advance(60s);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(lookup("Maps", 1, 0), Result::resolved(app("/Applications/Maps.app")));
    EXPECT_EQ(lookup("Maps", 1, 5), Result::resolved(app("/Applications/Maps.app")));
    // Counted after the lookup with revision 5, so only the refused lookup can change it. Revision
    // 4 is below the 5 already seen, and its lookup must defer without building a list, even
    // though Maps resolved a moment ago.
    const int before = builds;
    EXPECT_EQ(lookup("Maps", 1, 4), Result::deferred()) << "an older availability revision";
    EXPECT_EQ(builds, before);
}

TEST_F(HandoffDiscoveryTest, TheObservationFollowsGenerationsFoldersAndSessions) {
    observe(1, 1);
    observe(1, 2);
    EXPECT_EQ(observations.size(), 1U) << "same folders: the observation keeps running";
    EXPECT_EQ(discovery->availabilityRegistration()->observationGeneration, 2U);
    observe(1, 1);
    EXPECT_EQ(discovery->availabilityRegistration()->observationGeneration, 2U) << "an older generation is ignored";

    // The change comes first and the folders second: the new observation has to take over a
    // settling that the old one began, or the observer would not hear of that change.
    observations[0]->onChange();
    roots.pop_back();
    observe(1, 3);
    ASSERT_EQ(observations.size(), 2U) << "other folders: a new observation";
    EXPECT_EQ(observations[0]->invalidations, 1);
    EXPECT_TRUE(discovery->quietPeriod().status().isSettling) << "the burst in progress was carried over";
    advance(1s);
    EXPECT_EQ(changes, 1);

    observations[1]->onChange();
    observe(1, 4, false);
    EXPECT_EQ(observations[1]->invalidations, 1);
    EXPECT_FALSE(discovery->availabilityRegistration());
    advance(60s);
    EXPECT_EQ(changes, 1) << "a ready handler of an ended observation does nothing";

    observe(1, 5);
    ASSERT_EQ(observations.size(), 3U);
    lookup("Anything", 2);
    EXPECT_EQ(observations[2]->invalidations, 1) << "a newer session ends the observation first";
    EXPECT_FALSE(discovery->availabilityRegistration());
}

// An installation writes thousands of files into the application folders: the lookups meanwhile
// defer, and once the folders are quiet the observer hears once and one candidate list is built.
TEST_F(HandoffDiscoveryTest, ABurstOfTenThousandBundleEventsIsOneRebuild) {
    watchesThroughStream = true;
    candidate("/Applications/Maps.app", {"Maps.app"});
    observe(1, 1);
    ASSERT_TRUE(streamHandler);
    // 100 batches of 100 events come 100 ms apart, 10 seconds in all. The gaps are shorter than
    // the quiet second and the whole stays below the 30 second limit, so nothing becomes ready
    // inside the loop.
    for (int batch = 0; batch < 100; ++batch) {
        std::vector<platform::FileEvent> events;
        for (int index = 0; index < 100; ++index) {
            const std::string name = "/Applications/App" + std::to_string(batch) + ".app";
            // Half the events touch an executable, which can't change a name, and half an
            // Info.plist, which can, so every batch holds relevant events.
            events.push_back(index % 2 == 0 ? platform::FileEvent{name + "/Contents/MacOS/part", Flag::modified}
                                            : platform::FileEvent{name + "/Contents/Info.plist", Flag::modified});
        }
        streamHandler(std::move(events));
        if (batch % 10 == 0) {
            EXPECT_EQ(lookup("Maps"), Result::deferred()) << batch;
        }
        advance(100ms);
    }
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(changes, 0);
    // The last batch came at 9.9 s and the loop ended at 10 s, so the quiet second is over at 10.9
    // s, within this step.
    advance(1s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lookup("Maps"), Result::resolved(app("/Applications/Maps.app")));
    EXPECT_EQ(builds, 1);
}

TEST(HandoffDiscoveryObservationTest, OnlyEventsThatCanChangeNamesAreRelevant) {
    using Observation = ZelmarVekHandoffApplicationDiscoveryObservation;
    struct Case {
        const char* path;
        std::uint32_t flags;
        bool relevant;
    };
    // Flags can outweigh the path. Dropped events and a changed root count even for an executable,
    // since the path no longer tells what changed, and readme.txt counts when it comes with no
    // flags but not when merely modified. The end of the history is a marker and not a change, so
    // it wins even over kernelDropped.
    const Case cases[] = {
        {"/Applications/Mail.app/Contents/MacOS/Mail", Flag::modified, false},
        {"/Applications/Mail.app/Contents/MacOS/Mail", Flag::kernelDropped, true},
        {"/Applications/Mail.app/Contents/MacOS/Mail", Flag::rootChanged, true},
        {"/Applications/Mail.app/Contents/Info.plist", Flag::modified, true},
        {"/Applications/Mail.app/Contents/Resources/de.lproj", Flag::modified, true},
        {"/Applications/Mail.app/Contents/Resources/de.lproj/InfoPlist.strings", Flag::modified, true},
        {"/Applications/Mail.app/Contents/Resources", Flag::modified, true},
        {"/Applications/Mail.APP", Flag::inodeMetaMod, true},
        {"/Applications/Mail.app/Contents/Resources/Icon.icns", Flag::created, false},
        {"/Applications/Mail.app/.localized", Flag::modified, true},
        {"/Applications/Utilities", Flag::created | Flag::isDir, true},
        {"/Applications/readme.txt", Flag::modified, false},
        {"/Applications/readme.txt", 0, true},
        {"/Applications", Flag::historyDone | Flag::kernelDropped, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Observation::isRelevant(c.path, c.flags), c.relevant) << c.path << " " << c.flags;
    }
}

TEST(HandoffDiscoveryObservationTest, ABatchCallsTheHandlerOnceAtItsFirstRelevantEvent) {
    using Observation = ZelmarVekHandoffApplicationDiscoveryObservation;
    DockBundleEventHandler onEvents;
    int stops = 0;
    struct Access final : ZelmarVekDockBundleStreamAccess {
        int* stops;
        explicit Access(int* count) : stops(count) {}
        void stop() override { ++*stops; }
    };
    int changes = 0;
    auto observation = Observation::create(
        {app("/Applications")}, [&] { ++changes; },
        [&](const std::set<std::string>& paths, DockBundleEventHandler handler) {
            EXPECT_EQ(paths, std::set<std::string>{"/Applications"});
            onEvents = std::move(handler);
            return std::make_shared<Access>(&stops);
        });
    ASSERT_TRUE(observation);
    // The first event is irrelevant and the next two are relevant, so a single call shows both
    // that the batch isn't given up at its first event and that it isn't reported event by event.
    onEvents({{"/Applications/readme.txt", Flag::modified},
              {"/Applications/New.app", Flag::created | Flag::isDir},
              {"/Applications/Other.app", Flag::created | Flag::isDir}});
    EXPECT_EQ(changes, 1);
    onEvents({{"/Applications/readme.txt", Flag::modified}});
    EXPECT_EQ(changes, 1);
    observation->invalidate();
    observation->invalidate();
    EXPECT_EQ(stops, 1);
    // The test still holds the handler, so this is like a batch that arrives late, after the
    // stream was stopped. Even a relevant event must then have no effect.
    onEvents({{"/Applications/New.app", Flag::removed}});
    EXPECT_EQ(changes, 1) << "an invalidated observation calls nobody";
    // Here the stream can't be opened and the access is null; create then returns nothing instead
    // of an observation that would never report.
    EXPECT_FALSE(Observation::create(
        {app("/Applications")}, [] {},
        [](auto&&, auto&&) { return std::shared_ptr<ZelmarVekDockBundleStreamAccess>(); }));
}

} // namespace
} // namespace zelmar
