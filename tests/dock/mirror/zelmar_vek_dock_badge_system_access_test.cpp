#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/dock/world_dock_elements.h"
#include "platform/sim/faults.h"
#include "platform/sim/windows/world_accessibility.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <unordered_set>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::AXElement;
using platform::sim::SimHandoffItem;

constexpr const char* kFinder = "com.apple.finder";

// One batch of the resolver, applied to `cache` as the snapshot source applies it.
std::optional<std::string> resolveInto(ZelmarVekDockBundleIdentifierResolver& resolver,
                                       ZelmarVekDockBundleIdentifierCache& cache, const Url& url,
                                       std::uint64_t topology = 0) {
    cache.generation = topology;
    EXPECT_TRUE(cache.apply(resolver.resolveBatch({url}, topology, 0, {}, std::nullopt), topology));
    return cache.identifier(url);
}

class DockMirrorTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        DockSnapshotBackground background;
        background.now = [this] { return uptime(); };
        background.mainExecutor = &executor;
        source = std::make_shared<ZelmarVekDockSnapshotSource>(
            host.accessibility,
            ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, resolverQueue,
                                                                [this] { return uptime(); }),
            sourceQueue, std::move(background));
        ZelmarVekDockBadgeSystemAccess::Environment environment;
        environment.accessibility = host.accessibility;
        environment.runningApplications = host.runningApplications;
        environment.mainExecutor = &executor;
        environment.snapshotSource = source;
        environment.now = [this] { return uptime(); };
        access = ZelmarVekDockBadgeSystemAccess::create(std::move(environment));
    }

    double uptime() {
        // Each look at the clock stands for one request to the Dock: with `requestCost` set, the
        // Dock takes that long to answer each.
        clock.advance(requestCost);
        if (onRequest) {
            onRequest();
        }
        return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
    }

    ZelmarVekDockSnapshot read(DockAccessibilityDemand demand, ZelmarVekDockChange change) {
        std::optional<ZelmarVekDockSnapshot> result;
        auto reading = [](std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access, DockAccessibilityDemand demand,
                          ZelmarVekDockChange change, std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
            *into = co_await access->snapshot(demand, std::move(change));
        };
        spawn(executor, reading(access, demand, std::move(change), &result));
        settle();
        EXPECT_TRUE(result);
        return result.value_or(ZelmarVekDockSnapshot{});
    }

    // The badges once the identifiers the read found are known: a read names an item's badge only
    // after the resolver answered for it, so a second look at the values follows.
    std::map<std::string, std::string> resolvedBadges(ZelmarVekDockChange change) {
        (void)read({true, false}, std::move(change));
        return read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier;
    }

    // A topology read of the badges, run until it answered while the bundles it found wait on the
    // resolver's queue; true when it went so.
    bool readLeavingTheResolverWaiting() {
        std::optional<ZelmarVekDockSnapshot> result;
        auto reading = [](std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access,
                          std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
            *into = co_await access->snapshot({true, false}, ZelmarVekDockChange::topology());
        };
        spawn(executor, reading(access, &result));
        while (executor.runUntilIdle() + sourceQueue.runUntilIdle() > 0) {
        }
        return result && !resolverQueue.isIdle();
    }

    void settle() {
        while (executor.runUntilIdle() + sourceQueue.runUntilIdle() + resolverQueue.runUntilIdle() > 0) {
        }
    }

    platform::Pid dockPid() { return world->dock().pid(); }

    LogCapture log;

    std::size_t linesContaining(std::string_view text) const {
        const std::vector<std::string> messages = log.messages();
        return static_cast<std::size_t>(
            std::count_if(messages.begin(), messages.end(),
                          [&](const std::string& message) { return message.find(text) != std::string::npos; }));
    }
    Duration requestCost{};
    // Runs at each request, for a Dock that changes while it is being asked.
    std::function<void()> onRequest;
    // The snapshot source's and the resolver's queues, run by `settle` beside the main one.
    ManualExecutor sourceQueue;
    ManualExecutor resolverQueue;
    std::shared_ptr<ZelmarVekDockSnapshotSource> source;
    std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access;
};

TEST_F(DockMirrorTest, ReadsBadgesAndTheHandoffItemFromTheDocksAccessibilityTree) {
    world->dock().setStatusLabel(kFinder, "3");
    world->dock().setHandoffItem(SimHandoffItem{"Finder", "com.apple.iphone-15"});
    executor.runUntilIdle();

    EXPECT_TRUE(read({true, true}, ZelmarVekDockChange::topology()).badgeLabelsByBundleIdentifier.empty())
        << "no identifier is known before the resolver answered";
    const ZelmarVekDockSnapshot snapshot = read({true, true}, ZelmarVekDockChange::values());
    EXPECT_EQ(snapshot.badgeLabelsByBundleIdentifier, (std::map<std::string, std::string>{{kFinder, "3"}}));
    ASSERT_TRUE(snapshot.handoffActivity);
    EXPECT_EQ(snapshot.handoffActivity->applicationName, "Finder");
    EXPECT_EQ(snapshot.handoffActivity->sourceDevice, HandoffSourceDevice::iPhone);
    EXPECT_EQ(snapshot.handoffActivity->sourceDeviceModelName, "iPhone");
    EXPECT_EQ(snapshot.handoffActivity->applicationBundleIdentifier, kFinder);

    // Demanded badges only: no Handoff item.
    EXPECT_FALSE(read({true, false}, ZelmarVekDockChange::values()).handoffActivity);
}

