// The default loader on a real folder, read on a worker of its own: the first rows reach the
// session while the worker still reads, closing stops the read, the watched folder is read again
// when it changes or goes away, and a huge folder is sorted and searched on the worker.

#include "items/folder_contents/folder_contents_loading.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "platform/linux/linux_file_events.h"
#include "platform/sim/sim_host.h"
#include "support/sim/empty_world.h"
#include "support/temporary_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// Files are real, but both executors run only when told to, so a test decides exactly how the
// worker's and the main executor's turns interleave.
class FolderContentsLoadingTest : public testing::Test {
protected:
    void SetUp() override {
        world_ = test_support::makeEmptyWorld(temporary_.path() / "mac", main_, clock_);
        ASSERT_NE(world_, nullptr);
        host_ = platform::sim::makeHost(*world_);
        folder_ = world_->root() / "Users" / "Big";
        fs::create_directories(folder_);
        // Makes "file 0" to "file 199", each holding its own number.
        for (int index = 0; index < 200; ++index) {
            std::ofstream(folder_ / ("file " + std::to_string(index))) << index;
        }
        FolderContentsLoading loading;
        loading.reading = {host_.fileSystem.get(),
                           host_.fileMetadata.get(),
                           host_.volumes.get(),
                           host_.extendedAttributes.get(),
                           &clock_,
                           [this](const std::string&, bool) -> std::optional<std::string> {
                               // Asked once an entry, on the worker, while the read goes on.
                               if (++described_ == kPause && duringRead_) {
                                   // Runs in the middle of the worker's turn, which lets a test
                                   // act while the read is under way. The counter is never reset,
                                   // so the hook fires once, at entry 100, and not again when the
                                   // folder is reread.
                                   duringRead_();
                               }
                               return std::nullopt;
                           }};
        loading.hiddenMarker = ZelmarVekFolderContentsVisibility::unavailableMarker("none");
        loading.worker = &worker_;
        loading.fileEvents = &events_;
        loading.mainExecutor = &main_;
        const Url url = Url::fileURL(folder_.string(), DirectoryHint::isDirectory);
        // Access is granted for every URL and giving it up does nothing, so permissions play no
        // part in these tests.
        SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
        session_ = FolderContentsSession::make(
            {url, "Big", url, std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true),
             SecurityScopedResourceAccessLease::make(access, url), FileOperations{},
             folderContentsLoader(std::move(loading)), &main_});
    }

    // The main executor's and the worker's turns, until neither has any left.
    void settle() {
        // Work on one executor can queue work on the other, so one pass over each is not enough.
        // The loop ends after a round in which neither ran anything.
        while (main_.runUntilIdle() + worker_.runUntilIdle() > 0) {
        }
    }
    void settleChanges() {
        // Pending file events have to be delivered first, since they are what queues the new read
        // that settle() then carries out.
        events_.flushAll();
        settle();
    }

    // Has to lie past the first batch and within the 200 files; otherwise the pause would find no
    // rows yet, or never come.
    static constexpr int kPause = 100;

    test_support::TemporaryFolder temporary_;
    ManualExecutor main_;
    ManualExecutor worker_{"folder-work"};
    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    platform::Host host_;
    platform::linux_host::LinuxFileEvents events_;
    fs::path folder_;
    int described_ = 0;
    std::function<void()> duringRead_;
    // Declared last and so destroyed first, while the executors, the clock and the event source
    // that its loader points to are still alive.
    std::shared_ptr<FolderContentsSession> session_;
};

TEST_F(FolderContentsLoadingTest, TheFirstRowsReachTheSessionWhileTheWorkerStillReads) {
    std::size_t shownDuringRead = 0;
    duringRead_ = [&] {
        // Called from inside the worker's turn, this lets the main executor take in the rows
        // handed over so far without ending the read.
        main_.runUntilIdle();
        shownDuringRead = session_->refreshSortedEntries().size();
        EXPECT_TRUE(session_->isLoading());
    };
    spawn(main_, FolderContentsSession::load(session_));
    settle();
    // 100 entries have been described at the pause, yet the session shows just the first batch,
    // because the rest has not been handed over.
    EXPECT_EQ(shownDuringRead, FolderContentsBatchSizes::kFirst);
    EXPECT_TRUE(session_->hasLoaded());
    EXPECT_EQ(session_->refreshSortedEntries().size(), 200u);
    EXPECT_EQ(session_->refreshSortedEntries().front().name, "file 0") << "the whole list in the Finder's order";
    // Numbers are compared by value. Plain text order would put "file 99" last, after "file 199".
    EXPECT_EQ(session_->refreshSortedEntries().back().name, "file 199");
}

