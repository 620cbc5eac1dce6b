/*
 * Checks how records found in the registry become issues for the user. A test prepares records
 * through the store, sets their phase and moves or damages files to imitate an interrupted
 * replacement, then runs the review as if from another session. The review only reports: records
 * and recovery folders stay in place until a record is retired explicitly.
 */
#include "items/file_operations/recovery/file_move_recovery_review.h"

#include "items/file_operations/recovery/file_move_recovery_store.h"

#include "foundation/logging/log_sink.h"
#include "support/file_fixture.h"

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::FileFixture;
using Phase = FileMoveRecoveryRecord::Phase;
using Kind = FileTransferIssue::Kind;

class RecoveryReviewTest : public FileFixture {
protected:
    // Leaves a saved record in the given phase without performing the replacement, so a test must
    // move the files itself if the phase implies that they moved.
    FileMoveRecoveryRecord prepared(const std::string& name, Phase phase) {
        write("src/" + name, "new");
        write("dst/" + name, "old");
        auto record = store_.prepare(url("src/" + name), url("dst/" + name));
        EXPECT_TRUE(record);
        record->phase = phase;
        EXPECT_TRUE(store_.save(*record));
        return *record;
    }
    // Does by hand what a replacement does first: it moves the original from the destination into
    // the recovery folder.
    void park(const FileMoveRecoveryRecord& record) {
        std::filesystem::rename(record.destination.path(), record.retainedItem().path());
    }
    std::vector<FileTransferIssue> review() {
        return FileMoveRecoveryReview(store_.root(), files_).recoveryIssues(otherSession_);
    }

    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), DirectoryHint::isDirectory), files_};
    // Differs from the session stored in the records, so they count as left by another run.
    Uuid otherSession_ = Uuid::random();
};

TEST_F(RecoveryReviewTest, NoRegistryOrOnlyOtherFilesGiveNothingSilently) {
    LogCapture capture;
    EXPECT_TRUE(review().empty());
    // Each of these holds broken JSON and would give an issue if it were taken for a record. An
    // upper-case extension, a hidden temporary name, a further suffix and a bare extension all
    // rule a file out.
    write("registry/A.JSON", "{");
    write("registry/.B.json.x1Y2z3", "{");
    write("registry/C.json.tmp", "{");
    write("registry/.json", "{");
    EXPECT_TRUE(review().empty());
    EXPECT_TRUE(capture.entries().empty());
}

TEST_F(RecoveryReviewTest, RecordsOfAnEarlierRunBecomeIssuesInPathOrder) {
    auto first = prepared("one.txt", Phase::installed);
    auto second = prepared("two.txt", Phase::installing);
    park(second);
    auto issues = review();
    ASSERT_EQ(issues.size(), 2u);
    // Record files are named by random identifiers, so which of the two sorts first changes from
    // run to run.
    const bool firstSortsFirst = store_.recordURL(first).path() < store_.recordURL(second).path();
    const auto& installed = firstSortsFirst ? issues[0] : issues[1];
    const auto& interrupted = firstSortsFirst ? issues[1] : issues[0];

    EXPECT_EQ(installed.id, first.id);
    EXPECT_EQ(installed.kind, Kind::interrupted);
    EXPECT_EQ(installed.message,
              "A replacement completed, but its recovery folder may still contain items awaiting cleanup.");
    EXPECT_EQ(installed.recoveryURL, first.directory);
    EXPECT_EQ(installed.recoveryRecordURL, store_.recordURL(first));
    EXPECT_FALSE(installed.sourceCanBeRetried);
    EXPECT_EQ(installed.details, "Source: " + path("src/one.txt") + "\nDestination: " + path("dst/one.txt") +
                                     "\nRecovery folder: " + path("dst/Zelmar Vek Recovery"));

    EXPECT_EQ(interrupted.message, "A file replacement was interrupted. Review the source, destination, and "
                                   "recovery folder before trying again.");
    // The original was parked, so the issue points at the item itself; the installed record above
    // has none left there and points at the folder.
    EXPECT_EQ(interrupted.recoveryURL, second.retainedItem());

    // Records of the running session are left out, so a replacement still in progress is not
    // reported as interrupted.
    EXPECT_TRUE(store_.recoveryIssues(FileMoveRecoveryStore::sessionID()).empty());
}

