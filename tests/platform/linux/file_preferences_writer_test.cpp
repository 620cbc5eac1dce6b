// FilePreferences with a writer queue: values change in memory at once and the file is written on
// the queue, in order, with the newest values; flushes and quitting wait for the writer.

#include "platform/linux/preferences/file_preferences.h"

#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/atomic_file.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/resource.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

// The failed-write test spells this name out in the log text it expects, so the two change
// together.
constexpr std::string_view kDomain = "co.orvento.ZelmarVek.dev";

// Both executors are manual, so nothing reaches the file through the queue until a test runs
// `writer`. Members are destroyed in reverse order: `domain` and `preferences` go before the
// folder, the executors and the `writes` list that the rename hook captures through `this`.
class FilePreferencesWriterTest : public ::testing::Test {
protected:
    FilePreferencesWriterTest() {
        // Every write the queue runs, with what it held on disk just before the rename.
        options_.willRename = [this](const std::filesystem::path& temporary) {
            Expected<PlistValue, Error> written = readPlistFile(temporary);
            // A file that can't be read, or has no "palettes" key, is recorded as a default
            // PlistValue, so `writes` still counts every write.
            writes.push_back(written ? written->find("palettes") ? *written->find("palettes") : PlistValue()
                                     : PlistValue());
            if (duringWrite) {
                // The action is moved out and the member cleared before the call, so it runs for
                // one write only, even when it causes another. A moved-from std::function has an
                // unspecified state, hence the explicit null.
                auto action = std::move(duringWrite);
                duringWrite = nullptr;
                action();
            }
        };
        preferences = std::make_unique<FilePreferences>(folder.path(), main, options_, &writer);
        domain = preferences->domain(kDomain);
    }

    // What another process reads from the file now.
    std::optional<PlistValue> stored(std::string_view key) {
        // A second instance with neither the queue nor the hook: it sees only what is on disk, and
        // using it adds nothing to `writes`.
        return FilePreferences(folder.path(), main).domain(kDomain)->copyValue(key);
    }

    ManualExecutor main;
    ManualExecutor writer{"preferences writer"};
    TemporaryFolder folder;
    AtomicWriteOptions options_;
    std::vector<PlistValue> writes;
    std::function<void()> duringWrite;
    std::unique_ptr<FilePreferences> preferences;
    std::shared_ptr<PreferenceDomain> domain;
};

TEST_F(FilePreferencesWriterTest, AWriteChangesMemoryAtOnceAndTheFileOnTheWritersTurn) {
    domain->setValue("palettes", "first");
    EXPECT_EQ(domain->copyValue("palettes"), PlistValue("first"));
    EXPECT_FALSE(stored("palettes").has_value());

    // One change queues exactly one task; the count returned is the number of tasks run.
    EXPECT_EQ(writer.runUntilIdle(), 1u);
    EXPECT_EQ(stored("palettes"), PlistValue("first"));
}

TEST_F(FilePreferencesWriterTest, ANewerStateSupersedesOneNotYetWritten) {
    for (const char* value : {"first", "second", "third"}) {
        domain->setValue("palettes", value);
    }
    // Four changes, the last of them to another key, share one pending task. The task takes the
    // state at the time it runs, so "first" and "second" never reach the disk and "displays" goes
    // out with "third".
    domain->performBatch([&] { domain->setValue("displays", 2); });
    EXPECT_EQ(writer.pendingCount(), 1u);

    writer.runUntilIdle();
    EXPECT_EQ(writes, std::vector<PlistValue>{"third"});
    EXPECT_EQ(stored("displays"), PlistValue(2));
}

TEST_F(FilePreferencesWriterTest, ASaveWhileTheWriterIsBusyIsWrittenAfterIt) {
    domain->setValue("palettes", "first");
    // The hook runs after the temporary file was filled with "first" but before it is renamed.
    // "second" therefore comes too late for this write and has to queue another, or it would stay
    // in memory only.
    duringWrite = [&] { domain->setValue("palettes", "second"); };
    writer.runOne();
    EXPECT_EQ(stored("palettes"), PlistValue("first"));
    EXPECT_EQ(domain->copyValue("palettes"), PlistValue("second"));

    writer.runUntilIdle();
    EXPECT_EQ(writes, (std::vector<PlistValue>{"first", "second"}));
    EXPECT_EQ(stored("palettes"), PlistValue("second"));
}

TEST_F(FilePreferencesWriterTest, AFlushWritesAtOnceAndTheQueuedWriteFindsNothingLeft) {
    domain->setValue("palettes", "first");
    // The flush writes on the calling thread, without a turn of the queue. The task queued by
    // setValue is still there and must notice that its state is already stored; a second entry in
    // `writes` would show that it did not.
    ASSERT_TRUE(domain->synchronize().has_value());
    EXPECT_EQ(stored("palettes"), PlistValue("first"));

    writer.runUntilIdle();
    EXPECT_EQ(writes.size(), 1u);
}