// A Dock that does not answer must not hold the snapshot queue for the system's six seconds per
// read: the walk gives the Dock's application element a quarter second first.
TEST_F(DockMirrorTest, EveryWalkOfTheDockHasAShortMessagingTimeout) {
    const AXElement dock{dockPid(), 0};
    ASSERT_EQ(world->accessibility().timeout(dock), std::chrono::seconds(6));
    (void)read({true, false}, ZelmarVekDockChange::topology());
    EXPECT_EQ(world->accessibility().timeout(dock), std::chrono::milliseconds(250));

    world->accessibility().setTimeout(dock, 0);
    world->dock().setHandoffItem(SimHandoffItem{"Finder", "com.apple.mac-1"});
    executor.runUntilIdle();
    (void)read({false, true}, ZelmarVekDockChange::topology());
    access->startObserving({false, true}, [](ZelmarVekDockChange) {});
    EXPECT_TRUE(access->pressHandoffItem());
    EXPECT_EQ(world->accessibility().timeout(dock), std::chrono::milliseconds(250));
    EXPECT_EQ(world->dock().handoffPresses(), 1);
}

// The observation's walk and registrations run on the main thread: a Dock that answers each request
// slowly is observed on what was registered within the budget, with one line saying so.
TEST_F(DockMirrorTest, ObservingASlowDockStopsAtItsBudgetAndSaysSoOnce) {
    world->dockElements().addExtraItems(1100);
    requestCost = 500us;
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    EXPECT_GT(access->observedElementCount(), 0U);
    EXPECT_LT(access->observedElementCount(), kDockElementLimit);
    EXPECT_EQ(linesContaining("The Dock did not answer in time"), 1U);

    requestCost = {};
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    EXPECT_EQ(access->observedElementCount(), kDockElementLimit);
}

TEST_F(DockMirrorTest, NoticesOfOneTurnReachTheHandlerAsOneMergedChange) {
    std::vector<ZelmarVekDockChange> changes;
    access->startObserving({true, false}, [&changes](ZelmarVekDockChange change) { changes.push_back(change); });
    (void)read({true, false}, ZelmarVekDockChange::topology());
    EXPECT_EQ(changes, std::vector{ZelmarVekDockChange::values()})
        << "the identifiers resolved after the read ask for the values again";
    changes.clear();
    const std::vector<AXElement>& items = world->dockElements().items();
    ASSERT_GE(items.size(), 2U);
    world->accessibility().emit(items[0], platform::kAXValueChangedNotification);
    world->accessibility().emit(items[1], platform::kAXTitleChangedNotification);
    executor.runUntilIdle();
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0], (ZelmarVekDockChange{ZelmarVekDockChange::Kind::elements,
                                               {static_cast<std::uint64_t>(items[0].hash()),
                                                static_cast<std::uint64_t>(items[1].hash())}}));

    // A tile that comes re-registers the new tree and reports the topology.
    changes.clear();
    world->dock().setHandoffItem(SimHandoffItem{"Finder", "com.apple.ipad-7"});
    executor.runUntilIdle();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ZelmarVekDockChange::topology());

    // A relaunched Dock is a new process: observed again, and its tree read anew.
    changes.clear();
    world->dock().relaunch();
    executor.runUntilIdle();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ZelmarVekDockChange::topology());
    world->dock().setStatusLabel(kFinder, "7");
    executor.runUntilIdle();
    EXPECT_EQ(read({true, false}, changes.back()).badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{kFinder, "7"}}));
}

TEST_F(DockMirrorTest, ASnapshotOfAnOlderSessionIsEmpty) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    std::optional<ZelmarVekDockSnapshot> result;
    auto reading = [](std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access,
                      std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
        *into = co_await access->snapshot({true, false}, ZelmarVekDockChange::topology());
    };
    spawn(executor, reading(access, &result));
    executor.runUntilIdle();
    ASSERT_FALSE(sourceQueue.isIdle()) << "the read waits for the source's queue";
    access->stopObserving();
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, ZelmarVekDockSnapshot::empty());
}

