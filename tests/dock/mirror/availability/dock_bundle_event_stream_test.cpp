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

#include <filesystem>
#include <fstream>

namespace zelmar {
namespace {

namespace Flag = platform::FileEventFlag;
using Stream = ZelmarVekDockBundleEventStream;

TEST(DockBundleEventStreamTest, AShortBatchGainsTheDroppedEventsEvent) {
    struct Case {
        std::size_t reported;
        std::vector<platform::FileEvent> read;
        std::vector<platform::FileEvent> delivered;
        bool logged;
    };
    const platform::FileEvent a{"/Applications/A.app", Flag::created | Flag::isDir};
    const platform::FileEvent b{"/Applications/B.app", 0xFFFFFFFF};
    const platform::FileEvent dropped{"/", Flag::userDropped};
    const Case cases[] = {
        {2, {a, b}, {a, b}, false},
        {3, {a, b}, {a, b, dropped}, true},
        {1, {}, {dropped}, true},
        {0, {}, {}, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Stream::deliveredBatch(c.reported, c.read), c.delivered) << c.reported;
        EXPECT_EQ(test_support::logContains(log, "Dock bundle event stream returned " + std::to_string(c.read.size()) +
                                                     " events instead of " + std::to_string(c.reported)),
                  c.logged);
    }
}

TEST(DockBundleEventStreamTest, BatchesReachTheQueueUntilTheStreamStops) {
    test_support::TemporaryFolder folder;
    const std::string root = std::filesystem::canonical(folder.path()).string();
    ManualExecutor queue("events");
    platform::linux_host::LinuxFileEvents fileEvents;
    std::vector<platform::FileEvent> received;
    const auto stream = Stream::create(fileEvents, {root}, queue, [&](std::vector<platform::FileEvent> events) {
        received.insert(received.end(), events.begin(), events.end());
    });
    ASSERT_TRUE(stream);

    std::ofstream(root + "/Info.plist") << "x";
    fileEvents.flushAll();
    queue.runUntilIdle();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().path, root + "/Info.plist");
    EXPECT_NE(received.front().flags & Flag::created, 0U);

    stream->stop();
    stream->stop();
    received.clear();
    std::ofstream(root + "/Other") << "x";
    fileEvents.flushAll();
    queue.runUntilIdle();
    EXPECT_TRUE(received.empty());
}

TEST(DockBundleEventStreamTest, AStreamThatCannotBeMadeIsLoggedWithItsSortedPaths) {
    ManualExecutor queue("events");
    platform::linux_host::LinuxFileEvents fileEvents;
    LogCapture log;
    EXPECT_FALSE(Stream::create(fileEvents, {"/nonexistent/b", "/nonexistent/a"}, queue, [](auto) {}));
    EXPECT_TRUE(test_support::logContains(
        log, R"(Could not create Dock bundle event stream for ["/nonexistent/a", "/nonexistent/b"])"));
}

} // namespace
} // namespace zelmar
