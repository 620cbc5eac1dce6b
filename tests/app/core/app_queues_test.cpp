#include "app/core/app_component_inputs.h"

#include "platform/linux/linux_file_system.h"
#include "platform/linux/system/file_feed_updater.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/platform/update_feed_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

// The test's main executor, which it can wait on for the queues' answers.
class AwaitedMain final : public MainExecutor {
public:
    void post(Job job) override {
        jobs_.post(std::move(job));
        const std::lock_guard lock(mutex_);
        ++posted_;
        changed_.notify_all();
    }
    bool isCurrent() const override { return jobs_.isCurrent(); }
    const std::string& name() const override { return jobs_.name(); }
    // Runs what is queued once a job is, waiting up to a minute for one.
    void runOnceAJobIsPosted() {
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, 1min, [this] { return posted_ > run_; });
            run_ = posted_;
        }
        jobs_.runUntilIdle();
    }

private:
    ManualExecutor jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t posted_ = 0;
    std::size_t run_ = 0;
};

class NewestItem final : public platform::UpdaterDelegate {
public:
    std::set<std::string> allowedChannels() override { return {}; }
    platform::AppcastItem bestValidUpdate(const std::vector<platform::AppcastItem>& appcast) override {
        return appcast.empty() ? platform::AppcastItem::empty() : appcast.back();
    }
    void willHandleShowingUpdate(const platform::AppcastItem&, platform::UserUpdateState) override {}
    void didReceiveUserAttention(const platform::AppcastItem&) override {}
    void userDidMakeChoice(const platform::AppcastItem&) override {}
    void willFinishUpdateSession() override {}
};

// An update check whose archive does not answer (a file system that hangs) holds the update-check
// queue; the quit's stop of the queues ends all the same, and the check says why it ended.
TEST(AppQueues, AStopEndsWhileAnUpdateCheckWaitsForAnArchiveThatDoesNotAnswer) {
    test_support::TemporaryFolder folder;
    const Bytes archive = test_support::bundleArchive("200", "2.0");
    test_support::writeFile(folder / "good.zip", archive);
    const std::string feed =
        test_support::writeFeed(folder.path(), {test_support::feedItem("200", "2.0", "good.zip", archive)});
    const auto hanging = std::make_shared<test_support::HangingArchiveEntries>();
    auto queues = std::make_unique<AppQueues>();
    AwaitedMain main;
    ManualClock clock;
    NewestItem delegate;
    std::vector<platform::linux_host::UpdateNotice> told;
    // Far past the time the test waits for the stop.
    platform::linux_host::UpdateFeedSource source{
        .feedURL = feed, .publicKey = test_support::kEd25519PublicKey, .archives = hanging, .bundleIdentifier = {}};
    source.archiveDeadline = 1h;
    platform::linux_host::FileFeedUpdater updater(
        delegate, source, *queues->updateChecksExecutor, "199", {clock, main, 24h},
        [](const auto&, std::function<void()>) { ADD_FAILURE() << "offered"; },
        [&](const platform::linux_host::UpdateNotice& notice) { told.push_back(notice); }, [](const std::string&) {});
    updater.startUpdater();
    updater.checkForUpdates();
    main.runOnceAJobIsPosted();
    ASSERT_TRUE(hanging->entered()) << "the feed read, the archive's reading began";

    std::future<void> stopped = std::async(std::launch::async, [&] { queues->stop(); });
    const std::future_status stop = stopped.wait_for(60s);
    hanging->release();
    stopped.wait();
    EXPECT_EQ(stop, std::future_status::ready) << "the stop waited for the archive";
    main.runOnceAJobIsPosted();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].reason, "item 0: its archive did not answer within 3600 seconds");
}

// A read of a file on a file system that hangs holds the file queue; the quit's stop of the queues
// ends all the same, and the read answers that the file did not answer.
TEST(AppQueues, AStopEndsWhileAFileReadWaitsForAFileSystemThatHangs) {
    // Hangs for longer than the test waits for the stop.
    test_support::HangingFuseFolder hanging(2min);
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    auto queues = std::make_unique<AppQueues>();
    // Far past the time the test waits for the stop.
    const platform::linux_host::LinuxFileSystem files(1h);
    std::promise<Expected<Bytes, Error>> read;
    queues->fileWork.post(
        [&files, &read, file = (hanging.path() / "file").string()] { read.set_value(files.readFile(file, 1024)); });
    ASSERT_TRUE(hanging.asked()) << "the read began";

    std::future<void> stopped = std::async(std::launch::async, [&] { queues->stop(); });
    EXPECT_EQ(stopped.wait_for(60s), std::future_status::ready) << "the stop waited for the read";
    stopped.wait();
    const Expected<Bytes, Error> answer = read.get_future().get();
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().is(ErrorDomain::posix, ETIMEDOUT)) << answer.error().debugDescription();
}

} // namespace
} // namespace zelmar::app
