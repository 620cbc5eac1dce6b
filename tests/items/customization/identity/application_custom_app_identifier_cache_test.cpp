/*
 * Drives the identifier cache by hand, so that each stage of a read can be stopped and inspected.
 * The cache hands its read jobs to pendingReads_, a test runs or drops them when it chooses, and
 * the reader passed to the cache answers from attributes_ and notes the path in readPaths_.
 * Answers and time-outs then travel through completion_, so nothing reaches a waiter until that
 * executor is run, even after clock_ has been advanced. Waiting coroutines write into shared
 * slots, which stay empty for as long as the wait lasts.
 */
#include "items/customization/identity/application_custom_app_identifier_cache.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Cache = ApplicationCustomAppIdentifierCache;
using State = Cache::Entry::State;
using Unread = Cache::Entry::UnreadEntry;
using Result = std::optional<Cache::ReadResult>;

// The slot is shared so that the coroutine can still write to it after the caller's copy is gone.
// An empty slot means the task has not finished. Where T is itself an optional, the outer level
// says whether the task ended and the inner one is its answer.
template <typename T> Task<void> capture(Task<T> task, std::shared_ptr<std::optional<T>> out) {
    *out = co_await std::move(task);
}

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Reads are held until the test runs them, as if the read queue were busy; the attribute values
// come from a table keyed by path.
class CustomAppIdentifierCacheTest : public ::testing::Test {
protected:
    CustomAppIdentifierCacheTest()
        : cache_([this](Cache::Job job) { pendingReads_.push_back(std::move(job)); },
                 [this](std::string_view name, const Url& url) -> Expected<std::optional<Bytes>, Error> {
                     // Checked on every read, so no test can pass while the cache asks for another
                     // attribute.
                     EXPECT_EQ(name, "co.orvento.ZelmarVek.customAppId");
                     readPaths_.push_back(url.path());
                     const auto found = attributes_.find(url.path());
                     if (found == attributes_.end()) {
                         // A path that is not in the table is a successful read that found no
                         // attribute. A failed read has to be entered as an unexpected value.
                         return std::optional<Bytes>();
                     }
                     return found->second;
                 },
                 clock_, completion_) {}

    // Plays the read queue and then the completion queue. The jobs come first because the answers
    // they produce only reach waiters when completion_ runs.
    void runReads() {
        // The queue is emptied before the first job runs, so a job that queued another read would
        // not disturb this loop, and the new read would stay in pendingReads_ for the test to see.
        for (auto jobs = std::exchange(pendingReads_, {}); Cache::Job & job : jobs) {
            job();
        }
        completion_.runUntilIdle();
    }

    // Runs the task up to its first real wait. If the answer is already known the slot is filled
    // on return, which is why some tests dereference the result straight away.
    template <typename T> std::shared_ptr<std::optional<T>> start(Task<T> task) {
        auto out = std::make_shared<std::optional<T>>();
        spawn(completion_, capture(std::move(task), out));
        completion_.runUntilIdle();
        return out;
    }

    // Leaves the entry with its read queued but not run, and without any access to bracket it. The
    // caller has to run or drop the job in pendingReads_.
    std::shared_ptr<Cache::Entry> startedEntry(const std::string& path) {
        auto entry = cache_.findOrCreateEntry(Cache::RunningApplicationKey{path});
        entry->startRead(Url::fileURL(path, DirectoryHint::isDirectory), std::nullopt, cache_);
        return entry;
    }

    ManualExecutor completion_;
    ManualClock clock_;
    std::map<std::string, Expected<std::optional<Bytes>, Error>> attributes_;
    std::vector<Cache::Job> pendingReads_;
    std::vector<std::string> readPaths_;
    // Declared last because it is built with clock_ and completion_ and its callbacks use the
    // containers above. Members are destroyed in reverse order, so the cache goes while all of
    // these still exist.
    Cache cache_;
};