TEST_F(FolderContentsLoadingTest, ClosingDuringTheReadStopsItAndTakesItsRowsAway) {
    const LogCapture capture;
    duringRead_ = [&] {
        main_.runUntilIdle();
        ASSERT_FALSE(session_->rawEntries().empty());
        // Cancels while the worker is still inside the hook, so the read has to notice by itself
        // when it goes on.
        session_->cancelLoading();
    };
    spawn(main_, FolderContentsSession::load(session_));
    settle();
    // A count of 101 or more would mean that the worker went on describing entries after the
    // cancellation.
    EXPECT_EQ(described_, kPause) << "the read stops at the next entry";
    EXPECT_TRUE(session_->rawEntries().empty());
    EXPECT_FALSE(session_->isLoading());
    EXPECT_FALSE(session_->hasLoaded());
    // Closing on purpose is not a failure, so the user is shown no error; the log alone mentions
    // it.
    EXPECT_FALSE(session_->errorMessage());
    EXPECT_EQ(capture.messages("items").back(), "Canceled folder contents read for " + folder_.string());
}

TEST_F(FolderContentsLoadingTest, AChangedFolderIsReadAgainAndAFolderGoneShowsWhy) {
    spawn(main_, FolderContentsSession::load(session_));
    settle();
    // Without a watch the changes below would raise no event, and the later checks would fail for
    // a reason that is hard to see.
    ASSERT_TRUE(session_->isWatching());
    std::ofstream(folder_ / "new file") << "new";
    fs::remove(folder_ / "file 0");
    settleChanges();
    // One file was added and one removed, so the count is again 200 and proves nothing alone; the
    // new name at the end of the list shows that the folder was reread.
    EXPECT_EQ(session_->rawEntries().size(), 200u);
    EXPECT_EQ(session_->refreshSortedEntries().back().name, "new file");

    fs::remove_all(folder_);
    settleChanges();
    EXPECT_TRUE(session_->rawEntries().empty()) << "no rows of a folder that is gone";
    EXPECT_EQ(session_->errorMessage(), "The folder doesn’t exist.");
}

TEST_F(FolderContentsLoadingTest, AHugeFolderIsSortedAndSearchedOnTheWorkerNotWhereTheListIsAskedFor) {
    // The loop includes the limit itself, so the folder ends up with one file more than the limit,
    // the smallest size that goes to the worker.
    for (std::size_t index = 200; index <= FolderContentsSession::kMainThreadSortLimit; ++index) {
        std::ofstream(folder_ / ("file " + std::to_string(index))) << index;
    }
    spawn(main_, FolderContentsSession::load(session_));
    settle();
    const std::vector<FolderContentsEntry> raw = session_->rawEntries();
    ASSERT_GT(raw.size(), FolderContentsSession::kMainThreadSortLimit);
    (void)session_->refreshSortedEntries();
    // Running the main executor alone leaves the worker's sort pending, so the list asked for next
    // must not be complete yet.
    main_.runUntilIdle();
    EXPECT_NE(session_->refreshSortedEntries().size(), raw.size()) << "not sorted before the worker runs";
    EXPECT_TRUE(session_->isSorting());
    worker_.runUntilIdle();
    // The worker has computed the order, but the session receives it in a turn of the main
    // executor, so both have to run, in this order.
    main_.runUntilIdle();
    EXPECT_EQ(session_->refreshSortedEntries(), FolderContentsSortSettings{}.sortedEntries(raw, true));

    // The count before the query is kept, because until the worker has run the session goes on
    // showing the previous result.
    const std::size_t all = session_->refreshSearchResult().entries().size();
    session_->setSearchQuery("file 1");
    (void)session_->refreshSearchResult();
    main_.runUntilIdle();
    EXPECT_EQ(session_->refreshSearchResult().entries().size(), all) << "not searched before the worker runs";
    EXPECT_TRUE(session_->isSearching());
    worker_.runUntilIdle();
    main_.runUntilIdle();
    // The same query applied directly to the sorted entries gives the expected result, so the
    // worker's search has to agree with a plain one in both rows and order.
    const FolderContentsSearch search{"file 1", false, processLocale()};
    EXPECT_EQ(session_->refreshSearchResult(),
              search.apply(std::make_shared<const std::vector<FolderContentsEntry>>(session_->refreshSortedEntries())));
}

} // namespace
} // namespace zelmar