// The periodic read of an idle program: each visit to the source's queue wakes a thread and the
// main thread again, so a Dock without a Handoff item is read in one; one with it needs the second.
TEST_F(DockMirrorTest, AReadVisitsTheSourceQueueASecondTimeOnlyForAHandoffItem) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    (void)read({true, true}, ZelmarVekDockChange::topology());
    const auto visits = [this](std::optional<ZelmarVekDockSnapshot>& result) {
        auto reading = [](std::shared_ptr<ZelmarVekDockBadgeSystemAccess> access,
                          std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
            *into = co_await access->snapshot({true, true}, ZelmarVekDockChange::values());
        };
        spawn(executor, reading(access, &result));
        int count = 0;
        while (executor.runUntilIdle() > 0) {
            count += sourceQueue.runUntilIdle() > 0 ? 1 : 0;
        }
        settle();
        return count;
    };
    std::optional<ZelmarVekDockSnapshot> result;
    EXPECT_EQ(visits(result), 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->badgeLabelsByBundleIdentifier, (std::map<std::string, std::string>{{kFinder, "3"}}));
    EXPECT_FALSE(result->handoffActivity);

    world->dock().setHandoffItem(SimHandoffItem{"Finder", "com.apple.iphone-15"});
    executor.runUntilIdle();
    (void)read({true, true}, ZelmarVekDockChange::topology());
    result.reset();
    EXPECT_EQ(visits(result), 2);
    ASSERT_TRUE(result && result->handoffActivity);
    EXPECT_EQ(result->handoffActivity->applicationBundleIdentifier, kFinder);
}

// The idle reconciliations read the Dock on the source's queue, the values every few seconds and the
// whole tree every minute; only a difference from what is shown wakes the main thread.
TEST_F(DockMirrorTest, ACheckPostsToTheMainThreadOnlyWhenTheSnapshotChanged) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    const std::map<std::string, std::string> badges = resolvedBadges(ZelmarVekDockChange::topology());
    ASSERT_EQ(badges, (std::map<std::string, std::string>{{kFinder, "3"}}));
    const auto treeWalks = [&] {
        const std::vector<platform::sim::Call> reads = world->calls().named("Accessibility.copyAttribute");
        return std::count_if(reads.begin(), reads.end(),
                             [](const auto& read) { return read.arguments.back() == platform::kAXChildrenAttribute; });
    };
    for (const auto& [change, walksTheTree] :
         {std::pair{ZelmarVekDockChange::values(), false}, std::pair{ZelmarVekDockChange::topology(), true}}) {
        SCOPED_TRACE(walksTheTree ? "topology" : "values");
        world->dock().setStatusLabel(kFinder, "3");
        settle();
        int changes = 0;
        const auto check = [&, change = change, walksTheTree = walksTheTree] {
            const auto walked = treeWalks();
            access->check({true, false}, change, ZelmarVekDockSnapshot{badges, std::nullopt}, [&] { ++changes; });
            EXPECT_TRUE(executor.isIdle()) << "the check itself runs off the main thread";
            EXPECT_GT(sourceQueue.runUntilIdle(), 0U);
            EXPECT_EQ(treeWalks() > walked, walksTheTree);
            return executor.runUntilIdle();
        };
        EXPECT_EQ(check(), 0U) << "an unchanged snapshot posts nothing";
        EXPECT_EQ(changes, 0);

        world->dock().setStatusLabel(kFinder, "4");
        while (executor.runUntilIdle() > 0) {
        }
        EXPECT_GT(check(), 0U);
        EXPECT_EQ(changes, 1);
    }
}

TEST(DockAccessibilityElements, HandoffSearchTakesTheOneSubroleOrOneHandoffLikeItem) {
    using Metadata = ZelmarVekDockElementMetadata;
    const Metadata application{"AXDockItem",
                               "application dock item",
                               "AXApplicationDockItem",
                               "Mail",
                               std::nullopt,
                               Url::fileURL("/Applications/Mail.app", DirectoryHint::isDirectory)};
    const Metadata handoff{"AXDockItem", "Handoff", "AXHandoffDockItem", "Notes", std::nullopt, std::nullopt};
    const Metadata likely{"AXDockItem", "Handoff Dock item", std::nullopt, "Notes", std::nullopt, std::nullopt};
    const Metadata byLabel{"AXDockItem", "Dock item", std::nullopt, "Notes", "com.apple.iPhone-15", std::nullopt};
    const Metadata blank{"AXDockItem", "Handoff", std::nullopt, " \n", std::nullopt, std::nullopt};
    struct Case {
        const char* what;
        std::vector<Metadata> metadata;
        Metadata::HandoffSearch expected;
    };
    const Case cases[] = {
        {"the subrole", {application, handoff}, {1, {}}},
        {"two subroles",
         {handoff, likely, handoff},
         {std::nullopt, {"The Dock exposed more than one AXHandoffDockItem element"}}},
        {"a role description",
         {application, likely},
         {1, {"The Dock's Handoff-like item did not use the expected AXHandoffDockItem subrole"}}},
        {"a device label",
         {byLabel},
         {0, {"The Dock's Handoff-like item did not use the expected AXHandoffDockItem subrole"}}},
        {"two Handoff-like items",
         {likely, byLabel},
         {std::nullopt,
          {"The Dock's Handoff-like items did not use the expected AXHandoffDockItem subrole",
           "The Dock exposed more than one Handoff-like fallback element"}}},
        {"a blank title", {blank}, {}},
        {"nothing", {application}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Metadata::locateHandoffElement(c.metadata), c.expected) << c.what;
    }
}

