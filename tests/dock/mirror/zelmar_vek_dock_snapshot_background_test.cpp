// What the Dock snapshot source does between requests, on the simulated Dock with the manual clock
// and executor: Handoff titles looked up among the installed applications (deferred while the
// folders change, trusted for 30 seconds), and bundle changes that make identifiers due again.

#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/files/world_volumes.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::sim::SimHandoffItem;
using Discovery = ZelmarVekHandoffApplicationDiscovery;

// Stands in for the watch on bundle files and touches no disk. It keeps the latest set and handler
// it was given, so a test checks which bundles are watched and plays a change by spawning the task
// that onChange returns. Both are unset until the source has called update, which is why the tests
// take a snapshot before they use either.
struct FakeAvailability final : ZelmarVekDockBundleAvailabilityObserving {
    DockBundleUrls watched;
    ChangeHandler onChange;
    void update(DockBundleUrls applications, ChangeHandler handler) override {
        watched = std::move(applications);
        onChange = std::move(handler);
    }
    void stop() override {}
};

// The discovery's handler is put into onChange by makeObservation in SetUp. With changesAtOnce set
// it is called right there, which makes the folders look busy from the first moment they are
// observed.
struct FakeFolders final : ZelmarVekHandoffApplicationDiscoveryObserving {
    std::function<void()> onChange;
    bool changesAtOnce = false;
    void invalidate() override {}
};

// The shared pointer is taken by value so that the access lives as long as the suspended
// coroutine. The result goes through a plain pointer, so the caller's optional must outlive the
// task. It stays empty until the snapshot is complete, and the tests use that to tell a finished
// read from a waiting one.
Task<void> reading(std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access, DockAccessibilityDemand demand,
                   std::optional<ZelmarVekDockSnapshot>* into) {
    *into = co_await access->snapshot(demand, ZelmarVekDockChange::topology());
}

