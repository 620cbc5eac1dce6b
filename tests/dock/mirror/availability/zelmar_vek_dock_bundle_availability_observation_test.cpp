// The Dock bundle availability observation over a real folder tree, its stream faked and its queue
// run by hand: which applications each update and each batch of file events report, which streams
// it keeps, and what an overtaken or stopped pass leaves behind.

#include "dock/mirror/availability/zelmar_vek_dock_bundle_availability_observation.h"

#include "dock/mirror/availability/dock_bundle_event_stream.h"

#include "platform/linux/linux_file_system.h"

#include "support/foundation/log_contains.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
namespace Flag = platform::FileEventFlag;
using Observation = ZelmarVekDockBundleAvailabilityObservation;

// Stands in for a real stream and records what the observation does with it. Stopping only counts
// and keeps the handler, so a test can still deliver a batch through a stopped stream and check
// that the observation itself drops it.
struct FakeStream final : ZelmarVekDockBundleStreamAccess {
    std::set<std::string> roots;
    DockBundleEventHandler onEvents;
    int stops = 0;
    void stop() override { ++stops; }
};

// Appends one entry for each call of the handler, so the length of the list is the number of
// reports. Being a free coroutine, it keeps its arguments in its own frame; a capturing lambda
// written as a coroutine would lose its captures once the lambda was gone.
Task<void> recordChange(std::vector<std::set<std::string>>* reports, DockBundleUrls changed) {
    std::set<std::string> paths;
    for (const Url& url : changed) {
        paths.insert(url.path());
    }
    reports->push_back(std::move(paths));
    co_return;
}

class DockBundleAvailabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::canonical(folder.path()).string();
        for (const char* made : {"Applications/Mail.app/Contents", "Applications/Notes.app/Contents",
                                 "Applications/Tools/Maps.app/Contents", "Other/Chess.app/Contents", "home"}) {
            fs::create_directories(base + "/" + made);
        }
        Observation::Configuration configuration;
        // The observation gets a plain pointer, so the queue must outlive it.
        configuration.queue = &queue;
        configuration.pathQueries =
            DockBundlePathQueries::over(std::make_shared<platform::linux_host::LinuxFileSystem>());
        // The original query is copied out before it is replaced. A wrapper that looked it up in
        // the configuration would end up calling itself.
        auto realPath = configuration.pathQueries.realPath;
        configuration.pathQueries.realPath = [this, realPath](const std::string& path) -> Expected<std::string, int> {
            if (failingPath && path == *failingPath) {
                return unexpected(EACCES);
            }
            return realPath(path);
        };
        configuration.homeFolders = {base + "/home"};
        // Returns null when streams are set to fail, which is how a stream that cannot be made is
        // reported. Otherwise the fixture keeps a share of each stream, in order of creation, so
        // that its stops can be read after the observation has let go of it.
        configuration.streamFactory = [this](const std::set<std::string>& roots, DockBundleEventHandler onEvents) {
            if (failStreams) {
                return std::shared_ptr<ZelmarVekDockBundleStreamAccess>();
            }
            auto stream = std::make_shared<FakeStream>();
            stream->roots = roots;
            stream->onEvents = std::move(onEvents);
            streams.push_back(stream);
            return std::shared_ptr<ZelmarVekDockBundleStreamAccess>(stream);
        };
        // Called for each application being planned, so the length of this list tells how much was
        // planned and not merely reported.
        configuration.inspectApplication = [this](const Url& url) { inspected.push_back(url.path()); };
        // Runs inside a pass before its result is committed. It counts passes that are later
        // overtaken too, and is the point where a test can slip in a newer request.
        configuration.beforeRebuildCommit = [this](const DockBundleUrls&, const DockBundleUrls&) {
            ++passes;
            if (duringPass) {
                // The hook is emptied before it is called, so it runs once; otherwise the pass it
                // requests would run it again, and so on without end.
                std::exchange(duringPass, nullptr)();
            }
        };
        observation = Observation::create(std::move(configuration));
    }

    std::string path(const std::string& relative) const { return base + "/" + relative; }
    DockBundleUrls apps(std::initializer_list<const char*> relatives) const {
        DockBundleUrls urls;
        for (const char* relative : relatives) {
            urls.insert(Url::fileURL(path(relative)));
        }
        return urls;
    }
    std::set<std::string> paths(std::initializer_list<const char*> relatives) const {
        std::set<std::string> result;
        for (const char* relative : relatives) {
            result.insert(path(relative));
        }
        return result;
    }
    // Nothing is planned or reported here until the queue runs, so two calls in a row overlap.
    void update(std::initializer_list<const char*> relatives) {
        observation->update(apps(relatives),
                            [this](DockBundleUrls changed) { return recordChange(&reports, std::move(changed)); });
    }
    // Runs the queue after the batch, so the batch is handled by itself; a test that wants batches
    // to pile up must call the stream's handler directly.
    void deliver(const FakeStream& stream, std::vector<platform::FileEvent> events) {
        stream.onEvents(std::move(events));
        queue.runUntilIdle();
    }
    // What the handler heard since the last call.
    std::vector<std::set<std::string>> takeReports() {
        // Pending work is run first, so an empty result means that nothing was due, not that it
        // had yet to happen.
        queue.runUntilIdle();
        return std::exchange(reports, {});
    }

    test_support::TemporaryFolder folder;
    std::string base;
    ManualExecutor queue{"co.orvento.Zelmar.DockBundleAvailability"};
    std::vector<std::shared_ptr<FakeStream>> streams;
    std::vector<std::set<std::string>> reports;
    std::vector<std::string> inspected;
    std::optional<std::string> failingPath;
    std::function<void()> duringPass;
    bool failStreams = false;
    int passes = 0;
    // Declared last and so destroyed first, while the queue, the streams and the lists its
    // callbacks write to still exist.
    std::shared_ptr<Observation> observation;
};