TEST_F(FilePreferencesWriterTest, AFailedWriteKeepsTheValueAndTheNextWriteRetriesIt) {
    domain->setValue("displays", 1);
    writer.runUntilIdle();
    LogCapture log;
    {
        // A full disk while the writer writes: no file may grow at all.
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit drops to zero. The hard limit stays, because an unprivileged process
        // could not raise it again afterwards.
        const rlimit none{0, previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error instead.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        domain->setValue("palettes", "kept");
        writer.runUntilIdle();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, signal);
    }

    const std::vector<std::string> logged = log.messages("storage");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with("Could not write preferences co.orvento.ZelmarVek.dev to ")) << logged[0];
    EXPECT_EQ(domain->copyValue("palettes"), PlistValue("kept"));
    EXPECT_FALSE(stored("palettes").has_value());

    // Changing a different key is enough to bring "palettes" to disk: the failed value is still
    // part of the domain's state, and the next write takes all of it.
    domain->setValue("displays", 2);
    writer.runUntilIdle();
    EXPECT_EQ(stored("palettes"), PlistValue("kept"));
    EXPECT_EQ(stored("displays"), PlistValue(2));
}

TEST_F(FilePreferencesWriterTest, QuittingStoresWhatTheWriterHasNotYetWritten) {
    domain->setValue("palettes", "first");
    writer.runOne();
    domain->setValue("palettes", "last");
    // Destroying the preferences stores "last" while its task is still queued. That task then runs
    // with the preferences object gone and must add no third write.
    preferences.reset();
    EXPECT_EQ(stored("palettes"), PlistValue("last"));

    writer.runUntilIdle();
    EXPECT_EQ(writes.size(), 2u) << "the queued write found nothing left";
}

TEST_F(FilePreferencesWriterTest, AValueTheFileHoldsAlreadyIsNotWrittenAgainNorAtTheQuit) {
    const PlistValue palettes(PlistArray{PlistValue("first"), PlistValue("second")});
    domain->setValue("palettes", palettes);
    writer.runUntilIdle();
    ASSERT_EQ(writes.size(), 1u);

    // The same value, in nodes of its own, and a removal of a key the file does not hold.
    domain->setValue("palettes", PlistValue(PlistArray{PlistValue("first"), PlistValue("second")}));
    domain->setValue("displays", std::nullopt);
    // Equality is judged by content, not by shared nodes, and removing an absent key counts as no
    // change. Neither call queues a task, and neither the flush nor the quit finds anything to
    // write.
    EXPECT_EQ(writer.pendingCount(), 0u);
    ASSERT_TRUE(domain->synchronize().has_value());
    preferences.reset();
    writer.runUntilIdle();
    EXPECT_EQ(writes.size(), 1u) << "nothing changed since the last write";
    EXPECT_EQ(stored("palettes"), palettes);
}

TEST_F(FilePreferencesWriterTest, AValueAnotherWriterChangedSinceIsWrittenAgain) {
    domain->setValue("palettes", "ours");
    writer.runUntilIdle();
    FilePreferences other(folder.path(), main);
    other.domain(kDomain)->setValue("palettes", "theirs");

    // This value equals what the domain last wrote, so a comparison with its own earlier write
    // alone would skip it and leave "theirs" in the file.
    domain->setValue("palettes", "ours");
    writer.runUntilIdle();
    EXPECT_EQ(stored("palettes"), PlistValue("ours"));
    EXPECT_EQ(domain->copyValue("palettes"), PlistValue("ours"));
}

// A writer thread held in the middle of a write until the test lets it go.
class HeldWrite {
public:
    // Called on the writer thread. Both waits test a flag under the mutex, so a notification sent
    // before the other side waits is not lost, and a spurious wake-up changes nothing.
    void hold() {
        std::unique_lock lock(mutex_);
        started_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void waitUntilStarted() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool released_ = false;
};

TEST(FilePreferencesWriterThreadTest, QuittingDuringAWriteWaitsForItAndStoresTheNewestValues) {
    ManualExecutor main;
    TemporaryFolder folder;
    HeldWrite held;
    bool first = true;
    AtomicWriteOptions options;
    options.willRename = [&](const std::filesystem::path&) {
        // Only the first rename is held; the write that stores the newest values passes straight
        // through.
        if (std::exchange(first, false)) {
            held.hold();
        }
    };
    {
        SerialQueue writer("preferences writer");
        auto preferences = std::make_unique<FilePreferences>(folder.path(), main, options, &writer);
        auto domain = preferences->domain(kDomain);
        domain->setValue("palettes", PlistValue::array({"first"}));
        // Without this wait, "second" could be set before the first write began, and no write
        // would be under way.
        held.waitUntilStarted();

        // The main thread goes on while the file is written.
        domain->setValue("palettes", PlistValue::array({"second"}));
        domain->setValue("displays", 2);
        EXPECT_EQ(domain->copyValue("palettes"), PlistValue::array({"second"}));
        // The release has to come before the reset: quitting waits for the write in progress,
        // which would otherwise stay held for good.
        held.release();
        preferences.reset();
    }
    // The temporary FilePreferences is gone after this line; the shared pointer keeps the domain
    // readable.
    auto reader = FilePreferences(folder.path(), main).domain(kDomain);
    EXPECT_EQ(reader->copyValue("palettes"), PlistValue::array({"second"}));
    EXPECT_EQ(reader->copyValue("displays"), PlistValue(2));
}

} // namespace
} // namespace zelmar::platform::linux_host
