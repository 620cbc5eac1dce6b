// One folder of a folder-contents popup: a single read at a time, stale reads dropped, failures
// shown, the entries in the sort state's order, and the default reader on a real folder.

#include "items/folder_contents/folder_contents_session.h"
#include "support/items/open_recording.h"

#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/text/text.h"
#include "platform/linux/linux_file_system.h"

#include "support/heap_allocations.h"
#include "support/temporary_folder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace zelmar {
namespace {

using Entries = std::vector<FolderContentsEntry>;
using Answer = Expected<Entries, Error>;

// A loader whose reads wait until the test answers them; each read's batches reach the test.
struct PendingReads {
    // The reads not yet answered, oldest first.
    std::vector<Continuation<Answer>> replies;
    // One for each read started, in order, and not removed when the read is answered. The index is
    // thus the number of the read, and late batches can still be sent through it. A read that does
    // not stream leaves an empty function here.
    std::vector<FolderContentsEntryBatches> batches;

    // Answers the oldest read; there must be one. The reply leaves the queue before it is resumed,
    // so anything the answer sets off may add a new read to the queue without disturbing this one.
    void answer(const Answer& value) {
        Continuation<Answer> reply = std::move(replies.front());
        replies.erase(replies.begin());
        reply.resume(value);
    }
};

// The pointer is taken by value, so the suspended read keeps the queue alive even when the fixture
// has moved on to another.
Task<Answer> waitForReply(std::shared_ptr<PendingReads> reads) {
    const auto park = [&](Continuation<Answer> reply) { reads->replies.push_back(std::move(reply)); };
    co_return co_await withCheckedContinuation<Answer>(park);
}

// A loader's sort elsewhere that waits until the test answers it with the true order.
struct PendingSorts {
    // What one sort was asked to do, kept so that tests can check it and so that the answer can be
    // worked out later.
    struct Request {
        std::shared_ptr<const Entries> entries;
        FolderContentsSortSettings settings;
        bool foldersFirst = false;
    };
    // Runs in step with `requests`: the same index is the same sort, and `answer` removes the
    // front of both.
    std::vector<Continuation<Entries>> replies;
    std::vector<Request> requests;

    // The order is worked out from the recorded request and not from what the session wants by
    // now. An answer given late is therefore a correct sort of the old list or settings, which is
    // what the tests of stale answers need.
    void answer() {
        const Request request = requests.front();
        requests.erase(requests.begin());
        Continuation<Entries> reply = std::move(replies.front());
        replies.erase(replies.begin());
        reply.resume(request.settings.sortedEntries(*request.entries, request.foldersFirst));
    }
};

Task<Entries> waitForSort(std::shared_ptr<PendingSorts> sorts, std::shared_ptr<const Entries> entries,
                          FolderContentsSortSettings settings, bool foldersFirst) {
    // Recorded before the wait begins, so that a parked reply has its request beside it.
    sorts->requests.push_back({std::move(entries), settings, foldersFirst});
    const auto park = [&](Continuation<Entries> reply) { sorts->replies.push_back(std::move(reply)); };
    co_return co_await withCheckedContinuation<Entries>(park);
}

// A loader's search elsewhere that waits until the test answers it with the true result.
struct PendingSearches {
    struct Request {
        std::shared_ptr<const Entries> entries;
        FolderContentsSearch search;
    };
    // Paired by index with `requests`, as for the sorts.
    std::vector<Continuation<FolderContentsSearchResult>> replies;
    std::vector<Request> requests;