TEST_F(DockBundleAvailabilityTest, UpdatesPlanTheApplicationsAndKeepOneStreamOverTheirFewestFolders) {
    update({"Applications/Mail.app", "Applications/Tools/Maps.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app", "Applications/Tools/Maps.app"})}));
    ASSERT_EQ(streams.size(), 1U);
    // Mail needs Applications and Maps needs Applications/Tools; the first covers the second, so
    // one root is left.
    EXPECT_EQ(streams[0]->roots, paths({"Applications"}));
    EXPECT_EQ(inspected.size(), 2U);

    update({"Applications/Mail.app", "Applications/Tools/Maps.app", "Applications/Notes.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Notes.app"})})) << "the same root keeps the stream";
    EXPECT_EQ(streams.size(), 1U);

    // The roots grow from Applications to Applications and Other. Mail is reported again although
    // it was known, since changes may have been missed between the two streams.
    update({"Applications/Mail.app", "Other/Chess.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app", "Other/Chess.app"})}))
        << "a new root replaces the stream and reports every application";
    ASSERT_EQ(streams.size(), 2U);
    EXPECT_EQ(streams[1]->roots, paths({"Applications", "Other"}));
    EXPECT_EQ(streams[0]->stops, 1);

    // An empty set stops the stream without calling the handler, as there is no application to
    // report.
    update({});
    EXPECT_TRUE(takeReports().empty());
    EXPECT_EQ(streams[1]->stops, 1) << "no roots, no stream";
    EXPECT_EQ(streams.size(), 2U);
}

TEST_F(DockBundleAvailabilityTest, AnUpdateWithTheSameApplicationsWalksNothingAndKeepsTheStream) {
    update({"Applications/Mail.app", "Other/Chess.app"});
    takeReports();
    // Counts are taken before and compared after, since the first update has already made a pass
    // and inspected both applications.
    const int passesBefore = passes;
    const std::size_t inspectedBefore = inspected.size();

    update({"Applications/Mail.app", "Other/Chess.app"});
    EXPECT_TRUE(takeReports().empty());
    EXPECT_EQ(passes, passesBefore);
    EXPECT_EQ(inspected.size(), inspectedBefore);
    ASSERT_EQ(streams.size(), 1U);
    EXPECT_EQ(streams[0]->stops, 0);

    // The stream still tells of a change on disk.
    deliver(*streams[0], {{path("Other/Chess.app/Contents/Info.plist"), Flag::modified}});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Other/Chess.app"})}));
}

