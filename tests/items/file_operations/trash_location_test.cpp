/*
 * Checks how a user's home folder is found through an account lookup that retries with other
 * buffer sizes, and how the Trash folder is derived from that home and opened.
 * homeDirectoryForUser is given a scripted lookup, so a test can compare the whole series of
 * buffer sizes with the expected one. Each LogCapture is created before the call, because the log
 * lines are part of what is checked. One test asks the system's real account records instead.
 */
#include "items/file_operations/trash_location.h"

#include "foundation/logging/log_sink.h"

#include <cerrno>
#include <deque>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Answers the scripted results in order and records the buffer size of every attempt.
struct ScriptedLookup {
    // Holds one answer for each attempt the test expects. A further attempt would call front() on
    // an empty deque, which is undefined, so the script must be long enough.
    std::deque<AccountLookupResult> answers;
    std::vector<long> sizes;

    // The returned function points back to this object, which must stay in place for as long as
    // the function is used. The user id is ignored.
    AccountLookup function() {
        return [this](long size, uid_t) {
            sizes.push_back(size);
            AccountLookupResult answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};

// Filters by the "items" category as well as by level, so that lines logged elsewhere do not upset
// the counts.
std::vector<LogEntry> entriesAt(const LogCapture& capture, LogLevel level) {
    std::vector<LogEntry> found;
    for (const LogEntry& entry : capture.entries()) {
        if (entry.level == level && entry.category == "items") {
            found.push_back(entry);
        }
    }
    return found;
}

TEST(TrashLocationTest, InitialBufferFollowsTheHintWithinItsBounds) {
    struct Case {
        long hint;
        long firstSize;
        std::string debugLine;
    };
    // A hint of -1 or 0 falls back to 4096. A hint of 1024 is used as it is, though smaller than
    // the fallback, and 1048576 is exactly the limit and passes without a log line. Only 4194304
    // is cut down, to 1048576.
    const std::vector<Case> cases = {
        {-1, 4096, "Using account lookup fallback for user 501: size hint -1, buffer size 4096"},
        {0, 4096, "Using account lookup fallback for user 501: size hint 0, buffer size 4096"},
        {1024, 1024, ""},
        {1048576, 1048576, ""},
        {4194304, 1048576, "Limiting account lookup buffer for user 501: size hint 4194304, buffer size 1048576"},
    };
    for (const Case& test : cases) {
        LogCapture capture;
        ScriptedLookup lookup{{std::string("/Users/ann")}, {}};
        const auto home = homeDirectoryForUser(501, test.hint, lookup.function());
        ASSERT_TRUE(home.has_value()) << test.hint;
        EXPECT_EQ(home->path(), "/Users/ann");
        // Comparing the whole list also proves that a single attempt was enough.
        EXPECT_EQ(lookup.sizes, std::vector<long>{test.firstSize}) << test.hint;
        const auto debug = entriesAt(capture, LogLevel::debug);
        if (test.debugLine.empty()) {
            EXPECT_TRUE(debug.empty()) << test.hint;
        } else {
            ASSERT_EQ(debug.size(), 1U) << test.hint;
            EXPECT_EQ(debug[0].message, test.debugLine);
        }
    }
}

TEST(TrashLocationTest, BufferDoublesOnResultTooLargeUpToTheLimit) {
    LogCapture capture;
    ScriptedLookup lookup{{AccountLookupStatus{ERANGE}, AccountLookupStatus{ERANGE}, std::string("/Users/ann")}, {}};
    EXPECT_TRUE(homeDirectoryForUser(501, 300000, lookup.function()).has_value());
    // 300000 doubles to 600000. Doubling again would give 1200000, so the last attempt uses the
    // limit of 1048576 instead.
    EXPECT_EQ(lookup.sizes, (std::vector<long>{300000, 600000, 1048576}));
    EXPECT_TRUE(entriesAt(capture, LogLevel::error).empty());
}

TEST(TrashLocationTest, ResultTooLargeAtTheLimitEndsWithTheErrorLine) {
    LogCapture capture;
    // The second ERANGE arrives at the limit, where the buffer cannot grow further, so the lookup
    // ends there. Growing the buffer is not an interruption, which is why the error line counts 0
    // retries.
    ScriptedLookup lookup{{AccountLookupStatus{ERANGE}, AccountLookupStatus{ERANGE}}, {}};
    EXPECT_FALSE(homeDirectoryForUser(501, 600000, lookup.function()).has_value());
    EXPECT_EQ(lookup.sizes, (std::vector<long>{600000, 1048576}));
    const auto errors = entriesAt(capture, LogLevel::error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].message, "Could not read account for user 501: status 34, buffer size 1048576, limit 1048576, "
                                 "interruption retries 0 of 3");
}

TEST(TrashLocationTest, InterruptedLookupIsRetriedThreeTimes) {
    LogCapture capture;
    // Four answers cover the first attempt and three retries.
    ScriptedLookup lookup{{AccountLookupStatus{EINTR}, AccountLookupStatus{EINTR}, AccountLookupStatus{EINTR},
                           AccountLookupStatus{EINTR}},
                          {}};
    EXPECT_FALSE(homeDirectoryForUser(501, 2048, lookup.function()).has_value());
    // The size stays at 2048 because an interruption says nothing about the buffer. The round
    // parentheses matter: they make four elements of 2048, while braces would make the two
    // elements 4 and 2048.
    EXPECT_EQ(lookup.sizes, (std::vector<long>(4, 2048)));
    const auto debug = entriesAt(capture, LogLevel::debug);
    // One line for each retry. The fourth interruption is not retried and gives the error line
    // instead.
    ASSERT_EQ(debug.size(), 3U);
    EXPECT_EQ(debug[2].message, "Retrying interrupted account lookup for user 501: status 4, buffer size 2048, "
                                "interruption retry 3 of 3");
    const auto errors = entriesAt(capture, LogLevel::error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].message, "Could not read account for user 501: status 4, buffer size 2048, limit 1048576, "
                                 "interruption retries 3 of 3");
}

