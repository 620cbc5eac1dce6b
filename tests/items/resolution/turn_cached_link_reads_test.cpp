/*
 * Checks that link reads made inside one job of the main executor are answered from memory after
 * the first ask, and forgotten before a later pass. A counting fake stands in for the disk, and
 * the tests compare how often a path was asked for with how often the fake was reached. The
 * forgetting is itself a job queued on the same executor, so the tests step the executor by hand
 * to decide whether it has run yet.
 */
#include <gtest/gtest.h>

#include "items/resolution/turn_cached_link_reads.h"

#include "foundation/async/executors/manual_executor.h"

#include <map>
#include <memory>
#include <string>

namespace zelmar {
namespace {

// Reads that count what they were asked for and answer what the test put on the "disk".
class CountingLinkReads final : public SymbolicLinkReads {
public:
    std::string resolved(const std::string& path) const override {
        ++resolvedReads[path];
        // A path without a link resolves to itself, and entry() reports it as other.
        const auto found = links.find(path);
        return found == links.end() ? path : found->second;
    }
    Entry entry(const std::string& path) const override {
        ++entryReads[path];
        return links.contains(path) ? Entry::link : Entry::other;
    }

    std::map<std::string, std::string> links;
    mutable std::map<std::string, int> resolvedReads;
    mutable std::map<std::string, int> entryReads;
};

class TurnCachedLinkReadsTest : public ::testing::Test {
protected:
    // Runs `body` as one job of the main executor, as the program's passes run.
    template <typename Body> void inOneJob(Body body) {
        main.post(body);
        // Runs a single job, so whatever the body queued, such as the forgetting job, is still
        // waiting when this returns.
        ASSERT_TRUE(main.runOne());
    }

    ManualExecutor main{"main"};
    std::shared_ptr<CountingLinkReads> disk = std::make_shared<CountingLinkReads>();
    // Built from disk and main, so it has to be declared after both.
    TurnCachedLinkReads reads{disk, main};
};

TEST_F(TurnCachedLinkReadsTest, AJobOfTheMainExecutorReadsEachPathOnceHoweverOftenItAsks) {
    disk->links["/Applications/Notes.app"] = "/System/Notes.app";
    inOneJob([&] {
        for (int palette = 0; palette < 100; ++palette) {
            EXPECT_EQ(reads.entry("/Applications/Notes.app"), SymbolicLinkReads::Entry::link);
            EXPECT_EQ(reads.resolved("/Applications/Notes.app"), "/System/Notes.app");
            EXPECT_EQ(reads.entry("/Applications"), SymbolicLinkReads::Entry::other);
        }
    });
    // 100 rounds asked for the entry, yet the fake saw one read. Entry and resolved reads are
    // counted apart.
    EXPECT_EQ(disk->entryReads["/Applications/Notes.app"], 1);
    EXPECT_EQ(disk->resolvedReads["/Applications/Notes.app"], 1);
    EXPECT_EQ(disk->entryReads["/Applications"], 1);
}

TEST_F(TurnCachedLinkReadsTest, WhatOneTurnReadIsForgottenOnceItsQueuedJobsHaveRun) {
    inOneJob([&] { EXPECT_EQ(reads.entry("/Applications/Notes.app"), SymbolicLinkReads::Entry::other); });
    // The disk changes between turns; the next pass sees the change.
    disk->links["/Applications/Notes.app"] = "/System/Notes.app";
    // Runs the forgetting job left by the first pass. Without this step the second pass could
    // still be answered with other.
    main.runUntilIdle();
    inOneJob([&] {
        EXPECT_EQ(reads.entry("/Applications/Notes.app"), SymbolicLinkReads::Entry::link);
        EXPECT_EQ(reads.resolved("/Applications/Notes.app"), "/System/Notes.app");
    });
    EXPECT_EQ(disk->entryReads["/Applications/Notes.app"], 2);
}

TEST_F(TurnCachedLinkReadsTest, OutsideTheMainExecutorsJobsEveryAskIsRead) {
    EXPECT_EQ(reads.entry("/Applications/Notes.app"), SymbolicLinkReads::Entry::other);
    EXPECT_EQ(reads.entry("/Applications/Notes.app"), SymbolicLinkReads::Entry::other);
    EXPECT_EQ(disk->entryReads["/Applications/Notes.app"], 2);
    // Reads made outside a job keep nothing, so they queue no forgetting job either.
    EXPECT_EQ(main.runUntilIdle(), 0U);
}

TEST_F(TurnCachedLinkReadsTest, ReadsGoneBeforeTheirForgettingJobRunsLeaveItHarmless) {
    auto shortLived = std::make_unique<TurnCachedLinkReads>(disk, main);
    inOneJob([&] { (void)shortLived->entry("/Applications"); });
    shortLived.reset();
    // The one job is the forgetting job, which outlives the object that queued it and must not
    // touch it.
    EXPECT_EQ(main.runUntilIdle(), 1U);
}

} // namespace
} // namespace zelmar