TEST_F(DockBundleAvailabilityTest, OverlappingUpdatesAndStopLeaveTheWorkToTheNewestRequest) {
    update({"Applications/Mail.app"});
    // The queue has not run yet, so this set replaces the first before any work is done, and Mail
    // is never inspected.
    update({"Other/Chess.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Other/Chess.app"})})) << "one pass saw the second set";
    EXPECT_EQ(inspected, (std::vector{path("Other/Chess.app")}));

    // The newer request arrives in the middle of the pass for Notes, after that pass has made its
    // stream and before it commits.
    duringPass = [this] { update({"Applications/Mail.app"}); };
    update({"Applications/Notes.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app"})}))
        << "the overtaken pass told nobody; the next one did the work";
    // The first stream belongs to Chess, the second to the overtaken pass and the third to the
    // pass for Mail. The last two have the same root, but a stream from a pass that did not commit
    // is not taken over.
    ASSERT_EQ(streams.size(), 3U);
    EXPECT_EQ(streams[1]->stops, 1) << "the overtaken pass stopped the stream it made";
    EXPECT_EQ(streams[0]->stops, 1);
    EXPECT_EQ(streams[2]->stops, 0);

    observation->stop();
    // The queue is run before the stream is checked, because the stop may do its work there.
    queue.runUntilIdle();
    EXPECT_EQ(streams[2]->stops, 1);
    update({"Other/Chess.app"});
    EXPECT_TRUE(takeReports().empty());
    EXPECT_EQ(streams.size(), 3U);
    // The fake still holds its handler, so the batch does reach the observation, which must ignore
    // it.
    deliver(*streams[2], {{path("Applications/Mail.app/Contents/Info.plist"), Flag::modified}});
    EXPECT_TRUE(takeReports().empty()) << "batches after stop are dropped";
}

TEST_F(DockBundleAvailabilityTest, EventsReportTheApplicationsTheyConcern) {
    update({"Applications/Mail.app", "Applications/Notes.app", "Applications/Tools/Maps.app"});
    takeReports();
    const FakeStream& stream = *streams.at(0);
    // The outer list holds one entry for each call of the handler, so an empty one means no call.
    // The last number is how many applications were planned again, which is separate from how many
    // were reported.
    struct Case {
        const char* name;
        std::vector<platform::FileEvent> events;
        std::vector<std::set<std::string>> reported;
        std::size_t planned;
    };
    // A change to file contents or ownership leaves the paths of a plan valid, so it is reported
    // without new planning. A renamed folder can change where the paths below it lead, so Maps is
    // planned again though the event names only its parent. Lost events name nothing usable, so
    // all three applications are planned.
    const Case cases[] = {
        {"a rewritten information file, not planned again",
         {{path("Applications/Mail.app/Contents/Info.plist"), Flag::modified | Flag::isFile}},
         {paths({"Applications/Mail.app"})},
         0},
        {"a renamed folder of applications, planned again",
         {{path("Applications/Tools"), Flag::renamed | Flag::isDir}},
         {paths({"Applications/Tools/Maps.app"})},
         1},
        {"an owner change of a bundle, not planned again",
         {{path("Applications/Notes.app"), Flag::changeOwner}},
         {paths({"Applications/Notes.app"})},
         0},
        {"a path no plan mentions", {{path("Applications/Mail.app/Contents/MacOS/Mail"), Flag::modified}}, {}, 0},
        {"history done", {{path("Applications"), Flag::historyDone}}, {}, 0},
        {"dropped events revalidate everything",
         {{"/", Flag::userDropped}},
         {paths({"Applications/Mail.app", "Applications/Notes.app", "Applications/Tools/Maps.app"})},
         3},
    };
    for (const Case& c : cases) {
        // The cases share one observation, so the list is emptied to count the planning of this
        // case alone.
        inspected.clear();
        deliver(stream, c.events);
        EXPECT_EQ(takeReports(), c.reported) << c.name;
        EXPECT_EQ(inspected.size(), c.planned) << c.name;
    }
}