class DockSnapshotBackgroundTest : public platform::sim::SimWorldTest {
protected:
    // The objects are built from the inside out: the discovery goes into the background, the
    // background into the source, the source into the access. Each configuration is moved into the
    // next object, so it has to be filled in completely before that line.
    void SetUp() override {
        SimWorldTest::SetUp();
        // Discovery, resolver, source and access all read this one manual clock, in seconds, so a
        // single advance ages everything they keep by the same amount.
        const auto uptime = [this] { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); };
        Discovery::Configuration configuration;
        configuration.executor = &executor;
        // With these lookups answering nothing, a Handoff title can be matched only against the
        // list that candidateProvider hands out.
        configuration.registeredApplication = [](const std::string&) { return std::optional<Url>(); };
        configuration.preferredApplication = [](const std::string&) { return std::optional<Url>(); };
        configuration.freshBundleIdentifier = [](const Url&) { return std::optional<std::string>(); };
        configuration.applicationRoots = [] { return std::vector<Url>{Url::fileURL("/Applications/")}; };
        configuration.preferredLanguages = [] { return std::vector<std::string>{"en"}; };
        // The list is read when the provider runs, not when it is configured, so a test can swap
        // candidates midway. The counter shows whether a lookup reached the installed applications
        // at all.
        configuration.candidateProvider = [this](const std::vector<Url>&, const std::vector<std::string>&) {
            ++builds;
            return candidates;
        };
        configuration.now = uptime;
        // The handler is stored before it may be called. When changesAtOnce is set it runs while
        // this factory is still on the stack, before the discovery has received the observation.
        configuration.makeObservation = [this](const DockBundleUrls&, std::function<void()> onChange) {
            folders->onChange = std::move(onChange);
            if (folders->changesAtOnce) {
                folders->onChange();
            }
            return folders;
        };
        // The quiet period sleeps on the manual clock, so folders that have changed count as
        // settled only after a test advances the time.
        configuration.quietPeriod = ZelmarVekHandoffDiscoveryQuietPeriod::create(
            ZelmarVekHandoffDiscoveryQuietPeriod::taskSchedule(clock, executor));
        DockSnapshotBackground background;
        background.makeBundleAvailabilityObservation = [this] { return availability; };
        background.applicationDiscovery = Discovery::create(std::move(configuration));
        background.now = uptime;
        background.mainExecutor = &executor;
        ZelmarVekDockBadgeSystemAccess::Environment environment;
        environment.accessibility = host.accessibility;
        environment.runningApplications = host.runningApplications;
        environment.volumes = host.volumes;
        environment.mainExecutor = &executor;
        // The resolver works on resolverQueue and the source on executor. Running one without the
        // other lets a test stop between the reading of a bundle and the arrival of its answer.
        source = std::make_shared<ZelmarVekDockSnapshotSource>(
            host.accessibility,
            ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, resolverQueue, uptime),
            executor, std::move(background));
        environment.snapshotSource = source;
        environment.now = uptime;
        access = ZelmarVekDockBadgeSystemAccess::create(std::move(environment));
        access->startObserving({true, true}, [this](ZelmarVekDockChange change) { changes.push_back(change); });
    }

    // Work on one queue may post to the other, so both are run until a pass finds nothing on
    // either. C++ leaves open which operand of the sum runs first, and that does not matter,
    // because the loop ends only after a pass in which both were idle.
    void settle() {
        while (executor.runUntilIdle() + resolverQueue.runUntilIdle() > 0) {
        }
    }
    // Settling also finishes the resolver work that this read started. The returned snapshot may
    // predate those answers, and the next read then shows them. A read that did not finish fails
    // the expectation and yields an empty snapshot instead of dereferencing nothing.
    ZelmarVekDockSnapshot read() {
        std::optional<ZelmarVekDockSnapshot> result;
        spawn(executor, reading(access, {true, true}, &result));
        settle();
        EXPECT_TRUE(result);
        return result.value_or(ZelmarVekDockSnapshot{});
    }
    // Takes a full snapshot. An empty result means either that there is no activity or that its
    // identifier is not known yet.
    std::optional<std::string> handoffIdentifier() {
        const ZelmarVekDockSnapshot snapshot = read();
        return snapshot.handoffActivity ? snapshot.handoffActivity->applicationBundleIdentifier : std::nullopt;
    }
    void advance(Duration duration) {
        clock.advance(duration);
        settle();
    }
    // Ends in a slash, the form in which the tests look a bundle up in the watched set and in the
    // revision map.
    Url notes() { return Url::fileURL(world->hostPath("/Applications/Notes.app").string() + "/"); }
    // Truncating removes the old plist before the new one is written. The stream is a temporary,
    // so the file is closed and complete when the statement ends. Nothing is told about the
    // change; the test has to play the notice itself.
    void writeNotesIdentifier(const std::string& identifier) {
        std::ofstream(world->hostPath("/Applications/Notes.app/Contents/Info.plist"), std::ios::trunc)
            << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)"
            << identifier << "</string></dict></plist>";
    }

    std::shared_ptr<FakeAvailability> availability = std::make_shared<FakeAvailability>();
    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    std::vector<HandoffApplicationCandidate> candidates;
    int builds = 0;
    // One entry per call the access makes to the monitor. Tests clear it just before the step they
    // examine, so a comparison with a one-element vector also proves that there was no second
    // call.
    std::vector<ZelmarVekDockChange> changes;
    // Bundle identifiers are read on the resolver's own queue; everything else runs on the executor.
    ManualExecutor resolverQueue;
    // Kept beside the access so that the tests can read the revision counters directly.
    std::shared_ptr<ZelmarVekDockSnapshotSource> source;
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access;
};

TEST_F(DockSnapshotBackgroundTest, AHandoffTitleWaitsForTheFoldersToSettleAndIsTrustedForThirtySeconds) {
    ASSERT_TRUE(world->apps().install("Paravel.app", "/Applications/Paravel.app"));
    candidates = {{Url::fileURL(world->hostPath("/Applications/Paravel.app").string() + "/"), {"Paravel.app"}}};
    // An installation is under way when the folders are first observed.
    folders->changesAtOnce = true;
    world->dock().setHandoffItem(SimHandoffItem{"Paravel", "com.apple.iphone-15"});
    EXPECT_FALSE(handoffIdentifier());
    EXPECT_FALSE(handoffIdentifier()) << "deferred while the folders change, and not asked again";
    EXPECT_EQ(builds, 0);
    // Drops the calls made by the first two reads, leaving just those that the settling causes.
    changes.clear();
    advance(1s);
    EXPECT_EQ(builds, 1) << "the settling made the source ask again";
    EXPECT_EQ(changes, std::vector{ZelmarVekDockChange::values()}) << "the new identifier reached the monitor";
    EXPECT_EQ(handoffIdentifier(), "co.orvento.Paravel");
    EXPECT_TRUE(
        availability->watched.contains(Url::fileURL(world->hostPath("/Applications/Paravel.app").string() + "/")))
        << "the looked-up bundle is observed on disk";

    // From here a new lookup would find nothing, so an identifier that still appears can come only
    // from the kept answer.
    candidates.clear();
    // The title was looked up at second 1 and this read happens at second 30, so the answer is 29
    // seconds old.
    advance(29s);
    EXPECT_EQ(handoffIdentifier(), "co.orvento.Paravel") << "an answer holds for 30 seconds";
    advance(301s);
    // The result of this read is ignored: it meets the expired answer and sets off the new lookup.
    // The read after it shows the outcome, which is empty because the candidates were cleared.
    handoffIdentifier();
    EXPECT_EQ(handoffIdentifier(), std::nullopt) << "then the title is looked up again";
}

