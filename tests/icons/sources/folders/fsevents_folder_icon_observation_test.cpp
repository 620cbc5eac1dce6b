/*
 * Drives an observation of a symbolic link through two hand-run executors, one for resolving links
 * and one for the main thread. Running them one at a time exposes the order: links are resolved on
 * the queue, then the stream is made and the first change reported on main. A recording event
 * source keeps the paths requested, while a real file system resolves a real link in a temporary
 * folder.
 */
#include "icons/sources/folders/observation/fsevents_folder_icon_observation.h"

#include "foundation/async/executors/manual_executor.h"
#include "platform/linux/linux_file_system.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zelmar {
namespace {

// Keeps the paths of each stream asked for and hands out streams that report nothing.
class RecordingFileEvents final : public platform::FileEvents {
public:
    using platform::FileEvents::createStream;
    // Ignores the callback, so a change that reaches a test comes from the observation itself and
    // not from a stream.
    Expected<std::unique_ptr<platform::FileEventStream>, Error>
    createStream(const std::vector<std::string>& paths, platform::FileEventStreamDepth, Executor&, Callback) override {
        streams.push_back(paths);
        // Converts to the base pointer first, which leaves a single conversion into the Expected
        // result.
        return std::unique_ptr<platform::FileEventStream>(std::make_unique<Stream>());
    }

    std::vector<std::vector<std::string>> streams;

private:
    struct Stream final : platform::FileEventStream {
        void flush() override {}
    };
};

class FSEventsFolderIconObservationTest : public ::testing::Test {
protected:
    // Observes the link rather than the folder behind it. The change callback captures the
    // fixture, so an observation must not report after the test has ended.
    std::shared_ptr<FSEventsFolderIconObservation> observe() {
        return FSEventsFolderIconObservation::createResolving(
            Url::fileURL(link.string(), DirectoryHint::isDirectory),
            [this](FolderIconChange change) { reported.push_back(change); }, events, files, queue, main);
    }

    // Declared before the two paths because members initialize in declaration order and both paths
    // are built from it.
    test_support::TemporaryFolder folder;
    std::filesystem::path real = folder / "Real";
    std::filesystem::path link = folder / "Link";
    ManualExecutor main{"main"};
    ManualExecutor queue{"folder reads"};
    std::shared_ptr<RecordingFileEvents> events = std::make_shared<RecordingFileEvents>();
    std::shared_ptr<const platform::FileSystem> files = std::make_shared<platform::linux_host::LinuxFileSystem>();
    std::vector<FolderIconChange> reported;

    void SetUp() override {
        std::filesystem::create_directories(real);
        std::filesystem::create_directory_symlink(real, link);
    }
};

// The stream starts once the queue resolved the links, with the folder the link leads to among its
// paths; what changed before it started is reported as a change of everything.
TEST_F(FSEventsFolderIconObservationTest, TheStreamStartsWithThePathsTheQueueResolved) {
    const std::shared_ptr<FSEventsFolderIconObservation> observation = observe();
    ASSERT_NE(observation, nullptr);
    // Main runs first to show that its work alone cannot start the stream while the queue is still
    // idle.
    main.runUntilIdle();
    EXPECT_TRUE(events->streams.empty()) << "nothing is watched before the queue resolved the links";

    queue.runUntilIdle();
    EXPECT_TRUE(events->streams.empty()) << "the stream is made on the main thread";
    main.runUntilIdle();
    ASSERT_EQ(events->streams.size(), 1u);
    const std::vector<std::string>& watched = events->streams.front();
    // Compares with the canonical path because the temporary folder may itself lie behind a link.
    EXPECT_NE(std::find(watched.begin(), watched.end(), std::filesystem::canonical(real).string()), watched.end());
    EXPECT_NE(std::find(watched.begin(), watched.end(), link.string()), watched.end());
    EXPECT_TRUE(observation->folderPaths().contains(std::filesystem::canonical(real).string()));
    // The recorded stream reports nothing, so this one change is the observation's own catch-up
    // for the time before the stream existed.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), FolderIconChange{FolderIconChange::metadata | FolderIconChange::contents});
}

// An observation cancelled or let go while its links are resolved never starts a stream nor reports.
TEST_F(FSEventsFolderIconObservationTest, AnObservationEndedBeforeItsStreamStartedStartsNone) {
    const std::shared_ptr<FSEventsFolderIconObservation> cancelled = observe();
    // The test still owns this observation, so cancel alone must stop it. The second one is ended
    // by dropping the test's reference, without a cancel call.
    cancelled->cancel();
    std::shared_ptr<FSEventsFolderIconObservation> released = observe();
    released.reset();
    // Work queued before the two observations ended still gets its turn here and must come to
    // nothing on both executors.
    queue.runUntilIdle();
    main.runUntilIdle();
    EXPECT_TRUE(events->streams.empty());
    EXPECT_TRUE(reported.empty());
}

} // namespace
} // namespace zelmar