// Blankness only decides whether there is an identifier and never changes the text: "
// team-tools\n" comes back with its space and line break, while " \t\n\r " gives none. Of the
// cases without an identifier, only invalid UTF-8 and a failed read leave a log line.
TEST_F(CustomAppIdentifierCacheTest, OnlyTextThatIsNotBlankIsAnIdentifierAndItIsKeptAsStored) {
    struct Case {
        const char* name;
        Expected<std::optional<Bytes>, Error> attribute;
        std::optional<std::string> identifier;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"blanks and a line break around it", std::optional(bytes(" team-tools\n")), " team-tools\n", {}},
        {"no attribute", std::optional<Bytes>(), std::nullopt, {}},
        {"empty", std::optional(Bytes{}), std::nullopt, {}},
        {"white space only", std::optional(bytes(" \t\n\r ")), std::nullopt, {}},
        {"invalid UTF-8",
         std::optional(Bytes{0x66, 0xff, 0x6f}),
         std::nullopt,
         {"Invalid UTF-8 in extended attribute co.orvento.ZelmarVek.customAppId at /Apps/X.app"}},
        {"a failed read", unexpected(Error::posix(EIO)), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // The cases share one path, so the value must be replaced. A plain insert would keep the
        // attribute of the first case.
        attributes_.insert_or_assign("/Apps/X.app", c.attribute);

        // This call answers directly, with no job to run and no entry to wait on.
        EXPECT_EQ(cache_.readIdentifier(Url::fileURL("/Apps/X.app", DirectoryHint::isDirectory)), c.identifier);

        if (!c.attribute) {
            // The message ends with the text of the error, so only the part before it is compared.
            // That is also why the table lists no log line for this case.
            ASSERT_EQ(capture.messages("items").size(), 1u);
            EXPECT_THAT(capture.messages("items")[0],
                        ::testing::StartsWith(
                            "Could not read extended attribute co.orvento.ZelmarVek.customAppId at /Apps/X.app: "));
        } else {
            EXPECT_EQ(capture.messages("items"), c.log);
        }
    }
}

// Two waiters part ways here: the one that wants a usable answer is released by the time-out,
// while the one that wants the final result waits until the read is really over.
TEST_F(CustomAppIdentifierCacheTest, AReadThatTimesOutAnswersWithoutIdentifierThenFinishesLate) {
    LogCapture capture;
    attributes_.insert_or_assign("/Apps/Slow.app", std::optional(bytes("slow-tools")));
    const auto entry = startedEntry("/Apps/Slow.app");
    const auto usable = start(entry->resultIfStarted());
    const auto final = start(entry->finalResultIfStarted());
    EXPECT_EQ(entry->customizationOverride(Unread::readStartsNow), ApplicationCustomizationOverride::pending());

    // One millisecond short of the limit: 4999 must not release the waiter, and the further 1
    // makes exactly 5000.
    clock_.advance(std::chrono::milliseconds(4999));
    completion_.runUntilIdle();
    EXPECT_FALSE(*usable);
    clock_.advance(std::chrono::milliseconds(1));
    completion_.runUntilIdle();

    ASSERT_TRUE(*usable);
    // An engaged result with no identifier in it. This differs from nullopt, which is what waits
    // on an entry answer when no read was started.
    EXPECT_EQ(**usable, Result(Cache::ReadResult{}));
    EXPECT_FALSE(*final);
    EXPECT_EQ(entry->snapshot().state, State::timedOut);
    // The override stops being pending although the read is still queued, so customization does
    // not hang on a slow volume.
    EXPECT_EQ(entry->customizationOverride(Unread::readStartsNow), ApplicationCustomizationOverride::fallback());
    EXPECT_THAT(capture.messages("items"),
                ElementsAre("Timed out after 5.000000 seconds reading extended attribute "
                            "co.orvento.ZelmarVek.customAppId at /Apps/Slow.app. Using ordinary customization until "
                            "the read finishes"));
    // A usable answer asked for now comes at once, still without identifier.
    EXPECT_EQ(**start(entry->resultIfStarted()), Result(Cache::ReadResult{}));

    runReads();

    ASSERT_TRUE(*final);
    EXPECT_EQ(**final, Result(Cache::ReadResult{"slow-tools"}));
    EXPECT_EQ(entry->snapshot().state, State::completed);
    // A completed entry reports what it read whichever argument is passed; the argument matters
    // for an unread entry.
    EXPECT_EQ(entry->customizationOverride(Unread::noReadPossible),
              ApplicationCustomizationOverride::resolved("slow-tools"));
    // Still only the time-out message, since the late finish logs nothing of its own.
    EXPECT_EQ(capture.messages("items").size(), 1u);
}

