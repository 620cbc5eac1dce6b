/*
 * Checks how a recorded launch is recognised in a later descriptor, and how recorded lifetimes
 * behave as values. RunningApplicationLifetime::of takes the record from one descriptor, and
 * matches then compares it with another. A nonzero launch ordinal is strong evidence; zero means
 * the ordinal is unknown, so the identity or the workspace record has to show that both are the
 * same launch.
 */
#include "model/applications/running_application_lifetime.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zelmar {
namespace {

RunningApplicationDescriptor launch(std::optional<std::string> bundleIdentifier, std::int32_t process,
                                    std::uint64_t ordinal) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = std::move(bundleIdentifier);
    application.id.processIdentifier = process;
    application.launchOrdinal = ordinal;
    return application;
}

TEST(RunningApplicationLifetime, MatchesTheSameLaunchByOrdinalBundleAndIdentity) {
    struct Case {
        const char* name;
        RunningApplicationDescriptor recorded;
        RunningApplicationDescriptor candidate;
        bool matches;
    };
    // The processes are 10 and 11 and the ordinals unknown, so a match between these two can only
    // rest on the equal serial numbers.
    RunningApplicationDescriptor serialA = launch("com.example.a", 10, 0);
    serialA.id.applicationSerialNumber = RunningApplicationSerialNumber{1, 2};
    RunningApplicationDescriptor serialB = launch("com.example.a", 11, 0);
    serialB.id.applicationSerialNumber = RunningApplicationSerialNumber{1, 2};
    // The same arrangement for workspace records: processes 10 and 12 differ, and only the shared
    // record links them.
    RunningApplicationDescriptor recordA = launch("com.example.a", 10, 0);
    recordA.workspaceRecordIdentifier = *Uuid::fromString("11111111-2222-3333-4444-555555555555");
    RunningApplicationDescriptor recordB = launch("com.example.a", 12, 0);
    recordB.workspaceRecordIdentifier = recordA.workspaceRecordIdentifier;
    // A known ordinal makes the process irrelevant: 7 matches 7 across processes 10 and 11, while
    // 7 and 8 differ even within process 10. The bundle must agree as well, ignoring case. Missing
    // on both sides counts as agreement; missing on one side defeats even an equal ordinal and
    // process.
    const std::vector<Case> cases{
        {"different ordinals", launch("com.example.a", 10, 7), launch("com.example.a", 10, 8), false},
        {"known ordinal, case differs", launch("com.example.a", 10, 7), launch("COM.Example.A", 11, 7), true},
        {"unknown ordinal, other process", launch("com.example.a", 10, 0), launch("com.example.a", 11, 0), false},
        {"unknown ordinal, same identity", launch("com.example.a", 10, 0), launch("com.example.a", 10, 0), true},
        {"equal serial numbers", serialA, serialB, true},
        {"equal workspace records", recordA, recordB, true},
        {"bundle on one side only", launch("com.example.a", 10, 7), launch(std::nullopt, 10, 7), false},
        {"no bundle on either side", launch(std::nullopt, 10, 7), launch(std::nullopt, 11, 7), true},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(RunningApplicationLifetime::of(testCase.recorded).matches(testCase.candidate), testCase.matches)
            << testCase.name;
    }
}

TEST(RunningApplicationLifetime, EqualityAndHashingTakeAllFields) {
    const auto a = RunningApplicationLifetime::of(launch("com.example.a", 10, 3));
    auto b = a;
    // Only this field differs from the original, so the set keeps two of its three elements and
    // drops the repeated one. Equality is thus stricter than matches, which accepts some
    // descriptors from other processes.
    b.workspaceRecordIdentifier = *Uuid::fromString("11111111-2222-3333-4444-555555555555");
    const std::unordered_set<RunningApplicationLifetime> lifetimes{a, b, a};
    EXPECT_EQ(lifetimes.size(), 2u);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace zelmar