TEST_F(DockSnapshotBackgroundTest, ABundleChangeOfACandidateReadsItsIdentifierAgain) {
    world->dock().setStatusLabel("com.example.Notes", "2");
    // The snapshot is handed out before the resolver has answered, so the label has no identifier
    // to go under. Settling inside read delivers the answer, and the second read has it. The key
    // is in lower case although the plist says com.example.Notes.
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier.count("com.example.notes"), 0U) << "not resolved yet";
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier.count("com.example.notes"), 1U);
    const Url notes = Url::fileURL(world->hostPath("/Applications/Notes.app").string() + "/");
    ASSERT_TRUE(availability->watched.contains(notes));

    // The plist is changed before either notice. The unrelated notice that comes first therefore
    // shows that a new file alone, without a notice for its own bundle, leads to no call.
    std::ofstream(world->hostPath("/Applications/Notes.app/Contents/Info.plist"))
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Jotter</string></dict></plist>)";
    changes.clear();
    spawn(executor, availability->onChange({Url::fileURL("/Elsewhere/Other.app/")}));
    settle();
    EXPECT_TRUE(changes.empty()) << "no candidate changed";
    EXPECT_TRUE(source->bundleAvailabilityRevisions().empty());

    spawn(executor, availability->onChange({notes}));
    settle();
    // A bundle without changes has no entry, so the first notice for it gives revision 1. The
    // unrelated URL from before must not appear here either.
    EXPECT_EQ(source->bundleAvailabilityRevisions(), (DockUrlMap<std::uint64_t>{{notes, 1}}));
    EXPECT_EQ(changes, std::vector{ZelmarVekDockChange::values()});
    const ZelmarVekDockSnapshot snapshot = read();
    // Comparing the whole map shows that the label has moved: com.example.jotter is there and
    // com.example.notes is gone.
    EXPECT_EQ(snapshot.badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{"com.example.jotter", "2"}}));
}

// The bundle changed after the resolver read it and before its answer came back: that answer is
// dropped and the bundle read again for its new revision, though the old read is still fresh.
TEST_F(DockSnapshotBackgroundTest, AnAnswerReadBeforeItsBundleChangedIsDroppedAndReadAgain) {
    world->dock().setStatusLabel("com.example.Notes", "2");
    std::optional<ZelmarVekDockSnapshot> first;
    // Only the executor is run, not settle, so the read completes while its batch of bundles still
    // sits unread in resolverQueue.
    spawn(executor, reading(access, {true, true}, &first));
    executor.runUntilIdle();
    ASSERT_TRUE(first);
    ASSERT_FALSE(resolverQueue.isIdle()) << "the batch waits on the resolver's queue";

    // The batch was handed over before this notice, so it belongs to the earlier revision even
    // though it has not run yet.
    spawn(executor, availability->onChange({notes()}));
    executor.runUntilIdle();
    EXPECT_EQ(source->bundleAvailabilityRevisions(), (DockUrlMap<std::uint64_t>{{notes(), 1}}));
    // The batch reads the plist while it still says Notes, and the file is rewritten afterwards.
    // With these two steps swapped the batch would already find Jotter, and the dropped answer
    // could not be told from an accepted one.
    resolverQueue.runUntilIdle();
    writeNotesIdentifier("com.example.Jotter");
    changes.clear();
    settle();
    EXPECT_EQ(changes, std::vector{ZelmarVekDockChange::values()}) << "one pass, one call";
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier, (std::map<std::string, std::string>{{"com.example.jotter", "2"}}));
}