TEST_F(DockBundleAvailabilityTest, LostEventsAreLoggedWithTheirFlagsAndStaleStreamsAreIgnored) {
    update({"Applications/Mail.app"});
    takeReports();
    LogCapture log;
    // Both events are in one batch: each kind of loss gets its own log line, but the application
    // is reported once.
    deliver(*streams.at(0), {{path("Applications/Mail.app"), Flag::kernelDropped | Flag::mustScanSubDirs},
                             {path("x"), Flag::idsWrapped}});
    EXPECT_TRUE(test_support::logContains(
        log, "Dock bundle event stream dropped events, flags 13. Revalidating all subscribed applications"));
    EXPECT_TRUE(test_support::logContains(
        log, "Dock bundle event identifiers wrapped. Revalidating all subscribed applications"));
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app"})}));

    update({"Other/Chess.app"});
    takeReports();
    // The path belongs to the application now subscribed, so through the current stream it would
    // be reported. Silence can therefore only come from the stream having been replaced.
    deliver(*streams.at(0), {{path("Other/Chess.app"), Flag::removed}});
    EXPECT_TRUE(takeReports().empty()) << "a replaced stream's batch is dropped";
}

TEST_F(DockBundleAvailabilityTest, AnInspectionErrorIsLoggedOnceWhileItStays) {
    failingPath = path("Applications/Mail.app");
    LogCapture log;
    const std::string line = "Could not inspect Dock bundle observation path " + path("Applications/Mail.app");
    // Counts all matching lines since the capture began, so the expected numbers are running
    // totals. Only the start of a line is compared, which leaves the error text after the path
    // open.
    const auto count = [&] {
        const auto messages = log.messages();
        return std::ranges::count_if(messages, [&](const std::string& m) { return m.starts_with(line); });
    };
    update({"Applications/Mail.app"});
    takeReports();
    EXPECT_EQ(count(), 1);
    // The set is the same, but the last plan had an error, so it is tried again. The error is
    // unchanged and adds no line.
    update({"Applications/Mail.app"});
    takeReports();
    EXPECT_EQ(count(), 1) << "the same error is not logged again";
    failingPath.reset();
    // This pass succeeds and so clears the remembered error; without it the later failure would
    // count as the same one and stay unlogged.
    update({"Applications/Mail.app"});
    takeReports();
    // Once planned without error, the same set is not walked again: the stream's events tell.
    failingPath = path("Applications/Mail.app");
    ASSERT_FALSE(streams.empty());
    // A renamed folder forces new planning, which runs into the failing path; a mere content
    // change would not plan again and would never meet the error.
    deliver(*streams.back(), {{path("Applications/Mail.app"), Flag::renamed | Flag::isDir}});
    takeReports();
    EXPECT_EQ(count(), 2) << "an error that came back is logged again";
}

TEST_F(DockBundleAvailabilityTest, AStreamThatCannotBeMadeLeavesTheSubscriberUntold) {
    failStreams = true;
    update({"Applications/Mail.app"});
    // Without a stream later changes would go unnoticed, so the update does not count as done and
    // nothing is reported.
    EXPECT_TRUE(takeReports().empty());
    failStreams = false;
    // The same set is asked for again and does get a pass: the shortcut for an unchanged set holds
    // only after an update that succeeded.
    update({"Applications/Mail.app"});
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app"})})) << "the next update tries again";
}

TEST_F(DockBundleAvailabilityTest, ReleasingTheObservationEndsItsQueuedWork) {
    update({"Applications/Mail.app"});
    // The update is still waiting in the queue when the last reference goes. Running the queue
    // afterwards must find nothing left to do, so no stream is made.
    observation.reset();
    EXPECT_TRUE(takeReports().empty());
    EXPECT_TRUE(streams.empty());
}