// The waiter's answer is taken when it resumes and not when it is woken, so a result that lands
// between the two is used instead of an empty one.
TEST_F(CustomAppIdentifierCacheTest, AWaiterWokenByTheTimeOutGetsAResultThatArrivedBeforeItsTurn) {
    attributes_.insert_or_assign("/Apps/Close.app", std::optional(bytes("close-call")));
    const auto entry = startedEntry("/Apps/Close.app");
    const auto usable = start(entry->resultIfStarted());

    clock_.advance(Cache::kTimeout);
    ASSERT_TRUE(completion_.runOne()); // the time-out, which queues the waiter's wake-up
    EXPECT_EQ(entry->snapshot().state, State::timedOut);
    // The read finishes while the wake-up is still queued. Letting completion_ go idle before this
    // loop would hand the waiter the empty time-out answer.
    for (auto jobs = std::exchange(pendingReads_, {}); Cache::Job & job : jobs) {
        job();
    }
    completion_.runUntilIdle();

    ASSERT_TRUE(*usable);
    EXPECT_EQ(**usable, Result(Cache::ReadResult{"close-call"}));
}

// Destroying a job that never ran must count as the end of its read. Without that, a coroutine
// waiting for the final result would stay suspended for good.
TEST_F(CustomAppIdentifierCacheTest, AReadDroppedUnrunAtQuitStillAnswersItsWaiters) {
    const std::string path = "/Applications/Mail.app";
    const std::shared_ptr<Cache::Entry> entry = startedEntry(path);
    const auto waiting = start(entry->finalResultIfStarted());
    ASSERT_FALSE(waiting->has_value());

    // The read queue stops with the read still queued.
    pendingReads_.clear();
    completion_.runUntilIdle();

    ASSERT_TRUE(waiting->has_value());
    // Equal only if the optional holds a value, so this also rules out nullopt. The empty
    // readPaths_ below shows that the attribute was never read.
    EXPECT_EQ(**waiting, Cache::ReadResult{});
    EXPECT_THAT(readPaths_, IsEmpty());
}

TEST_F(CustomAppIdentifierCacheTest, AWaiterWhoseAnswerIsDroppedUndeliveredGetsNothing) {
    // The waiter runs on its own executor, declared outside the block, so that it can still be
    // resumed once the completion queue of the cache is gone.
    ManualExecutor tasks;
    auto waiting = std::make_shared<std::optional<Result>>();
    std::vector<Cache::Job> reads;
    {
        ManualExecutor completion;
        Cache cache([&reads](Cache::Job job) { reads.push_back(std::move(job)); },
                    [](std::string_view, const Url&) -> Expected<std::optional<Bytes>, Error> {
                        return std::optional(bytes("team-tools"));
                    },
                    clock_, completion);
        const auto entry = cache.findOrCreateEntry(Cache::RunningApplicationKey{"/Applications/Mail.app"});
        entry->startRead(Url::fileURL("/Applications/Mail.app", DirectoryHint::isDirectory), std::nullopt, cache);
        spawn(tasks, capture(entry->finalResultIfStarted(), waiting));
        // Suspends the waiter before the job runs. Otherwise it would find a finished read and get
        // its answer at once, leaving nothing undelivered.
        tasks.runUntilIdle();
        for (Cache::Job& job : std::exchange(reads, {})) {
            job();
        }
        // The completion queue goes away with the answer still queued.
    }
    tasks.runUntilIdle();
    ASSERT_TRUE(waiting->has_value());
    // The read did yield "team-tools", but its delivery was lost, so the waiter gets nullopt and
    // not an empty ReadResult, which would claim a read without identifier.
    EXPECT_EQ(**waiting, std::nullopt);
}