    // Applies the search as it was recorded, with the query and list of that moment, even if the
    // session has changed either since.
    void answer() {
        const Request request = requests.front();
        requests.erase(requests.begin());
        Continuation<FolderContentsSearchResult> reply = std::move(replies.front());
        replies.erase(replies.begin());
        reply.resume(request.search.apply(request.entries));
    }
};

Task<FolderContentsSearchResult> waitForSearch(std::shared_ptr<PendingSearches> searches,
                                               std::shared_ptr<const Entries> entries, FolderContentsSearch search) {
    // The request goes in first and the reply follows when the coroutine suspends, which keeps the
    // two queues the same length whenever a test looks.
    searches->requests.push_back({std::move(entries), std::move(search)});
    const auto park = [&](Continuation<FolderContentsSearchResult> reply) {
        searches->replies.push_back(std::move(reply));
    };
    co_return co_await withCheckedContinuation<FolderContentsSearchResult>(park);
}

FolderContentsEntry entry(const std::string& name, bool isDirectory) {
    return {Url::fileURL("/Work/" + name, isDirectory ? DirectoryHint::isDirectory : DirectoryHint::notDirectory), name,
            isDirectory};
}

// More entries than the main thread sorts or searches quickly, in no order: "file N" with folders
// among them.
Entries hugeFolder(std::size_t extra = 0) {
    Entries entries;
    // One more than the larger limit, so that a single list is too long both to sort and to search
    // on the main thread. `extra` makes a list of another length for tests in which the folder
    // changes.
    const std::size_t count =
        std::max(FolderContentsSession::kMainThreadSortLimit, FolderContentsSession::kMainThreadSearchLimit) + 1 +
        extra;
    for (std::size_t index = 0; index < count; ++index) {
        // Multiplying by 7919, a prime, and taking the remainder visits each number below `count`
        // once, as long as `count` is no multiple of 7919. The names are then distinct yet out of
        // order.
        const std::size_t scrambled = (index * 7919) % count;
        // Numbers divisible by ten become folders, "file 0" and "file 10" for example, so that
        // putting folders first changes the order too.
        entries.push_back(entry("file " + std::to_string(scrambled), scrambled % 10 == 0));
    }
    return entries;
}

class FolderContentsSessionTest : public testing::Test {
protected:
    // Makes a session on /Work whose reads, sorts, searches and folder watch are all in the test's
    // hands. Without a lease the session has no access to its folder.
    std::shared_ptr<FolderContentsSession> makeSession(bool withLease = true) {
        // Folders first is on, and each change the sort state reports is counted in sortChanges.
        auto sortState = std::make_shared<FolderContentsSortState>(
            FolderContentsSortSettings{}, true, [this](const FolderContentsSortSettings&) { ++sortChanges; });
        SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
        const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
        // The loader's functions copy the shared queues as they are now. A test that puts new
        // queues in the fixture affects only sessions made afterwards; earlier ones go on using
        // theirs.
        return FolderContentsSession::make(
            {folder,
             "Work",
             folder,
             sortState,
             withLease ? SecurityScopedResourceAccessLease::make(access, folder) : nullptr,
             FileOperations{},
             {[reads = reads](Url, FolderContentsEntryBatches batches) {
                  reads->batches.push_back(std::move(batches));
                  return waitForReply(reads);
              },
              [this](const Url&, std::function<void()> onChange) {
                  // Keeps only the callback of the watch started last, so changeFolder speaks to
                  // the session that began watching most recently.
                  folderChanged = std::move(onChange);
                  return std::make_unique<Watch>(watching);
              },
              [sorts = sorts](std::shared_ptr<const Entries> entries, FolderContentsSortSettings settings,
                              bool foldersFirst) {
                  return waitForSort(sorts, std::move(entries), settings, foldersFirst);
              },
              [searches = searches](std::shared_ptr<const Entries> entries, FolderContentsSearch search) {
                  return waitForSearch(searches, std::move(entries), std::move(search));
              }},
             &executor});
    }
    // Hands a batch over as the read's worker would, and lets the main executor take it.
    void deliver(std::size_t read, Entries batch) {
        // A read made without streaming has an empty function, and calling that would throw. A
        // read number that was not started throws from `at`.
        if (reads->batches.at(read)) {
            reads->batches.at(read)(std::move(batch));
        }
        executor.runUntilIdle();
    }
    void changeFolder() {
        // Needs a session that has begun to watch; before that the function is empty and the call
        // throws.
        folderChanged();
        executor.runUntilIdle();
    }
    void load(const std::shared_ptr<FolderContentsSession>& session) {
        // Runs until nothing is left to do, which is when the read waits for its answer.
        // Afterwards the read counts as started but unfinished.
        spawn(executor, FolderContentsSession::load(session));
        executor.runUntilIdle();
    }
    void answer(const Answer& value) {
        reads->answer(value);
        executor.runUntilIdle();
    }
    // The displayed list, after any sort it starts elsewhere has been asked for.
    const Entries& sorted(const std::shared_ptr<FolderContentsSession>& session) {
        (void)session->refreshSortedEntries();
        // The first call above notices that a sort is needed, and this lets the task that asks for
        // it reach its wait. The second call then returns what can be shown now, which for a huge
        // list is still the former order until answerSort.
        executor.runUntilIdle();
        return session->refreshSortedEntries();
    }
    void answerSort() {
        // A failed assertion leaves only this helper, not the test. It keeps `answer` from taking
        // the front of an empty queue.
        ASSERT_FALSE(sorts->requests.empty()) << "no sort was asked for";
        sorts->answer();
        executor.runUntilIdle();
    }
    // The displayed entries' names, after any search it starts elsewhere has been asked for.
    std::vector<std::string> searched(const std::shared_ptr<FolderContentsSession>& session) {
        (void)session->refreshSearchResult();
        // As with `sorted`, the search elsewhere is under way after this, and the names read below
        // are those of the result still on show.
        executor.runUntilIdle();
        std::vector<std::string> shown;
        for (const FolderContentsEntry& each : session->refreshSearchResult().entries()) {
            shown.push_back(each.name);
        }
        return shown;
    }
    void answerSearch() {
        // Like the check in answerSort, it guards the front of the queue and returns from this
        // helper alone.
        ASSERT_FALSE(searches->requests.empty()) << "no search was asked for";
        searches->answer();
        executor.runUntilIdle();
    }
    // A huge folder, read and sorted.
    std::shared_ptr<FolderContentsSession> hugeSortedSession() {
        // Ends with the sorted list on show and no work pending, so the next request in either
        // queue comes from what the test does next.
        const auto session = makeSession();
        load(session);
        answer(hugeFolder());
        (void)sorted(session);
        answerSort();
        return session;
    }