// Whoever hears of a relaunched Dock first, before the Dock's own change notice, reads its tiles:
// an empty root then would be reported as a Dock without the expected hierarchy.
TEST_F(DockMirrorTest, ARelaunchedDockShowsItsTilesToTheFirstReader) {
    std::vector<std::string> reports;
    const platform::Pid before = dockPid();
    world->dock().relaunch();
    ASSERT_NE(dockPid(), before);
    const std::vector<AXElement> walked = ZelmarVekDockAccessibilityElement::collect(
        *host.accessibility, {dockPid(), 0}, nullptr,
        [&reports](const std::string& sentence) { reports.push_back(sentence); });
    EXPECT_GT(walked.size(), 2U);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DockMirrorTest, TheWalkReportsARootWithoutChildrenAndCutsATreeAtItsLimit) {
    std::vector<std::string> reports;
    const auto report = [&reports](const std::string& sentence) { reports.push_back(sentence); };
    const platform::Pid lonely = 999'999;
    EXPECT_EQ(ZelmarVekDockAccessibilityElement::collect(*host.accessibility, {lonely, 0}, nullptr, report).size(), 1U);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"The Dock accessibility root did not expose the expected child hierarchy"}));

    reports.clear();
    world->dockElements().addExtraItems(1100);
    const std::vector<AXElement> walked =
        ZelmarVekDockAccessibilityElement::collect(*host.accessibility, {dockPid(), 0}, nullptr, report);
    EXPECT_EQ(walked.size(), kDockElementLimit);
    EXPECT_EQ(walked[1], *world->dockElements().list());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), "The Dock accessibility hierarchy exceeded 1024 elements");
}

// A session that ends takes its answers with it: a batch the resolver still works on for the old
// session is dropped when it comes back, and the next session starts without its identifiers.
TEST_F(DockMirrorTest, ANewSessionDropsTheAnswersOfTheOldOne) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    std::vector<ZelmarVekDockChange> changes;
    const auto record = [&changes](ZelmarVekDockChange change) { changes.push_back(change); };
    access->startObserving({true, false}, record);
    ASSERT_TRUE(readLeavingTheResolverWaiting());

    access->stopObserving();
    while (executor.runUntilIdle() + sourceQueue.runUntilIdle() > 0) {
    }
    EXPECT_FALSE(resolverQueue.isIdle()) << "the invalidation waits for the resolver, behind the batch";
    settle();
    EXPECT_TRUE(changes.empty()) << "the old session's answer reached no one";

    access->startObserving({true, false}, record);
    EXPECT_TRUE(read({true, false}, ZelmarVekDockChange::topology()).badgeLabelsByBundleIdentifier.empty())
        << "the new session knows no identifier of the old";
    EXPECT_EQ(changes, std::vector{ZelmarVekDockChange::values()}) << "its own answer arrives";
    EXPECT_EQ(read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{kFinder, "3"}}));
}

// The source may go while the resolver still reads for it: its task holds it weakly and ends
// without effect when the answer comes back.
TEST_F(DockMirrorTest, ASourceReleasedWhileItsBatchIsReadIsGone) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    ASSERT_TRUE(readLeavingTheResolverWaiting());
    const std::weak_ptr<ZelmarVekDockSnapshotSource> released = source;
    access.reset();
    source.reset();
    EXPECT_TRUE(released.expired()) << "the batch on its way holds the resolver, not the source";
    settle();
    EXPECT_TRUE(resolverQueue.isIdle());
}

// The first request of a newer session drops what the older one knew, its callback included, and
// then keeps its own: the identifiers resolved after it reach that callback.
TEST_F(DockMirrorTest, TheFirstRequestOfANewSessionIsToldOfItsIdentifiers) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    int told = 0;
    auto reading = [](std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session, platform::Pid dock,
                      std::function<void()> identifiersDidChange) -> Task<void> {
        (void)co_await ZelmarVekDockSnapshotSource::snapshot(
            source, session, dock, {true, false}, ZelmarVekDockChange::topology(), std::move(identifiersDidChange));
    };
    for (const std::uint64_t session : {std::uint64_t{4}, std::uint64_t{7}}) {
        spawn(executor, reading(source, session, dockPid(), [&told] { ++told; }));
        settle();
    }
    EXPECT_EQ(told, 2) << "each new session's first request";
}

