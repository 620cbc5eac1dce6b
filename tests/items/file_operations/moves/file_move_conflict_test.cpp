/*
 * Covers what happens when a move meets an item of the same name: the wording of the question, the
 * numbered name that lets both items stay, and the move that tries such names until one is free.
 * keepBothName computes a name within a byte limit, fileNameLengthLimit gets a limit for a folder,
 * and moveKeepingBoth goes on to the next number while a name is taken. Tests on disk use files_,
 * which can be told to fail a given call for a given path. The last test checks how transfer
 * issues are joined into text.
 */
#include "items/file_operations/moves/file_move_conflict.h"

#include "foundation/logging/log_sink.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "support/file_fixture.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::FileFixture;
using namespace std::chrono_literals;

class FileMoveConflictTest : public FileFixture {
protected:
    // This rename does not overwrite, so a taken name comes back as an already-exists error, which
    // moveKeepingBoth treats as the sign to try the next number.
    FileMoveAttempt::Operation rename() {
        return [this](const Url& from, const Url& to) { return files_.renameExclusive(from.path(), to.path()); };
    }
};

TEST(FileMoveConflictMessage, SentenceFollowsTheDates) {
    const FileDate early{std::chrono::seconds(1000)};
    // One nanosecond apart, so the dates have to be compared at full precision. Rounded to seconds
    // they would be equal and give the neutral sentence.
    const FileDate late = early + 1ns;
    struct Case {
        std::optional<FileDate> source;
        std::optional<FileDate> destination;
        std::string expected;
    };
    const std::string neutral = "An item named “Report.pdf” already exists in this location. Do you want to "
                                "replace it with the one you’re moving?";
    // The first adjective describes the item already there, so a later source date yields "An
    // older item". Equal dates and a missing date both fall back to the neutral sentence.
    const Case cases[] = {
        {late, early,
         "An older item named “Report.pdf” already exists in this location. Do you want to replace it with the "
         "newer one you’re moving?"},
        {early, late,
         "A newer item named “Report.pdf” already exists in this location. Do you want to replace it with the "
         "older one you’re moving?"},
        {early, early, neutral},
        {early, std::nullopt, neutral},
    };
    for (const auto& c : cases) {
        const FileMoveConflict conflict{Url::fileURL("/a/Report.pdf"), Url::fileURL("/b/Report.pdf"), 1, c.source,
                                        c.destination};
        EXPECT_EQ(conflict.message(), c.expected);
    }
}

TEST(KeepBothName, FitsTheLimitFromTheEnds) {
    EXPECT_EQ(keepBothName("Report.pdf", 2, 255).value(), "Report 2.pdf");
    // Only the last extension is split off, so the number lands before ".gz" and ".tar" stays with
    // the base.
    EXPECT_EQ(keepBothName("archive.tar.gz", 3, 255).value(), "archive.tar 3.gz");
    EXPECT_EQ(keepBothName("Notes", 2, 255).value(), "Notes 2");

    // The full name has 251 + 4 = 255 bytes. " 2" and ".txt" need 6 of them, so the base is cut to
    // 249.
    const std::string longBase(251, 'b');
    EXPECT_EQ(keepBothName(longBase + ".txt", 2, 255).value(), std::string(249, 'b') + " 2.txt");

    // The extension alone exceeds the limit, so the base vanishes: " 2." takes 3 bytes and 252
    // bytes of the extension remain.
    const std::string longExtension(300, 'e');
    EXPECT_EQ(keepBothName("name." + longExtension, 2, 255).value(), " 2." + std::string(252, 'e'));

    // "é" is two bytes and is never cut in half.
    EXPECT_EQ(keepBothName("ééé.txt", 2, 9).value(), "é 2.txt");

    // One byte cannot hold even the " 2", so no name exists and the error carries the original
    // one.
    auto tooSmall = keepBothName("Notes", 2, 1);
    ASSERT_FALSE(tooSmall);
    EXPECT_TRUE(tooSmall.error().is(ErrorDomain::cocoa, CocoaError::fileWriteInvalidFileName));
    EXPECT_EQ(tooSmall.error().filePath, "Notes");
}