    // The folder's file-event stream; `watching` says whether it is still held.
    struct Watch : platform::FileEventStream {
        // The parameter hides the member of the same name and is empty once moved from, so the
        // flag has to be set through `this`.
        explicit Watch(std::shared_ptr<bool> watching) : watching(std::move(watching)) { *this->watching = true; }
        // Dropping the stream is how a session stops watching. The flag is shared by all watches
        // of a fixture, so it tells the truth only while one session at a time is watched.
        ~Watch() override { *watching = false; }
        void flush() override {}
        std::shared_ptr<bool> watching;
    };

    // Runs tasks only when told to, so a test decides what happens between two steps. Sessions
    // hold its address and waiting replies can hold sessions; being declared before the queues, it
    // is destroyed after them.
    ManualExecutor executor;
    // Shared with the loader of each session made, and replaced in some tests to start a round
    // with nothing left over.
    std::shared_ptr<PendingReads> reads = std::make_shared<PendingReads>();
    std::shared_ptr<PendingSorts> sorts = std::make_shared<PendingSorts>();
    std::shared_ptr<PendingSearches> searches = std::make_shared<PendingSearches>();
    // How often the sort state has reported a change.
    int sortChanges = 0;
    // Tells the session watching last that its folder changed. It can be called several times
    // before the executor runs, to imitate a burst of events.
    std::function<void()> folderChanged;
    // True while a session holds its watch.
    std::shared_ptr<bool> watching = std::make_shared<bool>(false);
};

TEST_F(FolderContentsSessionTest, LoadsOnceAndShowsTheEntriesInTheSortStatesOrder) {
    const auto session = makeSession();
    load(session);
    load(session);
    ASSERT_EQ(reads->replies.size(), 1u) << "a second load while one reads starts no read";
    EXPECT_TRUE(session->isLoading());

    // "Zeta" comes first below although its name sorts last, because it is the only folder. The
    // two files follow by name.
    answer(Entries{entry("b.txt", false), entry("Zeta", true), entry("a.txt", false)});
    EXPECT_FALSE(session->isLoading());
    EXPECT_TRUE(session->hasLoaded());
    const auto names = [&] {
        std::vector<std::string> sorted;
        for (const FolderContentsEntry& each : session->refreshSortedEntries()) {
            sorted.push_back(each.name);
        }
        return sorted;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Zeta", "a.txt", "b.txt"}));

    // Setting the same order twice reports one change, so a repeated choice does not trigger work
    // for nothing.
    session->sortState().setSettings({FolderContentsSortField::name, true});
    session->sortState().setSettings({FolderContentsSortField::name, true});
    EXPECT_EQ(sortChanges, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Zeta", "b.txt", "a.txt"})) << "folders stay first when reversed";

    load(session);
    EXPECT_TRUE(reads->replies.empty()) << "a loaded session never reads again";
}

// The late answer belongs to the cancelled read and must leave no trace, whether it brings entries
// or an error. The loop tries both with a session of its own.
TEST_F(FolderContentsSessionTest, AReadCancelledBeforeItsAnswerStoresNothingAndMayBeLoadedAgain) {
    for (const bool lateReadFails : {false, true}) {
        const auto session = makeSession();
        load(session);
        session->cancelLoading();
        EXPECT_FALSE(session->isLoading());
        if (lateReadFails) {
            answer(unexpected(Error::posix(EIO)));
        } else {
            answer(Entries{entry("a.txt", false)});
        }
        EXPECT_TRUE(session->rawEntries().empty());
        EXPECT_FALSE(session->errorMessage());
        EXPECT_FALSE(session->hasLoaded());
        load(session);
        // The late answer has emptied the queue, so the one reply waiting is that of the new load.
        EXPECT_EQ(reads->replies.size(), 1u);
        answer(Entries{});
        EXPECT_TRUE(session->hasLoaded()) << "an empty folder is loaded, not failed";
    }
}

TEST_F(FolderContentsSessionTest, AFailedReadShowsItsErrorAndTheNextLoadReadsAgain) {
    const auto session = makeSession();
    load(session);
    // Made after the load has started, so the one message counted comes from the failure.
    LogCapture capture;
    answer(unexpected(Error::posix(EACCES, "Permission denied")));
    EXPECT_EQ(session->errorMessage(), "Permission denied");
    EXPECT_FALSE(session->hasLoaded());
    ASSERT_EQ(capture.messages("items").size(), 1u);
    EXPECT_TRUE(capture.messages("items").front().starts_with("Could not load folder contents for /Work: "));

    // A failure does not count as loaded, which is why this load starts a read where a load after
    // a success would not.
    load(session);
    EXPECT_FALSE(session->errorMessage()) << "a new read clears the old message";
    answer(Entries{entry("a.txt", false)});
    EXPECT_EQ(session->rawEntries().size(), 1u);
}

TEST_F(FolderContentsSessionTest, WithoutAccessNothingIsRead) {
    // Without a lease the load ends before it reaches the loader, so no reply is left waiting.
    load(makeSession(false));
    EXPECT_TRUE(reads->replies.empty());
}

// Builds its own session because makeSession passes empty file operations. The loader here would
// wait on a null queue, which is harmless only because this session is not loaded.
TEST_F(FolderContentsSessionTest, CommandsGoToTheFileOperationsWithTheirURLOnlyWhileAccessIsHeld) {
    std::vector<std::string> calls;
    FileOperations operations;
    operations.open = test_support::recordingOpen([&calls](const Url& url) { calls.push_back("open " + url.path()); });
    operations.revealInFinder = [&calls](std::vector<Url> urls) { calls.push_back("reveal " + urls.at(0).path()); };
    operations.setPasteboardString = [&calls](const std::string& text) { calls.push_back("copy " + text); };
    SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
    const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
    const auto sortState = std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true,
                                                                     [](const FolderContentsSortSettings&) {});
    const auto session =
        FolderContentsSession::make({folder,
                                     "Work",
                                     folder,
                                     sortState,
                                     SecurityScopedResourceAccessLease::make(access, folder),
                                     operations,
                                     {[](Url, FolderContentsEntryBatches) { return waitForReply(nullptr); }, {}},
                                     &executor});
    // A name that a shell would split or expand reaches the facade as it is.
    const Url odd = Url::fileURL("/Work/a b; $(x)", DirectoryHint::notDirectory);
    // True means that the command was handed on. Each of the three reaches its own function with
    // the whole path, spaces and shell characters unchanged.
    EXPECT_TRUE(session->perform(FolderContentsItemCommand::open, odd));
    EXPECT_TRUE(session->perform(FolderContentsItemCommand::revealInFinder, odd));
    EXPECT_TRUE(session->perform(FolderContentsItemCommand::copyPath, odd));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"open /Work/a b; $(x)", "reveal /Work/a b; $(x)", "copy /Work/a b; $(x)"}));
    // Giving up the lease takes effect at once: the command returns false, and the list of calls
    // stays at three.
    session->releaseAccessLease();
    EXPECT_FALSE(session->perform(FolderContentsItemCommand::open, odd));
    EXPECT_EQ(calls.size(), 3U);
    EXPECT_EQ(session->makeChildSession(entry("Sub", true)), nullptr) << "no access, no child";
}