// Only what a change can concern is read again: a values change re-reads the labels of identified
// items, an elements change those it names, and one naming an element the mirror cannot read alone
// reads every value.
TEST_F(DockMirrorTest, AChangeRereadsOnlyTheValuesItConcerns) {
    constexpr const char* kNotes = "com.example.notes";
    world->dock().setStatusLabel(kFinder, "1");
    world->dock().setStatusLabel("com.example.Notes", "1");
    executor.runUntilIdle();
    (void)read({true, false}, ZelmarVekDockChange::topology());
    const auto labels = [this](ZelmarVekDockChange change) {
        return read({true, false}, std::move(change)).badgeLabelsByBundleIdentifier;
    };
    using Labels = std::map<std::string, std::string>;
    ASSERT_EQ(labels(ZelmarVekDockChange::values()), (Labels{{kFinder, "1"}, {kNotes, "1"}}));
    const auto itemTitled = [this](const std::string& title) {
        for (const AXElement& item : world->dockElements().items()) {
            if (ZelmarVekDockElementMetadata::read(*host.accessibility, item, {}).title == title) {
                return item;
            }
        }
        ADD_FAILURE() << "no Dock item titled " << title;
        return AXElement{};
    };
    const AXElement finder = itemTitled("Finder");
    const AXElement notes = itemTitled("Notes");
    const auto relabel = [this, &finder, &notes](const std::string& label) {
        world->accessibility().setAttribute(finder, std::string(platform::kAXStatusLabelAttribute), label);
        world->accessibility().setAttribute(notes, std::string(platform::kAXStatusLabelAttribute), label);
    };
    const auto naming = [](const AXElement& element) {
        return ZelmarVekDockChange{ZelmarVekDockChange::Kind::elements, {static_cast<std::uint64_t>(element.hash())}};
    };

    relabel("2");
    EXPECT_EQ(labels(naming(finder)), (Labels{{kFinder, "2"}, {kNotes, "1"}})) << "the named item only";
    EXPECT_EQ(labels(ZelmarVekDockChange::values()), (Labels{{kFinder, "2"}, {kNotes, "2"}}));
    relabel("3");
    ASSERT_TRUE(world->dockElements().list());
    EXPECT_EQ(labels(naming(*world->dockElements().list())), (Labels{{kFinder, "3"}, {kNotes, "3"}}))
        << "the list has no bundle identifier: every value";
}

// Without a Dock process nothing is read and nothing kept: the next request walks the tree again
// and its identifiers are resolved anew.
TEST_F(DockMirrorTest, ARequestWithoutADockProcessEmptiesTheCaches) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    (void)read({true, false}, ZelmarVekDockChange::topology());
    ASSERT_EQ(read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier.size(), 1U);

    std::optional<ZelmarVekDockSnapshot> result;
    auto reading = [](std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                      std::optional<ZelmarVekDockSnapshot>* into) -> Task<void> {
        *into = co_await ZelmarVekDockSnapshotSource::snapshot(source, session, std::nullopt, {true, false},
                                                               ZelmarVekDockChange::values());
    };
    spawn(executor, reading(source, access->snapshotSessionGeneration(), &result));
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, ZelmarVekDockSnapshot::empty());
    EXPECT_TRUE(read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier.empty())
        << "the tree is walked again, its identifiers not yet known";
    EXPECT_EQ(read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{kFinder, "3"}}));
}

// The Handoff title is trimmed, and a Dock item whose title differs from it only in letter case
// names its application (one that is not running) once that item's identifier is known.
TEST_F(DockMirrorTest, AHandoffTitleMatchesADockItemOfAnotherCase) {
    world->dock().setHandoffItem(SimHandoffItem{"  nOTES\n", "com.apple.ipad-air-11"});
    executor.runUntilIdle();
    const std::optional<HandoffActivityDescriptor> first =
        read({false, true}, ZelmarVekDockChange::topology()).handoffActivity;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->applicationBundleIdentifier) << "the item's identifier is not known yet";
    const std::optional<HandoffActivityDescriptor> activity =
        read({false, true}, ZelmarVekDockChange::values()).handoffActivity;
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->applicationName, "nOTES");
    EXPECT_EQ(activity->applicationBundleIdentifier, "com.example.Notes");
    ASSERT_TRUE(activity->applicationBundleURL);
    EXPECT_TRUE(activity->applicationBundleURL->path().ends_with("/Applications/Notes.app"))
        << activity->applicationBundleURL->path();
    EXPECT_EQ(activity->sourceDevice, HandoffSourceDevice::iPad);
    EXPECT_EQ(activity->sourceDeviceModelName, "iPad Air");
}

// Two items whose bundles' identifiers differ only in letter case are one application's: its badge
// is the later item's label.
TEST_F(DockMirrorTest, ItemsOfOneApplicationGiveOneBadgeTheLaterItemsLabel) {
    world->dock().setStatusLabel(kFinder, "1");
    world->dock().setStatusLabel("com.example.Notes", "2");
    executor.runUntilIdle();
    const std::filesystem::path copy = world->hostPath("/Applications/Finder Copy.app");
    std::filesystem::create_directories(copy / "Contents");
    std::ofstream(copy / "Contents" / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.apple.Finder</string></dict></plist>)";
    std::vector<std::string> order;
    for (const AXElement& item : world->dockElements().items()) {
        const ZelmarVekDockElementMetadata metadata = ZelmarVekDockElementMetadata::read(*host.accessibility, item, {});
        if (metadata.title == "Notes") {
            world->accessibility().setAttribute(
                item, std::string(platform::kAXURLAttribute),
                platform::AXURL{Url::fileURL(copy.string(), DirectoryHint::isDirectory).absoluteString()});
        }
        if (metadata.title == "Notes" || metadata.title == "Finder") {
            order.push_back(*metadata.title);
        }
    }
    ASSERT_EQ(order, (std::vector<std::string>{"Finder", "Notes"}));
    (void)read({true, false}, ZelmarVekDockChange::topology());
    EXPECT_EQ(read({true, false}, ZelmarVekDockChange::values()).badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{kFinder, "2"}}));
}