TEST_F(CustomAppIdentifierCacheTest, AReadThatFinishesInTimeLeavesTheTimeOutNothingToDo) {
    LogCapture capture;
    attributes_.insert_or_assign("/Apps/Quick.app", std::optional(bytes("quick")));
    const auto entry = startedEntry("/Apps/Quick.app");
    const auto usable = start(entry->resultIfStarted());

    // Starting the read arms exactly one timer, the time-out.
    ASSERT_EQ(clock_.pendingTimerCount(), 1U);
    runReads();
    ASSERT_TRUE(*usable);
    EXPECT_EQ(**usable, Result(Cache::ReadResult{"quick"}));
    // The time-out goes with the read: it would only wake the completion queue for nothing.
    EXPECT_EQ(clock_.pendingTimerCount(), 0U);
    clock_.advance(std::chrono::seconds(10));
    // The count of tasks run is zero even 10 seconds later, well past the limit, so no time-out
    // was left behind.
    EXPECT_EQ(completion_.runUntilIdle(), 0U);

    EXPECT_EQ(entry->snapshot().state, State::completed);
    EXPECT_THAT(capture.messages("items"), IsEmpty());
    // Has to return at once on a completed entry; if it blocked, the test would hang here.
    entry->waitUntilReady();
}

// Calls startRead again while the read is queued, after it has timed out and after it has
// completed. A timed-out entry still has its first read outstanding, so a second would be wasted
// work.
TEST_F(CustomAppIdentifierCacheTest, EachKeyIsReadOnceWhateverStateItIsIn) {
    const auto entry = startedEntry("/Apps/Once.app");
    const Url url = Url::fileURL("/Apps/Once.app", DirectoryHint::isDirectory);
    entry->startRead(url, std::nullopt, cache_);
    EXPECT_EQ(pendingReads_.size(), 1u);

    clock_.advance(std::chrono::seconds(5));
    completion_.runUntilIdle();
    entry->startRead(url, std::nullopt, cache_);
    EXPECT_EQ(pendingReads_.size(), 1u);

    runReads();
    entry->startRead(url, std::nullopt, cache_);
    // An equal key leads back to the same entry, so looking it up afresh does not allow another
    // read either.
    cache_.findOrCreateEntry(Cache::RunningApplicationKey{"/Apps/Once.app"})->startRead(url, std::nullopt, cache_);
    EXPECT_TRUE(pendingReads_.empty());
    EXPECT_THAT(readPaths_, ElementsAre("/Apps/Once.app"));
}

TEST_F(CustomAppIdentifierCacheTest, WaitsOnAnUnreadEntryAnswerNothingAndStartNoRead) {
    const auto entry = cache_.findOrCreateEntry(Cache::ItemKey{Uuid::random()});

    EXPECT_EQ(**start(entry->resultIfStarted()), std::nullopt);
    EXPECT_EQ(**start(entry->finalResultIfStarted()), std::nullopt);
    entry->waitUntilReady();

    EXPECT_TRUE(pendingReads_.empty());
    EXPECT_EQ(entry->snapshot().state, State::unread);
    // Nothing is known about an unread entry, so the argument decides: pending if a read is about
    // to settle the matter, fallback if none can.
    EXPECT_EQ(entry->customizationOverride(Unread::readStartsNow), ApplicationCustomizationOverride::pending());
    EXPECT_EQ(entry->customizationOverride(Unread::noReadPossible), ApplicationCustomizationOverride::fallback());
}