// An application being installed writes thousands of files: however many batches arrive before
// the queue runs, one pass reads what they concern and the subscriber hears once.
TEST_F(DockBundleAvailabilityTest, ABurstOfTenThousandEventsIsOneRefresh) {
    update({"Applications/Mail.app", "Applications/Notes.app", "Applications/Tools/Maps.app", "Other/Chess.app"});
    takeReports();
    const FakeStream& stream = *streams.at(0);
    inspected.clear();
    // The first update has already counted a pass, so the count starts again for the burst.
    passes = 0;
    for (int batch = 0; batch < 100; ++batch) {
        std::vector<platform::FileEvent> events;
        for (int index = 0; index < 100; ++index) {
            // The three kinds are a file that is reported without planning, a folder that needs
            // planning, and files that no plan mentions. The last kind must add neither a report
            // nor an inspection.
            switch (index % 3) {
            case 0:
                events.push_back({path("Applications/Mail.app/Contents/Info.plist"), Flag::modified | Flag::isFile});
                break;
            case 1:
                events.push_back({path("Applications/Tools/Maps.app/Contents"), Flag::created | Flag::isDir});
                break;
            default:
                events.push_back({path("Applications/Mail.app/Contents/MacOS/part" + std::to_string(index)),
                                  Flag::created | Flag::isFile});
            }
        }
        // Calls the handler without running the queue, so all 100 batches are waiting when the
        // reports are taken.
        stream.onEvents(std::move(events));
    }
    EXPECT_EQ(takeReports(), (std::vector{paths({"Applications/Mail.app", "Applications/Tools/Maps.app"})}));
    EXPECT_EQ(passes, 1);
    // Each batch has 33 events for the Maps folder, 3300 in all, and they lead to a single new
    // plan. Mail is reported but is not in this list, as its file was only modified.
    EXPECT_EQ(inspected, (std::vector{path("Applications/Tools/Maps.app")})) << "planned again once";
}

// Lost events, wrapped identifiers and batches the stream could not read in full leave nothing
// known: every application is read and planned again.
TEST_F(DockBundleAvailabilityTest, LostOrMalformedEventsMakeEveryApplicationDue) {
    update({"Applications/Mail.app", "Applications/Tools/Maps.app", "Other/Chess.app"});
    takeReports();
    const FakeStream& stream = *streams.at(0);
    // No plan mentions this path, so it causes no report by itself; the reports below come from
    // the loss alone.
    const platform::FileEvent unrelated{path("Elsewhere/readme.txt"), Flag::modified | Flag::isFile};
    struct Case {
        const char* name;
        std::vector<platform::FileEvent> events;
    };
    // The last three rows pass through the real batch builder. With 3 reported and one read, the
    // unrelated event is kept and the dropped-events event follows it. The relative path is left
    // out although it names a subscribed application, so its batch holds the dropped-events event
    // alone.
    const Case cases[] = {
        {"dropped in user space", {unrelated, {path("Applications"), Flag::userDropped}}},
        {"dropped by the kernel", {{path("Other"), Flag::mustScanSubDirs | Flag::kernelDropped}}},
        {"wrapped identifiers", {{path("Other"), Flag::idsWrapped}}},
        {"fewer events than reported", ZelmarVekDockBundleEventStream::deliveredBatch(3, {unrelated})},
        {"events without a path", ZelmarVekDockBundleEventStream::deliveredBatch(2, {unrelated, {"", Flag::removed}})},
        {"a relative path", ZelmarVekDockBundleEventStream::deliveredBatch(1, {{"Other/Chess.app", Flag::removed}})},
    };
    for (const Case& c : cases) {
        inspected.clear();
        deliver(stream, c.events);
        // One report must name all three applications, even where the batch points at a single
        // folder such as Other.
        EXPECT_EQ(takeReports(),
                  (std::vector{paths({"Applications/Mail.app", "Applications/Tools/Maps.app", "Other/Chess.app"})}))
            << c.name;
        EXPECT_EQ(inspected.size(), 3U) << c.name;
    }
}

} // namespace
} // namespace zelmar
