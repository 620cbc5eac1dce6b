/*
 * Checks that the access object made from an identifier cache hands out that cache's own entries
 * and answers. Read jobs are queued in reads_ instead of being run, a manual clock decides when a
 * read times out, and a manual executor drives the coroutines. A test can therefore stop between
 * the start of a read, its timeout and its end.
 */
#include "items/customization/identity/custom_app_identifier_cache_access.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Cache = ApplicationCustomAppIdentifierCache;
using State = CustomAppIdentifierEntry::State;
using Answer = std::optional<CustomAppIdentifierReadResult>;

// The outer optional stays empty until the task finishes; the inner one is the answer, which may
// itself be nullopt. Sharing `out` keeps it alive while the coroutine is suspended.
Task<void> capture(Task<Answer> task, std::shared_ptr<std::optional<Answer>> out) {
    *out = co_await std::move(task);
}

class CustomAppIdentifierCacheAccessTest : public ::testing::Test {
protected:
    // May return with the task still waiting; the shared result is then filled in by a later run
    // of the executor.
    std::shared_ptr<std::optional<Answer>> run(Task<Answer> task) {
        auto out = std::make_shared<std::optional<Answer>>();
        spawn(executor_, capture(std::move(task), out));
        executor_.runUntilIdle();
        return out;
    }
    void finishReads() {
        // Empties reads_ first, so a job that queues another read does not disturb the loop.
        for (auto jobs = std::exchange(reads_, {}); Cache::Job & job : jobs) {
            job();
        }
        executor_.runUntilIdle();
    }

    ManualExecutor executor_;
    ManualClock clock_;
    std::vector<Cache::Job> reads_;
    // Declared after the clock, executor and queue it uses, so it is destroyed before them.
    std::shared_ptr<Cache> cache_ =
        std::make_shared<Cache>([this](Cache::Job job) { reads_.push_back(std::move(job)); },
                                [](std::string_view, const Url&) -> Expected<std::optional<Bytes>, Error> {
                                    return std::optional(Bytes{'t', 'o', 'o', 'l', 's'});
                                },
                                clock_, executor_);
    std::shared_ptr<CustomAppIdentifierCacheAccess> access_ = makeCustomAppIdentifierCacheAccess(cache_);
};

TEST_F(CustomAppIdentifierCacheAccessTest, TheTrackerSeesTheSharedCachesEntriesAndAnswers) {
    const Url bundle = Url::fileURL("/Apps/Tool.app", DirectoryHint::isDirectory);
    const auto entry = access_->entryForRunningApplication(bundle);
    EXPECT_EQ(entry->snapshot().state, State::unread);

    const auto usable = run(
        access_->readRunningApplicationIdentifier(std::nullopt, Url::fileURL("/Apps/Tool.app/Contents/MacOS/Tool")));
    EXPECT_EQ(entry->snapshot().state, State::reading);
    // The timeout releases the waiting reader with an empty result although the job is still
    // queued.
    clock_.advance(Cache::kTimeout);
    executor_.runUntilIdle();
    ASSERT_TRUE(*usable);
    EXPECT_EQ(**usable, Answer(CustomAppIdentifierReadResult{}));
    EXPECT_EQ(entry->snapshot().state, State::timedOut);

    // Waits beyond the timeout for the late result, which finishReads delivers.
    const auto final = run(entry->finalResultIfStarted());
    finishReads();

    ASSERT_TRUE(*final);
    EXPECT_EQ(**final, Answer(CustomAppIdentifierReadResult{"tools"}));
    const CustomAppIdentifierEntry::Snapshot done = entry->snapshot();
    EXPECT_EQ(done.state, State::completed);
    EXPECT_EQ(done.result, CustomAppIdentifierReadResult{"tools"});
    // The same entry as the cache's own lookup, read once.
    EXPECT_EQ(cache_->entryForRunningApplication(bundle)->snapshot().state, Cache::Entry::State::completed);
}

// The task does finish, but without an answer, and no read is queued.
TEST_F(CustomAppIdentifierCacheAccessTest, AProcessWithoutApplicationBundleHasNoAnswer) {
    const auto answer = run(access_->readRunningApplicationIdentifier(std::nullopt, Url::fileURL("/usr/bin/tool")));
    ASSERT_TRUE(*answer);
    EXPECT_EQ(**answer, std::nullopt);
    EXPECT_TRUE(reads_.empty());
}

} // namespace
} // namespace zelmar