TEST_F(FolderContentsSessionTest, TheSearchResultKeepsTheSortedEntriesWhoseNamesContainTheQuery) {
    const auto session = makeSession();
    load(session);
    answer(Entries{entry("Report.pdf", false), entry("notes", false), entry("Reports", true)});
    // Case is ignored by default, so "report" finds both "Report.pdf" and "Reports". Once case
    // counts, neither matches, because each begins with a capital.
    session->setSearchQuery("report");
    std::vector<std::string> names;
    for (const FolderContentsEntry& each : session->refreshSearchResult().entries()) {
        names.push_back(each.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Reports", "Report.pdf"}));
    session->setIsSearchCaseSensitive(true);
    EXPECT_TRUE(session->refreshSearchResult().entries().empty());
    // A child takes its title from the entry, and both the case setting and the lease from its
    // parent.
    const auto child = session->makeChildSession(entry("Reports", true));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->title(), "Reports");
    EXPECT_TRUE(child->isSearchCaseSensitive());
    EXPECT_EQ(child->accessLease(), session->accessLease());
}

// The displayed list is cached; a sort change or new entries must still reach it.
TEST_F(FolderContentsSessionTest, TheDisplayedEntriesFollowSortChangesAndCarryTheirHighlights) {
    const auto session = makeSession();
    load(session);
    answer(Entries{entry("b report", false), entry("notes", false), entry("a report", false)});
    session->setSearchQuery("REP");
    const auto names = [&] {
        std::vector<std::string> shown;
        for (const FolderContentsEntry& each : session->refreshSearchResult().entries()) {
            shown.push_back(each.name);
        }
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a report", "b report"}));
    // "REP" matches bytes 2 to 5 of "a report". The entry asked about is a new one with the same
    // URL and name, which is enough to find its highlights.
    EXPECT_EQ(session->refreshSearchResult().highlightRanges(entry("a report", false)),
              (std::vector<TextRange>{{2, 5}}));

    // The query stays the same and only the order changes, so a result kept from before would
    // still be in the old order here.
    session->sortState().setSettings({FolderContentsSortField::name, true});
    EXPECT_EQ(names(), (std::vector<std::string>{"b report", "a report"}));
    session->setSearchQuery("");
    EXPECT_EQ(names().size(), 3u);
    EXPECT_TRUE(session->refreshSearchResult().highlightsByURL.empty());
}

std::vector<std::string> names(const std::vector<FolderContentsEntry>& entries) {
    std::vector<std::string> shown;
    for (const FolderContentsEntry& each : entries) {
        shown.push_back(each.name);
    }
    return shown;
}

// Rows appear while the read runs, and the session reports loading, not loaded, until the answer
// arrives.
TEST_F(FolderContentsSessionTest, TheFirstBatchesShowSortedBeforeTheReadEndsAndTheResultReplacesThem) {
    const auto session = makeSession();
    load(session);
    deliver(0, {entry("b.txt", false), entry("a.txt", false)});
    EXPECT_TRUE(session->isLoading());
    EXPECT_FALSE(session->hasLoaded());
    EXPECT_EQ(names(session->refreshSortedEntries()), (std::vector<std::string>{"a.txt", "b.txt"}));
    deliver(0, {entry("Sub", true)});
    EXPECT_EQ(names(session->refreshSortedEntries()), (std::vector<std::string>{"Sub", "a.txt", "b.txt"}))
        << "a later batch is sorted in with the rows shown";

    // The answer repeats the three entries already streamed. It replaces them, giving four rows;
    // appending would give seven.
    answer(Entries{entry("b.txt", false), entry("a.txt", false), entry("Sub", true), entry("c.txt", false)});
    EXPECT_TRUE(session->hasLoaded());
    EXPECT_EQ(names(session->refreshSortedEntries()), (std::vector<std::string>{"Sub", "a.txt", "b.txt", "c.txt"}));
}

TEST_F(FolderContentsSessionTest, PastTheStreamedRowLimitTheRowsWaitForTheWholeList) {
    const auto session = makeSession();
    load(session);
    Entries many;
    // The first batch fills the limit exactly and is still taken whole. The single entry after it
    // would exceed the limit and has to wait for the answer.
    for (std::size_t index = 0; index < FolderContentsSession::kStreamedRowLimit; ++index) {
        many.push_back(entry("file " + std::to_string(index), false));
    }
    deliver(0, many);
    deliver(0, {entry("last", false)});
    EXPECT_EQ(session->rawEntries().size(), FolderContentsSession::kStreamedRowLimit)
        << "a batch past the limit is not sorted in while the read runs";
    many.push_back(entry("last", false));
    answer(many);
    (void)sorted(session);
    // Requires a sort to have been asked for, so this test relies on one entry more than the
    // streamed limit being too many to sort on the main thread.
    answerSort();
    EXPECT_EQ(session->refreshSortedEntries().size(), FolderContentsSession::kStreamedRowLimit + 1);
}

TEST_F(FolderContentsSessionTest, BatchesOfAStoppedOrFailedReadAreDroppedAndTakenAway) {
    const auto session = makeSession();
    load(session);
    deliver(0, {entry("old.txt", false)});
    session->cancelLoading();
    EXPECT_TRUE(session->rawEntries().empty()) << "the rows of a cancelled read go with it";
    deliver(0, {entry("late.txt", false)});
    EXPECT_TRUE(session->rawEntries().empty()) << "a batch after cancelling is stale";

    // The cancelled read 0 has not been answered yet, so two reads are now waiting. Batches
    // through the first are ignored, and those through the second are shown.
    load(session);
    deliver(0, {entry("stale.txt", false)});
    deliver(1, {entry("new.txt", false)});
    EXPECT_EQ(names(session->rawEntries()), std::vector<std::string>{"new.txt"}) << "only the current read shows";

    // Replies are answered oldest first: this one ends the cancelled read, whose entries are
    // dropped, and the next fails the current read.
    answer(Entries{entry("old.txt", false)});
    answer(unexpected(Error::posix(EIO, "Input/output error")));
    EXPECT_TRUE(session->rawEntries().empty()) << "a failed read leaves none of its rows";
    EXPECT_EQ(session->errorMessage(), "Input/output error");
    EXPECT_FALSE(session->hasLoaded());
}

TEST_F(FolderContentsSessionTest, AChangedFolderIsReadAgainOnceWithItsRowsKeptMeanwhile) {
    const auto session = makeSession();
    load(session);
    ASSERT_TRUE(*watching);
    answer(Entries{entry("a.txt", false)});

    // Both changes arrive before the executor runs, so the read that follows already covers the
    // two of them.
    folderChanged();
    folderChanged();
    executor.runUntilIdle();
    ASSERT_EQ(reads->replies.size(), 1u) << "changes before the read starts make one read";
    EXPECT_FALSE(reads->batches.back()) << "a read again does not stream over the rows shown";
    EXPECT_EQ(names(session->rawEntries()), std::vector<std::string>{"a.txt"});
    // These changes come while that read is under way and may be missing from it. They start
    // nothing now but are remembered, and its end sets off a single further read for both.
    changeFolder();
    changeFolder();
    EXPECT_EQ(reads->replies.size(), 1u);

    answer(Entries{entry("a.txt", false), entry("b.txt", false)});
    EXPECT_EQ(session->rawEntries().size(), 2u);
    ASSERT_EQ(reads->replies.size(), 1u) << "the changes during the read make one more read";
    answer(Entries{entry("b.txt", false)});
    EXPECT_EQ(names(session->rawEntries()), std::vector<std::string>{"b.txt"});
    // Nothing changed during the last read, so the chain stops here.
    EXPECT_TRUE(reads->replies.empty());
}

TEST_F(FolderContentsSessionTest, AFolderGoneWhileShownShowsItsErrorInsteadOfItsRows) {
    const auto session = makeSession();
    load(session);
    answer(Entries{entry("a.txt", false)});
    changeFolder();
    // The message shown is that of the outer error, not of the POSIX error beneath it. Unlike a
    // successful read again, a failed one takes the old rows away.
    answer(unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile, "The folder doesn’t exist.", "/Work")
                          .withUnderlying(Error::posix(ENOENT))));
    EXPECT_TRUE(session->rawEntries().empty());
    EXPECT_EQ(session->errorMessage(), "The folder doesn’t exist.");

    // The failure cleared the loaded state, so an ordinary load serves as the retry.
    load(session);
    ASSERT_EQ(reads->replies.size(), 1u) << "trying again reads the folder again";
    answer(Entries{entry("back.txt", false)});
    EXPECT_EQ(names(session->rawEntries()), std::vector<std::string>{"back.txt"});
    EXPECT_FALSE(session->errorMessage());
}