TEST(TrashLocationTest, MissingRecordsAndOtherFailuresAnswerNothing) {
    struct Case {
        AccountLookupResult answer;
        std::string errorLine;
    };
    // Each case scripts a single answer, so none of these results may be retried. A missing record
    // and a missing home folder have messages of their own, while other status codes share the
    // general line.
    const std::vector<Case> cases = {
        {AccountRecordMissing{}, "Account lookup returned no record for user 501"},
        {AccountHomeDirectoryMissing{}, "Account record has no home directory for user 501"},
        {AccountLookupStatus{EIO},
         "Could not read account for user 501: status 5, buffer size 2048, limit 1048576, interruption retries 0 of 3"},
    };
    for (const Case& test : cases) {
        LogCapture capture;
        ScriptedLookup lookup{{test.answer}, {}};
        EXPECT_FALSE(homeDirectoryForUser(501, 2048, lookup.function()).has_value());
        const auto errors = entriesAt(capture, LogLevel::error);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_EQ(errors[0].message, test.errorLine);
    }
}

TEST(TrashLocationTest, RealLookupFindsTheCurrentUsersRecord) {
    const AccountLookupResult result = lookUpAccountRecord(16384, getuid());
    // Rules out only a failed lookup. A user id without an account record still passes, as can
    // happen on some build machines.
    EXPECT_FALSE(std::holds_alternative<AccountLookupStatus>(result));
}

TEST(TrashLocationTest, TrashFolderIsInTheHomeAndOpensOnlyWhenKnown) {
    std::vector<std::string> opened;
    // Accepts whatever it is given, so a false answer from openTrash can only mean that the opener
    // was not called.
    auto opener = [&opened](const Url& url) {
        opened.push_back(url.path());
        return true;
    };
    const SystemTrashAccess known =
        SystemTrashAccess::inHome(Url::fileURL("/Users/ann", DirectoryHint::isDirectory), opener);
    ASSERT_TRUE(known.trashDirectoryURL.has_value());
    EXPECT_EQ(known.trashDirectoryURL->path(), "/Users/ann/.Trash");
    EXPECT_TRUE(known.openTrash());
    const SystemTrashAccess unknown = SystemTrashAccess::inHome(std::nullopt, opener);
    EXPECT_FALSE(unknown.trashDirectoryURL.has_value());
    EXPECT_FALSE(unknown.openTrash());
    // One entry in total: the access without a home folder never reached the opener.
    EXPECT_EQ(opened, std::vector<std::string>{"/Users/ann/.Trash"});

    // Here the folder is known but the opener refuses, and its answer is passed on.
    const SystemTrashAccess refused = SystemTrashAccess::inHome(Url::fileURL("/Users/ann", DirectoryHint::isDirectory),
                                                                [](const Url&) { return false; });
    EXPECT_FALSE(refused.openTrash());
}

} // namespace
} // namespace zelmar