// A Dock whose items lack the application subrole still shows badges: every URL-bearing Dock item
// counts as an application's, and the mirror says once that it falls back.
TEST_F(DockMirrorTest, ItemsWithoutTheApplicationSubroleFallBackToTheirURLs) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    for (const AXElement& item : world->dockElements().items()) {
        world->accessibility().setAttribute(item, std::string(platform::kAXSubroleAttribute),
                                            std::string("AXFolderDockItem"));
    }
    (void)read({true, false}, ZelmarVekDockChange::topology());
    EXPECT_EQ(read({true, false}, ZelmarVekDockChange::topology()).badgeLabelsByBundleIdentifier,
              (std::map<std::string, std::string>{{kFinder, "3"}}));
    EXPECT_EQ(linesContaining("no element used the expected AXApplicationDockItem subrole. Application badge "
                              "resolution is using a defensive URL fallback"),
              1U);
}

// A Dock whose tree names its tiles again and again, and its own list below itself, is walked once
// per element: the repeats neither fill the walk's bound (pushing real tiles out) nor are read and
// registered twice.
TEST_F(DockMirrorTest, AnElementTheTreeRepeatsIsWalkedOnce) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    const AXElement list = *world->dockElements().list();
    const std::vector<AXElement> tiles = world->dockElements().items();
    world->dockElements().addExtraItems(1000);
    std::vector<AXElement> children = world->dockElements().items();
    for (int repeat = 0; repeat < 3; ++repeat) {
        children.insert(children.end(), tiles.begin(), tiles.end());
    }
    children.push_back(list);
    world->accessibility().setAttribute(list, std::string(platform::kAXChildrenAttribute), platform::AXValue(children));

    std::vector<std::string> reports;
    const std::vector<AXElement> walked = ZelmarVekDockAccessibilityElement::collect(
        *host.accessibility, {dockPid(), 0}, nullptr,
        [&reports](const std::string& sentence) { reports.push_back(sentence); });
    EXPECT_EQ(reports, (std::vector<std::string>{"The Dock accessibility hierarchy repeated an element"}));
    const std::unordered_set<AXElement, platform::AXElementHash> distinct(walked.begin(), walked.end());
    EXPECT_EQ(distinct.size(), walked.size());
    EXPECT_EQ(walked.back(), world->dockElements().items().back()) << "the last real tile still fits";
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    EXPECT_EQ(access->observedElementCount(), walked.size());
    EXPECT_EQ(resolvedBadges(ZelmarVekDockChange::topology()), (std::map<std::string, std::string>{{kFinder, "3"}}));
}

// The Dock quitting and starting again while the observation walks its tree: the old elements answer
// "invalid element" from then on, and the new Dock is observed over its own tree and read anew.
TEST_F(DockMirrorTest, ADockThatRelaunchesMidWalkIsObservedAndReadAgain) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    const platform::Pid before = dockPid();
    const AXElement oldList = *world->dockElements().list();
    std::vector<ZelmarVekDockChange> changes;
    int requests = 0;
    onRequest = [&] {
        if (++requests == 5) {
            world->dock().relaunch();
            // As on a Mac, what is left of the old Dock's elements is no element any more.
            Error invalidElement;
            invalidElement.code = platform::kAXErrorInvalidUIElement;
            for (const char* operation : {"copyAttribute", "copyMultipleAttributes", "addNotification"}) {
                world->faults()
                    .on(std::string("Accessibility.") + operation, std::to_string(before))
                    .fail(invalidElement)
                    .always();
            }
        }
    };
    access->startObserving({true, false}, [&changes](ZelmarVekDockChange change) { changes.push_back(change); });
    onRequest = nullptr;
    ASSERT_NE(dockPid(), before);
    const platform::AXAttributeResult stale =
        host.accessibility->copyAttribute(oldList, platform::kAXChildrenAttribute);
    EXPECT_EQ(stale.error, platform::kAXErrorInvalidUIElement);
    executor.runUntilIdle();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ZelmarVekDockChange::topology());
    EXPECT_EQ(
        access->observedElementCount(),
        ZelmarVekDockAccessibilityElement::collect(*host.accessibility, {dockPid(), 0}, nullptr, [](auto&&) {}).size());
    world->dock().setStatusLabel(kFinder, "4");
    executor.runUntilIdle();
    EXPECT_EQ(resolvedBadges(changes.back()), (std::map<std::string, std::string>{{kFinder, "4"}}));
}

// A Dock that hangs costs each walk one quarter-second time-out and gives an empty mirror with the
// reason said once; once it answers again, its badges come back.
TEST_F(DockMirrorTest, AHungDockCostsOneTimeoutAndComesBackWhenItAnswers) {
    world->dock().setStatusLabel(kFinder, "3");
    executor.runUntilIdle();
    world->accessibility().setHung(dockPid(), true);
    const auto started = clock.now();
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    EXPECT_TRUE(read({true, false}, ZelmarVekDockChange::topology()).badgeLabelsByBundleIdentifier.empty());
    EXPECT_LE(clock.now() - started, 1s) << "time-outs, not the system's six seconds per request";
    EXPECT_EQ(linesContaining("The Dock accessibility root did not expose the expected child hierarchy"), 2U)
        << "once by the observation's walk, once by the snapshot's";

    world->accessibility().setHung(dockPid(), false);
    access->startObserving({true, false}, [](ZelmarVekDockChange) {});
    EXPECT_EQ(resolvedBadges(ZelmarVekDockChange::topology()), (std::map<std::string, std::string>{{kFinder, "3"}}));
}