TEST_F(FolderContentsSessionTest, ASessionLetGoDuringItsReadLivesUntilTheReadEndsAndLateBatchesFindNothing) {
    // A weak pointer lets the test see when the session is destroyed without keeping it alive
    // itself.
    std::weak_ptr<FolderContentsSession> weak;
    {
        const auto session = makeSession();
        load(session);
        weak = session;
    }
    ASSERT_FALSE(weak.expired()) << "the read keeps its session";
    deliver(0, {entry("a.txt", false)});
    answer(Entries{entry("a.txt", false)});
    // The test still holds the read's batch function, so this also shows that the function does
    // not own the session. The running read did, and its end released it.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(*watching) << "the watch goes with the session";
    // Must do nothing: the batch is delivered after its session has been destroyed.
    deliver(0, {entry("late.txt", false)});
}

TEST_F(FolderContentsSessionTest, TheWatchEndsWithTheReadOrTheAccess) {
    // Cancelling and giving up the lease each end the watch, even though the read itself was
    // finished before.
    for (const bool byCancelling : {true, false}) {
        const auto session = makeSession();
        load(session);
        answer(Entries{});
        ASSERT_TRUE(*watching);
        if (byCancelling) {
            session->cancelLoading();
        } else {
            session->releaseAccessLease();
        }
        EXPECT_FALSE(*watching);
        EXPECT_FALSE(session->isWatching());
    }
    const auto session = makeSession();
    load(session);
    answer(Entries{});
    // Starts a read again, which is then cancelled while it runs. Its late entry must not appear
    // in the list.
    changeFolder();
    EXPECT_EQ(reads->replies.size(), 1u);
    session->cancelLoading();
    EXPECT_FALSE(session->isLoading());
    answer(Entries{entry("late.txt", false)});
    EXPECT_TRUE(session->rawEntries().empty()) << "cancelling stops a read again too";
}