TEST_F(FileMoveConflictTest, KeepBothSkipsTakenNumbersAndReportsEach) {
    write("from/Report.pdf", "new");
    write("to/Report.pdf", "old");
    write("to/Report 2.pdf", "two");
    write("to/Report 3.pdf", "three");
    std::vector<std::string> reported;
    const TakenNameReport report = [&](const FileOperationFailure& failure, const Url&, const Url& candidate,
                                       bool expected) {
        EXPECT_TRUE(isAlreadyExistsError(failure));
        EXPECT_TRUE(expected);
        reported.push_back(candidate.lastPathComponent());
    };
    // Numbering starts at 2. Candidates 2 and 3 are refused and reported in that order, and 4 is
    // the first free one.
    ASSERT_TRUE(moveKeepingBoth(files_, url("from/Report.pdf"), url("to/Report.pdf"), rename(), report));
    EXPECT_EQ(reported, (std::vector<std::string>{"Report 2.pdf", "Report 3.pdf"}));
    EXPECT_EQ(read("to/Report 4.pdf"), "new");
    EXPECT_EQ(read("to/Report.pdf"), "old");
    EXPECT_EQ(read("to/Report 2.pdf"), "two");
}

TEST_F(FileMoveConflictTest, KeepBothStopsAtTheFirstOtherFailure) {
    write("from/a.txt", "new");
    write("to/a.txt", "old");
    // "a 2.txt" is the first candidate. It fails with EACCES and not as taken, so no further
    // number is tried and the report must stay silent.
    files_.fail("renameExclusiveTo", path("to/a 2.txt"), EACCES);
    const TakenNameReport report = [](const FileOperationFailure&, const Url&, const Url&, bool) {
        ADD_FAILURE() << "no taken name expected";
    };
    auto moved = moveKeepingBoth(files_, url("from/a.txt"), url("to/a.txt"), rename(), report);
    ASSERT_FALSE(moved);
    // The error is a variant, and std::get throws if it holds another alternative, so this also
    // checks that the failure came from a move attempt.
    const auto& failure = std::get<FileMoveAttemptFailure>(moved.error());
    EXPECT_TRUE(failure.underlyingError.is(ErrorDomain::posix, EACCES));
    EXPECT_EQ(failure.destination, url("to/a 2.txt"));
    EXPECT_EQ(read("from/a.txt"), "new");
}

TEST_F(FileMoveConflictTest, NameAtTheByteLimitStillGetsAFreeName) {
    // The name already fills 255 bytes, so the number fits only after the base shrinks from 251 to
    // 249 characters.
    const std::string name = std::string(251, 'n') + ".txt";
    write("from/" + name, "new");
    write("to/" + name, "old");
    const TakenNameReport report = [](const FileOperationFailure&, const Url&, const Url&, bool) {};
    ASSERT_TRUE(moveKeepingBoth(files_, url("from/" + name), url("to/" + name), rename(), report));
    EXPECT_EQ(read("to/" + std::string(249, 'n') + " 2.txt"), "new");
    EXPECT_EQ(read("to/" + name), "old");
}

TEST_F(FileMoveConflictTest, UnreadableNameLimitFallsBackTo255WithALogLine) {
    makeFolder("to");
    // A failed query must not stop the caller: it gets 255 and the log tells why.
    files_.fail("nameMax", path("to"), EIO);
    LogCapture capture;
    EXPECT_EQ(fileNameLengthLimit(files_, url("to", DirectoryHint::isDirectory)), 255u);
    EXPECT_EQ(capture.messages("items"),
              std::vector<std::string>{"Could not determine the file name length limit in " + path("to") +
                                       ". pathconf returned -1, errno " + std::to_string(EIO) + ". Using 255 bytes"});
}

TEST_F(FileMoveConflictTest, ConflictReadsBothDatesAndToleratesAMissingOne) {
    write("a", "x");
    // Nothing exists at the destination, so its date stays empty while the conflict is still
    // built. The 3 is passed through and not counted on disk.
    auto conflict = makeFileMoveConflict(files_, url("a"), url("missing"), 3);
    EXPECT_TRUE(conflict.sourceModificationDate);
    EXPECT_FALSE(conflict.destinationModificationDate);
    EXPECT_EQ(conflict.itemCount, 3);
}

TEST(FileTransferIssueDescription, JoinsMessagesDetailsAndIssues) {
    const auto issue = [](std::string message, std::string details) {
        return FileTransferIssue{Uuid::random(),     FileTransferIssue::Kind::direct,
                                 Url::fileURL("/d"), std::nullopt,
                                 std::nullopt,       false,
                                 std::move(message), std::move(details)};
    };
    EXPECT_EQ(issue("One", "Two").localizedDescription(), "One\nTwo");
    EXPECT_EQ(issue("One", "").localizedDescription(), "One\n");
    // A newline follows each message even when its details are empty, and a blank line separates
    // issues. "A\nb" and "C\n" therefore join with "\n\n" between them.
    EXPECT_EQ((FileTransferError{{issue("A", "b"), issue("C", "")}}).localizedDescription(), "A\nb\n\nC\n");
    EXPECT_EQ(FileTransferError{}.localizedDescription(), "");
}

} // namespace
} // namespace zelmar