// Dock items name their bundles; anyone can put any path in the Dock, so whatever sits where the
// metadata should be is read only when it is a regular file of a sane size.
TEST_F(DockMirrorTest, CandidateMetadataThatIsNoRegularFileOrTooLargeIsMalformed) {
    using Result = ZelmarVekDockBundleIdentifierReadResult;
    const auto resolver = ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, executor,
                                                                              [] { return 0.0; });
    const std::filesystem::path folder = world->hostPath("/Applications/Odd.app");
    std::filesystem::create_directories(folder / "Contents");
    ASSERT_EQ(::mkfifo((folder / "Contents" / "Info-macos.plist").c_str(), 0644), 0);
    const Url odd = Url::fileURL(folder.string(), DirectoryHint::isDirectory);
    Result result = resolver->readBundleIdentifier(odd);
    EXPECT_EQ(result.kind, Result::Kind::failure);
    EXPECT_EQ(result.failure.kind, ZelmarVekDockBundleIdentifierFailure::Kind::malformedMetadata)
        << result.failure.description;
    EXPECT_NE(result.failure.description.find((folder / "Contents" / "Info-macos.plist").string()), std::string::npos)
        << result.failure.description;

    // Metadata past the limit is not read at all, however sound it would be.
    std::filesystem::remove(folder / "Contents" / "Info-macos.plist");
    std::ofstream(folder / "Contents" / "Info-macos.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>CFBundleIdentifier</key>)"
        << "<string>com.example.Odd</string>" << std::string(kDockBundleMetadataSizeLimit, ' ') << "</dict></plist>";
    result = resolver->readBundleIdentifier(odd);
    EXPECT_EQ(result.failure.kind, ZelmarVekDockBundleIdentifierFailure::Kind::malformedMetadata);
    EXPECT_TRUE(
        result.failure.description.starts_with("Reading " + (folder / "Contents" / "Info-macos.plist").string()))
        << result.failure.description;

    std::filesystem::remove(folder / "Contents" / "Info-macos.plist");
    result = resolver->readBundleIdentifier(odd);
    EXPECT_EQ(result.failure,
              (ZelmarVekDockBundleIdentifierFailure{ZelmarVekDockBundleIdentifierFailure::Kind::malformedMetadata,
                                                    "No readable bundle metadata under " + folder.string()}));
    EXPECT_EQ(resolver->readBundleIdentifier(Url::parse("https://example.com/Mail.app").value()).failure.kind,
              ZelmarVekDockBundleIdentifierFailure::Kind::fileSystem);
}

// The URL of a Dock item is anyone's to choose: encoded oddly it still names one path or none (an
// encoded NUL never cuts the path short to name another bundle), and a path through a loop of links
// fails at once.
TEST_F(DockMirrorTest, DockItemURLsEncodedOddlyOrThroughLinkLoopsNameOnePathOrFail) {
    using Result = ZelmarVekDockBundleIdentifierReadResult;
    using Failure = ZelmarVekDockBundleIdentifierFailure;
    const auto resolver = ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, executor,
                                                                              [] { return 0.0; });
    const std::filesystem::path applications = world->hostPath("/Applications");
    for (const char* name : {"Odd Name.app", "Kept.app"}) {
        std::filesystem::create_directories(applications / name / "Contents");
        std::ofstream(applications / name / "Contents" / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>CFBundleIdentifier</key><string>com.example." << name << "</string></dict></plist>";
    }
    std::filesystem::create_directory_symlink(applications / "Loop B.app", applications / "Loop A.app");
    std::filesystem::create_directory_symlink(applications / "Loop A.app", applications / "Loop B.app");
    const std::string base = "file://" + applications.string() + "/";
    struct Case {
        std::string url;
        Result::Kind kind;
        std::string identifier;
        std::optional<Failure::Kind> failure;
    };
    const Case cases[] = {
        {base + "Odd%20Name.app/", Result::Kind::found, "com.example.Odd Name.app", std::nullopt},
        {base + "%4Bept.app/", Result::Kind::found, "com.example.Kept.app", std::nullopt},
        {base + "Odd%2FName.app/", Result::Kind::missing, "", std::nullopt},
        {base + "Kept.app%00.hidden/", Result::Kind::failure, "", Failure::Kind::fileSystem},
        {base + "Kept.app/%2E%2E/Kept.app/", Result::Kind::found, "com.example.Kept.app", std::nullopt},
        {base + "Loop%20A.app/", Result::Kind::failure, "", Failure::Kind::fileSystem},
        {base + std::string(5000, 'x') + ".app/", Result::Kind::failure, "", Failure::Kind::fileSystem},
    };
    for (const Case& c : cases) {
        const Expected<Url, UrlParseError> url = Url::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        const Result result = resolver->readBundleIdentifier(*url);
        EXPECT_EQ(result.kind, c.kind) << c.url.substr(base.size(), 40) << ": " << result.failure.description;
        EXPECT_EQ(result.identifier, c.identifier) << c.url.substr(base.size(), 40);
        if (c.failure) {
            EXPECT_EQ(result.failure.kind, *c.failure) << c.url.substr(base.size(), 40);
        }
    }
}