// A read's answer reaches the session without a copy of its entries: taking it costs the main
// thread as much for 30,000 entries as for 300. Counted in allocations; the names are too long to
// be kept inside a string, so that every copy of an entry counts.
TEST_F(FolderContentsSessionTest, AReadsAnswerIsTakenWithoutACopyOfItsEntries) {
    // Allocations made on the executor for each size, the small list first.
    std::vector<std::size_t> costs;
    for (const std::size_t count : {300, 30'000}) {
        SCOPED_TRACE(count);
        Entries entries;
        for (std::size_t index = 0; index < count; ++index) {
            entries.push_back(entry("a file with a long name " + std::to_string(index), false));
        }
        const auto session = makeSession();
        load(session);
        // Resumes the reply directly, because the fixture's `answer` would also run the executor
        // before counting begins. What handing the answer over costs is paid here, outside the
        // count.
        reads->answer(std::move(entries));
        {
            // Lives in a block of its own so that only the session's taking of the answer is
            // counted, not the checks that follow.
            const test_support::HeapAllocations counted;
            executor.runUntilIdle();
            costs.push_back(counted.count());
        }
        EXPECT_EQ(session->rawEntries().size(), count);
    }
    // Copying the entries would cost at least one allocation a name, so some 29,700 more for the
    // larger list. The 32 leaves room for small differences between runs.
    EXPECT_LE(costs.back(), costs.front() + 32) << "a hundred times the entries, the same work";
}

TEST_F(FolderContentsSessionTest, AHugeListIsSortedElsewhereAndShownWhenItsSortAnswers) {
    const auto session = makeSession();
    load(session);
    answer(Entries{entry("b.txt", false), entry("a.txt", false)});
    EXPECT_EQ(names(session->refreshSortedEntries()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(sorts->requests.empty()) << "a small list sorts at once, where it is asked for";

    // The folder is read again so that the huge list replaces a small one already sorted. There is
    // then an old order to keep on show while the new one is worked out.
    changeFolder();
    const Entries huge = hugeFolder();
    answer(huge);
    bool notified = false;
    // The first function reads the result, which ties the tracking to what it depends on. The
    // second runs when that changes, as a view showing the list would be told.
    const ObservationHandle tracking =
        withObservationTracking([&] { (void)session->refreshSearchResult(); }, [&] { notified = true; });
    EXPECT_EQ(names(sorted(session)), (std::vector<std::string>{"a.txt", "b.txt"}))
        << "the list sorted last stays until the sort answers";
    EXPECT_TRUE(session->isSorting());
    ASSERT_EQ(sorts->requests.size(), 1u);
    // The whole list goes to the sort, in the order it was read.
    EXPECT_EQ(*sorts->requests.front().entries, huge);
    EXPECT_TRUE(sorts->requests.front().foldersFirst);
    (void)sorted(session);
    EXPECT_EQ(sorts->requests.size(), 1u) << "asking again while it sorts starts no second sort";

    answerSort();
    EXPECT_TRUE(notified) << "whoever shows the list hears of its new order";
    EXPECT_FALSE(session->isSorting());
    // The search result has to follow the new order too, although nothing but the sort has
    // answered.
    EXPECT_EQ(session->refreshSearchResult().entries(), FolderContentsSortSettings{}.sortedEntries(huge, true));
}

// A sort that answers after the order asked for or the entries changed would show a stale order.
TEST_F(FolderContentsSessionTest, ASortAnsweredAfterTheSettingsOrTheEntriesChangedIsDroppedAndSortedAgain) {
    for (const bool entriesChange : {false, true}) {
        SCOPED_TRACE(entriesChange ? "entries changed" : "sort changed");
        // Each round gets queues of its own, so that the counts below see only its session.
        reads = std::make_shared<PendingReads>();
        sorts = std::make_shared<PendingSorts>();
        const auto session = makeSession();
        load(session);
        Entries shown = hugeFolder();
        answer(shown);
        (void)sorted(session);
        ASSERT_EQ(sorts->requests.size(), 1u);

        // What the final order must be. One round changes the entries and keeps the default
        // settings, the other keeps the entries and reverses the order.
        FolderContentsSortSettings wanted{};
        if (entriesChange) {
            changeFolder();
            shown = hugeFolder(1);
            answer(shown);
        } else {
            wanted = {FolderContentsSortField::name, true};
            session->sortState().setSettings(wanted);
        }
        (void)sorted(session);
        // Answers the first request, made before the change. It is a correct sort, but of
        // something no longer wanted.
        answerSort();
        // Empty because this session has not yet had a sort it could use. The same call asks for
        // the sort of the list wanted now, which is the one request counted next.
        EXPECT_TRUE(sorted(session).empty()) << "the stale order is not shown";
        ASSERT_EQ(sorts->requests.size(), 1u) << "the list wanted now is sorted instead";
        EXPECT_EQ(*sorts->requests.front().entries, shown);
        EXPECT_EQ(sorts->requests.front().settings, wanted);

        answerSort();
        EXPECT_EQ(session->refreshSortedEntries(), wanted.sortedEntries(shown, true));
    }
}

TEST_F(FolderContentsSessionTest, ASessionLetGoWhileItSortsOrSearchesElsewhereIsNotKeptAndTheAnswerFindsNothing) {
    for (const bool searching : {false, true}) {
        SCOPED_TRACE(searching ? "searching" : "sorting");
        std::weak_ptr<FolderContentsSession> weak;
        {
            // A search elsewhere works on the sorted list, so that round needs a session whose
            // sort has already been answered.
            const auto session = searching ? hugeSortedSession() : makeSession();
            if (searching) {
                session->setSearchQuery("file");
                (void)searched(session);
            } else {
                load(session);
                answer(hugeFolder());
                (void)sorted(session);
            }
            weak = session;
        }
        // Unlike a read, which holds its session until it ends, a sort or search leaves the
        // session free to go, since its result is useful only to whoever shows it.
        EXPECT_TRUE(weak.expired()) << "work elsewhere does not keep its session";
        if (searching) {
            answerSearch();
        } else {
            answerSort();
        }
        // The answer to a session that is gone must not start a follow-up sort or search either.
        EXPECT_TRUE(sorts->requests.empty());
        EXPECT_TRUE(searches->requests.empty());
    }
}

// Searching a huge folder takes the main thread longer than a turn may last.
TEST_F(FolderContentsSessionTest, AHugeListIsSearchedElsewhereAndItsResultShownWhenTheSearchAnswers) {
    const auto session = hugeSortedSession();
    // Without a query each entry is shown, so this is the size of the whole list.
    const std::size_t count = searched(session).size();
    session->setSearchQuery("file 1");
    bool notified = false;
    const ObservationHandle tracking =
        withObservationTracking([&] { (void)session->refreshSearchResult(); }, [&] { notified = true; });
    EXPECT_EQ(searched(session).size(), count) << "the result shown last stays until the search answers";
    EXPECT_TRUE(session->isSearching());
    ASSERT_EQ(searches->requests.size(), 1u);
    // The search runs over the sorted list, not the one read, so that its result keeps the
    // displayed order.
    EXPECT_EQ(*searches->requests.front().entries, session->refreshSortedEntries());
    EXPECT_EQ(searches->requests.front().search.query, "file 1");
    (void)searched(session);
    EXPECT_EQ(searches->requests.size(), 1u) << "asking again while it searches starts no second search";

    answerSearch();
    EXPECT_TRUE(notified) << "whoever shows the result hears of it";
    EXPECT_FALSE(session->isSearching());
    // The expected result is worked out here with the same query, case setting and locale, so
    // highlights are compared as well as entries.
    const FolderContentsSearch search{"file 1", false, processLocale()};
    EXPECT_EQ(session->refreshSearchResult(),
              search.apply(std::make_shared<const Entries>(session->refreshSortedEntries())));
    // "file 2", for one, does not contain "file 1". Were the sizes equal, the earlier check that
    // the old result stays could not tell old from new.
    EXPECT_LT(session->refreshSearchResult().entries().size(), count);

    session->setSearchQuery("");
    // Compares addresses, so an equal copy would not do.
    EXPECT_EQ(&session->refreshSearchResult().entries(), &session->refreshSortedEntries())
        << "an empty query shows the sorted list itself, at once and uncopied";
    EXPECT_TRUE(searches->requests.empty());
}

// A search that answers after what it searched for changed would show a stale result.
TEST_F(FolderContentsSessionTest, ASearchAnsweredAfterTheQueryOrTheListChangedIsDroppedAndSearchedAgain) {
    for (const bool listChanges : {false, true}) {
        SCOPED_TRACE(listChanges ? "list changed" : "query changed");
        // Fresh queues for each round, so the requests counted below belong to its session alone.
        reads = std::make_shared<PendingReads>();
        sorts = std::make_shared<PendingSorts>();
        searches = std::make_shared<PendingSearches>();
        const auto session = hugeSortedSession();
        session->setSearchQuery("file 1");
        // The query is set but its search has not answered, so this still counts the full list.
        const std::size_t count = searched(session).size();
        ASSERT_EQ(searches->requests.size(), 1u);

        std::string wanted = "file 1";
        if (listChanges) {
            // Reversing the order keeps the same entries but makes another sorted list, so the
            // search under way would answer with matches in the old order.
            session->sortState().setSettings({FolderContentsSortField::name, true});
            (void)sorted(session);
            answerSort();
        } else {
            wanted = "file 2";
            session->setSearchQuery(wanted);
        }
        (void)searched(session);
        // Answers the search begun before the change. Asking in the line above started no second
        // search while this one was waiting.
        answerSearch();
        EXPECT_EQ(searched(session).size(), count) << "the stale result is not shown";
        ASSERT_EQ(searches->requests.size(), 1u) << "the search wanted now runs instead";
        EXPECT_EQ(searches->requests.front().search.query, wanted);
        // In the round where the list changes the query is the same as before, so only this check
        // shows that the new search uses the new order.
        EXPECT_EQ(*searches->requests.front().entries, session->refreshSortedEntries());

        answerSearch();
        const FolderContentsSearch search{wanted, false, processLocale()};
        EXPECT_EQ(session->refreshSearchResult(),
                  search.apply(std::make_shared<const Entries>(session->refreshSortedEntries())));
    }
}

TEST_F(FolderContentsSessionTest, AFolderReturnedToIsReadAgainOnceWithTheChangesThatFollow) {
    const auto session = makeSession();
    load(session);
    answer(Entries{entry("a.txt", false)});
    // As when a level opens a subfolder in its place and comes back.
    session->cancelLoading();
    ASSERT_FALSE(*watching);
    // The session has loaded before, yet it reads again because it stopped watching in between and
    // may have missed changes. The new watch is in place while that read runs, so later changes
    // are noticed.
    load(session);
    EXPECT_TRUE(*watching);
    ASSERT_EQ(reads->replies.size(), 1u) << "what changed while nothing watched is read";
    EXPECT_EQ(names(session->rawEntries()), std::vector<std::string>{"a.txt"}) << "the rows stay meanwhile";
    // A change and another load both arrive during the read. Neither starts a second one at once,
    // and together they lead to a single read afterwards.
    changeFolder();
    load(session);
    EXPECT_EQ(reads->replies.size(), 1u);

    answer(Entries{entry("a.txt", false), entry("made meanwhile.txt", false)});
    EXPECT_EQ(session->rawEntries().size(), 2u);
    ASSERT_EQ(reads->replies.size(), 1u) << "the change during that read makes one more";
    answer(Entries{entry("a.txt", false)});
    // The watch has been held since the last read, so the rows are known to be current and this
    // load has nothing to do.
    load(session);
    EXPECT_TRUE(reads->replies.empty()) << "a folder still watched is not read again";
}

} // namespace
} // namespace zelmar
