// The Dock bundle event stream on the real file-event service: batches arrive on the owner's queue
// with their flags as delivered, a short batch gains the dropped-events event, and a stream that
// cannot be made or has been stopped delivers nothing.

#include "dock/mirror/availability/dock_bundle_event_stream.h"

#include "platform/linux/linux_file_events.h"

#include "support/foundation/log_contains.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

namespace Flag = platform::FileEventFlag;
using Stream = ZelmarVekDockBundleEventStream;

// An event without an absolute path cannot be read: like a missing one, it is left out and the
// batch gains the dropped-events event, so that the owner revalidates everything.
TEST(DockBundleEventStreamTest, AShortOrMalformedBatchGainsTheDroppedEventsEvent) {
    // The announced count and the events that could be read are the input; the expected batch and
    // the number of well-formed events are the outcome.
    struct Case {
        std::size_t reported;
        std::vector<platform::FileEvent> read;
        std::vector<platform::FileEvent> delivered;
        std::size_t built;
    };
    const platform::FileEvent a{"/Applications/A.app", Flag::created | Flag::isDir};
    // Every flag bit is set, so a batch that filtered or rewrote flags would no longer compare
    // equal.
    const platform::FileEvent b{"/Applications/B.app", 0xFFFFFFFF};
    const platform::FileEvent dropped{"/", Flag::userDropped};
    // The dropped-events event comes last, and only when the counts differ: 3 reported with 2 well
    // formed gives a, b and dropped, while 0 reported with 0 read stays empty. In the last row one
    // path is relative and one holds a null character, which leaves b alone. The explicit length
    // of 6 keeps that null character; without it the literal would end at "/App", a valid absolute
    // path.
    const Case cases[] = {
        {2, {a, b}, {a, b}, 2},
        {3, {a, b}, {a, b, dropped}, 2},
        {1, {}, {dropped}, 0},
        {0, {}, {}, 0},
        {2, {a, {"", Flag::created}}, {a, dropped}, 1},
        {3, {{"Applications/A.app", Flag::modified}, b, {std::string("/App\0s", 6), Flag::removed}}, {b, dropped}, 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own capture, so a line logged by an earlier case cannot satisfy a
        // later one.
        LogCapture log;
        EXPECT_EQ(Stream::deliveredBatch(c.reported, c.read), c.delivered) << c.reported;
        // This checks both ways: the line must be there when the counts differ and absent when
        // they agree.
        EXPECT_EQ(test_support::logContains(log, "Dock bundle event stream returned " + std::to_string(c.built) +
                                                     " events instead of " + std::to_string(c.reported)),
                  c.built != c.reported);
    }
}

TEST(DockBundleEventStreamTest, BatchesReachTheQueueUntilTheStreamStops) {
    test_support::TemporaryFolder folder;
    // Event paths are compared as text, so the root must already be free of symbolic links.
    const std::string root = std::filesystem::canonical(folder.path()).string();
    ManualExecutor queue("events");
    const auto fileEvents = std::make_shared<platform::linux_host::LinuxFileEvents>();
    std::vector<platform::FileEvent> received;
    // Events may come in several batches, so they are appended rather than assigned.
    const auto stream = Stream::create(fileEvents, {root}, queue, [&](std::vector<platform::FileEvent> events) {
        received.insert(received.end(), events.begin(), events.end());
    });
    ASSERT_TRUE(stream);

    std::ofstream(root + "/Info.plist") << "x";
    // Two steps are needed in this order: the flush hands pending events to the queue, and running
    // the queue then calls the handler.
    fileEvents->flushAll();
    queue.runUntilIdle();
    ASSERT_FALSE(received.empty());
    // Creating and writing the file can give more than one event, so only the first is checked.
    EXPECT_EQ(received.front().path, root + "/Info.plist");
    EXPECT_NE(received.front().flags & Flag::created, 0U);

    stream->stop();
    // A second stop must do nothing.
    stream->stop();
    // Cleared after the stop, so that whatever turns up below was delivered by a stopped stream.
    received.clear();
    std::ofstream(root + "/Other") << "x";
    fileEvents->flushAll();
    queue.runUntilIdle();
    EXPECT_TRUE(received.empty());
}

TEST(DockBundleEventStreamTest, AStreamSeesBelowItsFoldersAndFollowsFoldersMadeLater) {
    test_support::TemporaryFolder folder;
    const std::string root = std::filesystem::canonical(folder.path()).string();
    std::filesystem::create_directories(root + "/Mail.app/Contents");
    // Counted from the root, a is the first level, d the fourth and e the fifth, so a file
    // directly in d is seen and one in e is not.
    std::filesystem::create_directories(root + "/a/b/c/d/e");
    std::filesystem::create_directory_symlink(root + "/a", root + "/Link");

    ManualExecutor queue("events");
    const auto fileEvents = std::make_shared<platform::linux_host::LinuxFileEvents>();
    std::vector<std::string> received;
    const auto stream = Stream::create(fileEvents, {root}, queue, [&](std::vector<platform::FileEvent> events) {
        for (const platform::FileEvent& event : events) {
            received.push_back(event.path);
        }
    });
    ASSERT_TRUE(stream);
    // The received paths are never cleared, so a false answer means that the path has not been
    // delivered at any time since the stream was made.
    const auto seen = [&](const std::string& path) {
        fileEvents->flushAll();
        queue.runUntilIdle();
        return std::ranges::find(received, path) != received.end();
    };
    std::ofstream(root + "/Mail.app/Contents/Info.plist") << "x";
    EXPECT_TRUE(seen(root + "/Mail.app/Contents/Info.plist"));
    std::ofstream(root + "/a/b/c/d/Info.plist") << "x";
    EXPECT_TRUE(seen(root + "/a/b/c/d/Info.plist"));
    std::ofstream(root + "/a/b/c/d/e/Info.plist") << "x";
    EXPECT_FALSE(seen(root + "/a/b/c/d/e/Info.plist")) << "folders end four levels down";
    std::ofstream(root + "/a/Info.plist") << "x";
    EXPECT_TRUE(seen(root + "/a/Info.plist"));
    // The file just written through a is also reachable as Link/Info.plist, but it is reported
    // under its real path alone.
    EXPECT_FALSE(seen(root + "/Link/Info.plist")) << "links are not followed";

    // The new folder must be seen before its subfolder is made; only then does the second check
    // show that the new folder itself is being watched.
    std::filesystem::create_directories(root + "/New.app");
    EXPECT_TRUE(seen(root + "/New.app"));
    std::filesystem::create_directories(root + "/New.app/Contents");
    EXPECT_TRUE(seen(root + "/New.app/Contents")) << "a folder made later is watched";
}

TEST(DockBundleEventStreamTest, AStreamThatCannotBeMadeIsLoggedWithItsSortedPaths) {
    ManualExecutor queue("events");
    const auto fileEvents = std::make_shared<platform::linux_host::LinuxFileEvents>();
    LogCapture log;
    // The paths are given as b, a and expected in the log as a, b, so the message does not depend
    // on the order of the caller.
    EXPECT_FALSE(Stream::create(fileEvents, {"/nonexistent/b", "/nonexistent/a"}, queue, [](auto) {}));
    EXPECT_TRUE(test_support::logContains(
        log, R"(Could not create Dock bundle event stream for ["/nonexistent/a", "/nonexistent/b"])"));
}

} // namespace
} // namespace zelmar