// The tree is read again every minute and most often shows the same items: the resolver, with no
// entry to drop and nothing due, is then left alone. Other items, or an answer that is due, are
// taken to it.
TEST_F(DockSnapshotBackgroundTest, ATreeOfTheSameItemsLeavesTheResolverAlone) {
    world->dock().setStatusLabel("com.example.Notes", "2");
    read();
    // Runs the executor alone and then looks for work on resolverQueue, which is how it learns
    // whether the resolver was asked. The settle comes after that look and empties the queue,
    // since leftover work would make the next call report true for no new reason.
    const auto topologyRead = [this] {
        std::optional<ZelmarVekDockSnapshot> snapshot;
        spawn(executor, reading(access, {true, true}, &snapshot));
        executor.runUntilIdle();
        EXPECT_TRUE(snapshot);
        const bool consulted = !resolverQueue.isIdle();
        settle();
        return consulted;
    };
    EXPECT_FALSE(topologyRead()) << "the same items, none due";
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier, (std::map<std::string, std::string>{{"com.example.notes", "2"}}));

    world->dock().setPersistentApps({"com.example.Notes"});
    EXPECT_TRUE(topologyRead()) << "fewer items: the resolver drops the others";
    // The smaller list is now the known one, so repeating the read gives the resolver nothing to
    // do.
    EXPECT_FALSE(topologyRead());

    // The items stay the same over this wait, so a consulted resolver can be explained only by the
    // age of its answers.
    advance(31s);
    EXPECT_TRUE(topologyRead()) << "the answers are due";
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier, (std::map<std::string, std::string>{{"com.example.notes", "2"}}));
}

// A volume notice may have changed any bundle: every candidate's revision rises and all are due.
TEST_F(DockSnapshotBackgroundTest, AVolumeNoticeMakesEveryCandidateDue) {
    world->dock().setStatusLabel("com.example.Notes", "2");
    read();
    ASSERT_EQ(read().badgeLabelsByBundleIdentifier.count("com.example.notes"), 1U);
    // Taken before the notice for comparison with the number of revisions after it. There must be
    // more than one candidate, or the test could not tell all bundles from Notes alone.
    const std::size_t candidates = availability->watched.size();
    ASSERT_GT(candidates, 1U);
    // Written before the notice, so that the read it brings about finds the new identifier.
    writeNotesIdentifier("com.example.Jotter");
    world->volumes().postNotice(platform::VolumeNotice{});
    settle();
    EXPECT_EQ(source->bundleAvailabilityRevisions().size(), candidates);
    // One notice raises a revision by exactly one, from no entry to 1.
    for (const auto& [url, revision] : source->bundleAvailabilityRevisions()) {
        EXPECT_EQ(revision, 1U) << url.absoluteString();
    }
    EXPECT_EQ(read().badgeLabelsByBundleIdentifier.count("com.example.jotter"), 1U);
}

// An activity whose application is running comes with its bundle identifier: it is not looked up
// among the installed applications, and its bundle is observed like the Dock's items.
TEST_F(DockSnapshotBackgroundTest, AHandoffActivityWithItsIdentifierIsNotLookedUpAndItsBundleIsObserved) {
    ASSERT_TRUE(world->apps().install("Paravel.app", "/Applications/Paravel.app"));
    // Once the application runs, the activity can be matched to it, which leaves the candidates
    // list, empty in this test, out of play.
    ASSERT_TRUE(world->apps().launch("co.orvento.Paravel"));
    world->dock().setHandoffItem(SimHandoffItem{"Paravel", "com.apple.iphone-15"});
    settle();
    EXPECT_EQ(handoffIdentifier(), "co.orvento.Paravel");
    EXPECT_EQ(builds, 0) << "no installed application was looked up";
    bool observed = false;
    for (const Url& url : availability->watched) {
        // A path prefix is compared, so the check does not depend on how the end of the watched
        // URL is written.
        observed = observed || url.path().starts_with(world->hostPath("/Applications/Paravel.app").string());
    }
    EXPECT_TRUE(observed) << "the running application's bundle is observed";
}

} // namespace
} // namespace zelmar