// An answer is kept for 30 seconds; a read that fails then keeps the identifier found before, and
// a bundle that is gone has none.
TEST_F(DockMirrorTest, TheResolverKeepsItsAnswerAndAFailedReadKeepsTheLastIdentifier) {
    double now = 0;
    const auto resolver = ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, executor,
                                                                              [&now] { return now; });
    ZelmarVekDockBundleIdentifierCache cache;
    const std::filesystem::path folder = world->hostPath("/Applications/Kept.app");
    std::filesystem::create_directories(folder / "Contents");
    const auto writeInfo = [&folder](const std::string& text) {
        std::ofstream(folder / "Contents" / "Info.plist", std::ios::trunc) << text;
    };
    writeInfo(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.Kept</string></dict></plist>)");
    const Url kept = Url::fileURL(folder.string(), DirectoryHint::isDirectory);
    EXPECT_EQ(resolveInto(*resolver, cache, kept), "com.example.Kept");

    writeInfo("not a property list");
    now = 29;
    EXPECT_EQ(resolveInto(*resolver, cache, kept), "com.example.Kept") << "still fresh";
    EXPECT_EQ(linesContaining("Resolving the Dock bundle identifier failed"), 0U);
    now = 31;
    EXPECT_EQ(resolveInto(*resolver, cache, kept), "com.example.Kept");
    EXPECT_EQ(linesContaining("Resolving the Dock bundle identifier failed for " + kept.absoluteString() +
                              ": malformedMetadata"),
              1U);

    std::filesystem::remove_all(folder);
    now = 62;
    EXPECT_FALSE(resolveInto(*resolver, cache, kept));
}

TEST_F(DockMirrorTest, TheResolverReportsChangedAnswersOnceAndRetriesFailuresOnANewTopology) {
    double now = 0;
    const auto resolver = ZelmarVekDockBundleIdentifierResolver::makeStandard(host.fileSystem, host.bundles, executor,
                                                                              [&now] { return now; });
    ZelmarVekDockBundleIdentifierCache cache;
    const std::filesystem::path folder = world->hostPath("/Applications/Changing.app");
    std::filesystem::create_directories(folder / "Contents");
    const auto writeInfo = [&folder](const std::string& identifier) {
        std::ofstream(folder / "Contents" / "Info.plist", std::ios::trunc)
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << (identifier.empty() ? "" : "<key>CFBundleIdentifier</key><string>" + identifier + "</string>")
            << "</dict></plist>";
    };
    const Url url = Url::fileURL(folder.string(), DirectoryHint::isDirectory);
    const std::string changedLine = "Dock application metadata became available or changed at " + url.absoluteString();
    const std::string missingLine = "Dock application path is missing at " + url.absoluteString();
    const std::string failedLine = "Resolving the Dock bundle identifier failed for " + url.absoluteString();
    struct Step {
        const char* name;
        std::optional<std::string> identifierOnDisk;
        double at;
        std::uint64_t topology;
        std::optional<std::string> answer;
        std::size_t changed;
        std::size_t missing;
        std::size_t failed;
    };
    const Step steps[] = {
        {"a first answer says nothing", "com.example.One", 0, 1, "com.example.One", 0, 0, 0},
        {"an unchanged answer says nothing", "com.example.One", 31, 1, "com.example.One", 0, 0, 0},
        {"a changed answer is reported", "com.example.Two", 62, 1, "com.example.Two", 1, 0, 0},
        {"a failure keeps the identifier", "", 93, 1, "com.example.Two", 1, 0, 1},
        {"a fresh failure waits on the same topology", "", 94, 1, "com.example.Two", 1, 0, 1},
        {"and is read again on a new one", "", 95, 2, "com.example.Two", 1, 0, 2},
        {"a missing bundle is reported", std::nullopt, 126, 2, std::nullopt, 1, 1, 2},
        {"once", std::nullopt, 157, 2, std::nullopt, 1, 1, 2},
    };
    for (const Step& step : steps) {
        if (step.identifierOnDisk) {
            writeInfo(*step.identifierOnDisk);
        } else {
            std::filesystem::remove_all(folder);
        }
        now = step.at;
        EXPECT_EQ(resolveInto(*resolver, cache, url, step.topology), step.answer) << step.name;
        EXPECT_EQ(linesContaining(changedLine), step.changed) << step.name;
        EXPECT_EQ(linesContaining(missingLine), step.missing) << step.name;
        EXPECT_EQ(linesContaining(failedLine), step.failed) << step.name;
    }
}

} // namespace
} // namespace zelmar