// The access is started by the job and not by startRead, so it is held only around the read
// itself. A refusal does not prevent the read, but it must not be followed by a stop, which would
// have no start to balance.
TEST_F(CustomAppIdentifierCacheTest, TheAccessBracketsTheReadOnlyWhenItWasGranted) {
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        std::vector<std::string> calls;
        SecurityScopedResourceAccess access{[&](const Url& url) {
                                                calls.push_back("start " + url.path());
                                                return granted;
                                            },
                                            [&](const Url& url) { calls.push_back("stop " + url.path()); }};
        // Cleared because both passes read the same path and the check below expects a single
        // entry.
        readPaths_.clear();
        const auto entry = cache_.findOrCreateEntry(Cache::ItemKey{Uuid::random()});
        entry->startRead(Url::fileURL("/Apps/Item.app", DirectoryHint::isDirectory), access, cache_);
        EXPECT_THAT(calls, IsEmpty());

        runReads();

        EXPECT_THAT(readPaths_, ElementsAre("/Apps/Item.app"));
        if (granted) {
            EXPECT_THAT(calls, ElementsAre("start /Apps/Item.app", "stop /Apps/Item.app"));
        } else {
            EXPECT_THAT(calls, ElementsAre("start /Apps/Item.app"));
        }
    }
}

// Different spellings of one bundle share an entry. "/Apps/./Tool.app" loses its dot, and
// "/Apps/x/../Tool.app/Contents/MacOS/Tool", given as the executable, leads up to the bundle
// around it, so both become "/Apps/Tool.app" and cause one read. An executable outside a bundle
// gets no identifier and no read.
TEST_F(CustomAppIdentifierCacheTest, RunningApplicationsAreKeyedByTheirStandardizedBundle) {
    attributes_.insert_or_assign("/Apps/Tool.app", std::optional(bytes("tools")));
    const auto first =
        start(cache_.identifierForRunningApplication(Url::fileURL("/Apps/./Tool.app", DirectoryHint::isDirectory), {}));
    const auto second = start(
        cache_.identifierForRunningApplication(std::nullopt, Url::fileURL("/Apps/x/../Tool.app/Contents/MacOS/Tool")));
    const auto notAnApp =
        start(cache_.identifierForRunningApplication(std::nullopt, Url::fileURL("/usr/local/bin/tool")));

    runReads();

    EXPECT_EQ(**first, "tools");
    EXPECT_EQ(**second, "tools");
    EXPECT_EQ(**notAnApp, std::nullopt);
    EXPECT_THAT(readPaths_, ElementsAre("/Apps/Tool.app"));
    EXPECT_EQ(
        cache_.entryForRunningApplication(Url::fileURL("/Apps/Tool.app", DirectoryHint::isDirectory))->snapshot().state,
        State::completed);
}

// The kind of key is part of its identity: an item and a running application at the same path have
// an entry each, hence two reads.
TEST_F(CustomAppIdentifierCacheTest, AnItemAndARunningApplicationOfOneBundleAreReadSeparately) {
    const Cache::Key item = Cache::ItemKey{Uuid::random()};
    cache_.findOrCreateEntry(item)->startRead(Url::fileURL("/Apps/Both.app", DirectoryHint::isDirectory), std::nullopt,
                                              cache_);
    startedEntry("/Apps/Both.app");
    runReads();
    EXPECT_THAT(readPaths_, ElementsAre("/Apps/Both.app", "/Apps/Both.app"));

    // Removal forgets the result, so the same key then yields an unread entry that may be read
    // again. That is the third read counted below.
    cache_.removeEntry(item);
    const auto fresh = cache_.findOrCreateEntry(item);
    EXPECT_EQ(fresh->snapshot().state, State::unread);
    fresh->startRead(Url::fileURL("/Apps/Both.app", DirectoryHint::isDirectory), std::nullopt, cache_);
    runReads();
    EXPECT_EQ(readPaths_.size(), 3u);
}

} // namespace
} // namespace zelmar