TEST_F(RecoveryReviewTest, DamagedForgedAndRenamedRecordsAreReportedNotActedOn) {
    auto record = prepared("a.txt", Phase::prepared);
    // Renaming leaves the content valid, so this issue keeps the record's identifier but refers to
    // the file where it now lies.
    std::filesystem::rename(store_.recordURL(record).path(), path("registry/renamed.json"));
    write("registry/broken.json", "{\"id\":");
    std::string forged = record.encoded();
    const std::string directory = record.directory.absoluteString();
    // The text stays well-formed JSON, but its recovery folder no longer lies beside the
    // destination, so the record is refused.
    forged.replace(forged.find(directory), directory.size(), "file:///etc/");
    write("registry/forged.json", forged);

    LogCapture capture;
    auto issues = review();
    ASSERT_EQ(issues.size(), 3u);
    for (const auto& [index, name] : {std::pair{0, "broken.json"}, std::pair{1, "forged.json"}}) {
        const auto& issue = issues[static_cast<std::size_t>(index)];
        const Url file = url(std::string("registry/") + name);
        EXPECT_EQ(issue.destination, file);
        EXPECT_EQ(issue.recoveryURL, file);
        EXPECT_EQ(issue.recoveryRecordURL, file);
        // The altered copy still contains the original's identifier, which must not be taken over
        // from a record that was refused.
        EXPECT_NE(issue.id, record.id);
        EXPECT_EQ(issue.message, "An unfinished file replacement needs review. Its recovery record could not be "
                                 "fully inspected.");
        EXPECT_TRUE(issue.details.starts_with(file.path() + "\n"));
    }
    EXPECT_EQ(issues[2].id, record.id);
    EXPECT_EQ(issues[2].recoveryRecordURL, url("registry/renamed.json"));
    // One entry for each refused file; the renamed record decodes and logs nothing.
    EXPECT_EQ(capture.messages("items").size(), 2u);
    EXPECT_TRUE(exists("dst/Zelmar Vek Recovery"));

    ASSERT_TRUE(store_.retireRecord(*issues[0].recoveryRecordURL));
    EXPECT_FALSE(exists("registry/broken.json"));
    EXPECT_TRUE(exists("registry/forged.json"));
    // With the broken file retired, the altered one comes first. It gets a new identifier in each
    // review, as none can be read from it.
    EXPECT_NE(review()[0].id, issues[1].id);
}

TEST_F(RecoveryReviewTest, UninspectableRetainedItemAddsTheReconnectNote) {
    auto record = prepared("a.txt", Phase::installing);
    park(record);
    files_.fail("stat", record.retainedItem().path(), EACCES);
    LogCapture capture;
    auto issues = review();
    ASSERT_EQ(issues.size(), 1u);
    // The item cannot be inspected, so the issue falls back to the folder that should contain it.
    EXPECT_EQ(issues[0].recoveryURL, record.directory);
    EXPECT_TRUE(issues[0].details.ends_with(
        "\nThe recovery location could not be inspected. Reconnect its volume if necessary.\nPermission denied"));
    EXPECT_EQ(capture.messages("items").size(), 1u);
}

TEST_F(RecoveryReviewTest, UnlistableRegistryIsOneIssueWithAFreshId) {
    makeFolder("registry");
    files_.fail("listDirectory", path("registry"), EACCES);
    LogCapture capture;
    const auto first = review();
    const auto second = review();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].message, "The file move recovery records could not be read.");
    EXPECT_EQ(first[0].recoveryURL, store_.root());
    // The failure concerns the whole registry, so there is no single record that could be retired.
    EXPECT_FALSE(first[0].recoveryRecordURL);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(capture.messages("items")[0],
              "Could not read recovery registry " + path("registry") + ": " + Error::posix(EACCES).debugDescription());
}

} // namespace
} // namespace zelmar
