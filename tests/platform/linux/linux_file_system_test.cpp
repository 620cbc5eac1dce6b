/*
 * Runs LinuxFileSystem against real files, pipes, links and locks in temporary folders, then
 * against a FUSE folder that hangs. The plain tests build a small tree, make a call, and compare
 * the returned error's domain and errno with the one expected. The hanging tests skip where the
 * folder cannot be mounted, and otherwise tell a timely failure from a blocked call by the
 * deadline given to the constructor: a tiny one must expire, while an hour-long one must be cut
 * short by something else. Several depend on order, since a read must already be waiting before
 * the quit or the second read is tried.
 */
#include "platform/linux/linux_file_system.h"

#include "foundation/async/executors/main_thread.h"

#include "foundation/async/executors/outside_calls.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

// The limit is inclusive: "contents" is 8 bytes, so a limit of 8 reads it whole, while 7 fails
// with EFBIG rather than returning the first 7 bytes.
TEST(LinuxFileSystem, ReadFileReadsRegularFilesUpToTheirLimit) {
    TemporaryFolder folder;
    std::ofstream(folder / "file") << "contents";
    LinuxFileSystem files;
    const auto read = files.readFile((folder / "file").string(), 8);
    ASSERT_TRUE(read) << read.error().debugDescription();
    EXPECT_EQ(std::string(read->begin(), read->end()), "contents");
    const auto over = files.readFile((folder / "file").string(), 7);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is(ErrorDomain::posix, EFBIG));
}

// A plain blocking open of the pipe would wait for a writer that does not exist here, and
// /dev/zero has no end, so both have to be refused by their kind before any content is read.
TEST(LinuxFileSystem, ReadFileRefusesEverythingButRegularFilesWithoutBlocking) {
    TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    // The symlink itself is no obstacle, as readFile judges what it leads to: a character device,
    // hence EINVAL and not a link error.
    std::filesystem::create_symlink("/dev/zero", folder / "zero");
    const std::pair<std::string, int> cases[] = {
        {"fifo", EINVAL},
        {"zero", EINVAL},
        {"folder", EISDIR},
    };
    LinuxFileSystem files;
    for (const auto& [name, errnum] : cases) {
        const auto read = files.readFile((folder / name).string(), 1024);
        ASSERT_FALSE(read) << name;
        EXPECT_TRUE(read.error().is(ErrorDomain::posix, errnum)) << name << " " << read.error().debugDescription();
    }
}

TEST(LinuxFileSystem, FoldersAreMadeWithTheirParentsWhetherFlushedOrNotAndAFileInTheWayIsRefused) {
    using Make = Expected<void, Error> (LinuxFileSystem::*)(const std::string&);
    // Both methods share one signature, so a member pointer puts them through identical checks;
    // the name in each pair only labels failures.
    for (const auto& [name, make] :
         {std::pair<const char*, Make>{"flushed", &LinuxFileSystem::makeDirectories},
          std::pair<const char*, Make>{"transient", &LinuxFileSystem::makeTransientDirectories}}) {
        // A new folder for each pass keeps the second method from finding the directories the
        // first one made.
        TemporaryFolder folder;
        LinuxFileSystem files;
        const std::string nested = (folder / "cache" / "zelmarvek").string();
        EXPECT_TRUE((files.*make)(nested)) << name;
        EXPECT_TRUE(std::filesystem::is_directory(nested)) << name;
        // Making the same path again has to succeed, so callers need not check for the folder
        // first.
        EXPECT_TRUE((files.*make)(nested)) << name << ": an existing folder is fine";
        std::ofstream(folder / "file") << "";
        // The parent here is a regular file, so nothing can be made below it and the error is
        // ENOTDIR.
        const Expected<void, Error> inTheWay = (files.*make)((folder / "file" / "below").string());
        ASSERT_FALSE(inTheWay) << name;
        EXPECT_EQ(inTheWay.error().code, ENOTDIR) << name;
    }
}

// A path with a NUL in it (an outside URL can encode one) would reach the system cut short, naming
// the item before the NUL: every call refuses it instead and the item is left alone.
TEST(LinuxFileSystem, APathWithANulNamesNoItem) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "kept");
    std::ofstream(folder / "kept" / "file") << "x";
    // The NUL is added as a one-character std::string because a "\0" literal would be taken as an
    // empty C string and add nothing. Read as a C string, the result ends at "kept", which is an
    // existing folder.
    const std::string cut = (folder / "kept").string() + std::string(1, '\0') + "/elsewhere";
    const std::string cutFile = (folder / "kept" / "file").string() + std::string(1, '\0') + ".other";
    LinuxFileSystem files;
    // Success and any other errno both count as not refused, so a call that merely fails to find
    // the item does not pass.
    const auto refused = [](const auto& result) { return !result && result.error().is(ErrorDomain::posix, EINVAL); };
    EXPECT_TRUE(refused(files.stat(cut, StatLinks::follow)));
    EXPECT_TRUE(refused(files.readLink(cut)));
    EXPECT_TRUE(refused(files.listDirectory(cut)));
    EXPECT_TRUE(refused(files.readFile(cutFile, 100)));
    // This call returns a plain string and has no way to report an error, so its refusal is to
    // hand the path back unchanged, NUL included.
    EXPECT_EQ(files.resolvingSymlinks(cut), cut);
    EXPECT_TRUE(refused(files.removeItem(cut)));
    EXPECT_TRUE(refused(files.unlink(cutFile)));
    EXPECT_TRUE(refused(files.rename(cutFile, (folder / "moved").string())));
    EXPECT_TRUE(refused(files.writeAtomically(cutFile, Bytes{1})));
    // Had the path been cut short, removeItem would have taken the folder, and unlink or rename
    // the file.
    EXPECT_TRUE(std::filesystem::exists(folder / "kept" / "file"));
    EXPECT_EQ(std::filesystem::file_size(folder / "kept" / "file"), 1U);
}

// A folder just made by this process belongs to its effective user, which gives a known owner to
// compare with.
TEST(LinuxFileSystem, StatReportsTheOwner) {
    TemporaryFolder folder;
    LinuxFileSystem files;
    const auto status = files.stat(folder.path().string(), StatLinks::noFollow);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->owner, ::geteuid());
}

// A lock file has to be a regular file with a single name, owned by the caller and reached without
// a final symlink; each entry breaks one of these rules and expects its own errno.
TEST(LinuxFileSystem, LockFileRefusesFilesItCannotTrust) {
    TemporaryFolder folder;
    std::ofstream(folder / "target") << "";
    std::filesystem::create_symlink(folder / "target", folder / "link");
    std::filesystem::create_symlink(folder / "missing", folder / "dangling");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::ofstream(folder / "linked") << "";
    // The second name raises the link count of "linked" to 2, which is what gets it refused
    // although its kind and owner are fine.
    std::filesystem::create_hard_link(folder / "linked", folder / "second-link");
    std::ofstream(folder / "foreign") << "";
    // Giving a file to another user takes root, so the ownership case is added only when the chown
    // worked; other runs check the remaining five.
    const bool canGiveAway = ::getuid() == 0 && ::chown((folder / "foreign").c_str(), 65534, 65534) == 0;
    std::vector<std::pair<std::string, int>> cases = {
        {"link", ELOOP}, {"dangling", ELOOP}, {"fifo", EACCES}, {"folder", EISDIR}, {"linked", EACCES},
    };
    if (canGiveAway) {
        cases.emplace_back("foreign", EACCES);
    }
    LinuxFileSystem files;
    for (const auto& [name, errnum] : cases) {
        const auto lock = files.lockFile((folder / name).string());
        ASSERT_FALSE(lock) << name;
        EXPECT_TRUE(lock.error().is(ErrorDomain::posix, errnum)) << name << " " << lock.error().debugDescription();
    }
    // Opening the dangling link with creation allowed could have made its target, so the refusal
    // also has to leave nothing behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The result of lockFile has three outcomes: an error, a success without a value when someone else
// holds the lock, and a success with the held lock.
TEST(LinuxFileSystem, LockFileCreatesAPrivateFileAndExcludesEveryOtherHolderUntilReleased) {
    TemporaryFolder folder;
    const std::string path = (folder / "owner.lock").string();
    LinuxFileSystem files;
    auto first = files.lockFile(path);
    // Both layers are checked, because a success alone could also mean that the file is held
    // elsewhere.
    ASSERT_TRUE(first && *first) << (first ? "" : first.error().debugDescription());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Another open file of the same process is another holder too.
    const auto second = files.lockFile(path);
    ASSERT_TRUE(second);
    // Being held is an ordinary answer and not a failure, so the call succeeds with an empty
    // optional.
    EXPECT_FALSE(second->has_value());
    // The lock ends with release() even though the object in first lives on, which is why the
    // third attempt can succeed.
    EXPECT_TRUE((*first)->release());
    EXPECT_FALSE((*first)->isHeld());
    const auto third = files.lockFile(path);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->has_value());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(LinuxFileSystem, LockFileOfAProcessThatDiesIsFreeAgain) {
    TemporaryFolder folder;
    const std::string path = (folder / "owner.lock").string();
    // The pipe orders the two processes: the parent's read returns only after the child has tried
    // for the lock, so no sleep is needed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child keeps the lock by staying in pause() until it is killed. The _exit after it keeps
    // the child from ever returning into the test runner.
    if (child == 0) {
        LinuxFileSystem files;
        auto lock = files.lockFile(path);
        const char held = lock && *lock ? 'y' : 'n';
        (void)::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    // The parent has closed its own write end, so a child that dies before writing gives end of
    // file, a read of 0, instead of a wait without end.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    LinuxFileSystem files;
    const auto whileAlive = files.lockFile(path);
    ASSERT_TRUE(whileAlive);
    EXPECT_FALSE(whileAlive->has_value());
    ::kill(child, SIGKILL);
    int status = 0;
    // kill() only sends the signal. Waiting for the child ensures that its descriptors are closed,
    // and with them the lock, before the next attempt.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto afterDeath = files.lockFile(path);
    ASSERT_TRUE(afterDeath);
    EXPECT_TRUE(afterDeath->has_value());
}

// Every read of an item on a file system that hangs (a network or FUSE folder) ends at the read
// deadline with ETIMEDOUT, the folder's resolution with the path as given; the reads go on waiting
// unwaited for.
TEST(LinuxFileSystem, EveryReadOfAFolderThatHangsEndsAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    const std::string folder = hanging.path().string();
    const std::string file = folder + "/file";
    const LinuxFileSystem files(std::chrono::milliseconds(50));
    // Maps success, and any error outside the posix domain, to 0, so that neither can be mistaken
    // for ETIMEDOUT.
    const auto failure = [](const auto& read) {
        return read || read.error().domain != ErrorDomain::posix ? 0 : static_cast<int>(read.error().code);
    };
    std::array<std::uint8_t, 16> value{};
    // Wrapping each call as a function returning an errno lets one loop check results of different
    // types; nameMax carries its errno in a field and needs no conversion.
    const std::pair<const char*, std::function<int()>> reads[] = {
        {"stat", [&] { return failure(files.stat(file, StatLinks::follow)); }},
        {"stat of the folder without links", [&] { return failure(files.stat(folder, StatLinks::noFollow)); }},
        {"readLink", [&] { return failure(files.readLink(file)); }},
        {"listDirectory", [&] { return failure(files.listDirectory(folder)); }},
        {"readFile", [&] { return failure(files.readFile(file, 1024)); }},
        {"getExtendedAttribute",
         [&] { return failure(files.getExtendedAttribute(file, "com.apple.FinderInfo", value)); }},
        {"getExtendedAttribute's length",
         [&] { return failure(files.getExtendedAttribute(file, "com.apple.FinderInfo", {})); }},
        {"nameMax", [&] { return files.nameMax(folder).error; }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(), ETIMEDOUT);
    }
    // Resolution has no error to return, so a hang shows only as the path coming back as it was
    // given.
    EXPECT_EQ(files.resolvingSymlinks(file), file);
    EXPECT_TRUE(hanging.asked());
    const auto read = files.readFile(file, 1024);
    ASSERT_FALSE(read);
    // The message counts whole seconds, so the 50 millisecond deadline reads as 0.
    EXPECT_EQ(read.error().localizedDescription(), "The file did not answer within 0 seconds.");
}

// Every change of a folder that hangs (renames, folders made and removed, removals, copies, atomic
// writes) ends at the deadline too, saying that the file could not be written.
TEST(LinuxFileSystem, EveryChangeOfAFolderThatHangsEndsAtTheDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    const std::string folder = hanging.path().string();
    // With a deadline of zero each change may give up at once, so the ten cases add hardly any
    // waiting.
    LinuxFileSystem files(std::chrono::milliseconds(0));
    const std::pair<const char*, std::function<Expected<void, Error>()>> changes[] = {
        {"writeAtomically",
         [&] {
             return files.writeAtomically(folder + "/written", Bytes{1, 2, 3});
         }},
        {"rename", [&] { return files.rename(folder + "/renamed", folder + "/to"); }},
        {"renameExclusive", [&] { return files.renameExclusive(folder + "/moved", folder + "/to"); }},
        {"makeDirectory", [&] { return files.makeDirectory(folder + "/made", 0755); }},
        {"makeDirectories", [&] { return files.makeDirectories(folder + "/made/below"); }},
        {"makeTransientDirectories", [&] { return files.makeTransientDirectories(folder + "/transient"); }},
        {"removeDirectory", [&] { return files.removeDirectory(folder + "/emptied"); }},
        {"unlink", [&] { return files.unlink(folder + "/unlinked"); }},
        {"removeItem", [&] { return files.removeItem(folder + "/removed"); }},
        {"copyItem", [&] { return files.copyItem(folder + "/original", folder + "/copy"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const Expected<void, Error> changed = change();
        ASSERT_FALSE(changed);
        EXPECT_TRUE(changed.error().is(ErrorDomain::posix, ETIMEDOUT)) << changed.error().debugDescription();
        // Changes word the timeout differently from reads, though both carry the same ETIMEDOUT.
        EXPECT_EQ(changed.error().localizedDescription(),
                  "The file could not be written: it did not answer within 0 seconds.");
    }
    // ETIMEDOUT alone does not prove that the deadline did it; the folder must also still be
    // hanging after the last change.
    EXPECT_TRUE(hanging.hangs()) << "a change waited for the folder until it gave up";
}

// Once a read of a path was given up, a read of that path or below it fails at once while the given-up
// read still waits, whatever the deadline of the file system it goes through: it would only wait at
// the same place. Paths beside it are read as ever.
TEST(LinuxFileSystem, AReadAtOrBelowAPathWhoseReadWasGivenUpFailsAtOnce) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    const std::string share = (hanging.path() / "Share").string();
    const LinuxFileSystem quick(std::chrono::milliseconds(50));
    // This read leaves the given-up entry that the rest of the test relies on, so it has to time
    // out before the patient file system is used.
    const auto stat = quick.stat(share, StatLinks::follow);
    ASSERT_FALSE(stat);
    ASSERT_TRUE(stat.error().is(ErrorDomain::posix, ETIMEDOUT));

    // A separate object with an hour to wait: its reads can fail promptly only if the given-up
    // read is known across file systems.
    const LinuxFileSystem patient(std::chrono::hours(1));
    const auto failure = [](const auto& read) {
        return read || read.error().domain != ErrorDomain::posix ? 0 : static_cast<int>(read.error().code);
    };
    // The cases cover the path itself, the same path with a trailing slash, and items below it
    // that were never asked for before.
    const std::pair<const char*, std::function<int()>> reads[] = {
        {"stat", [&] { return failure(patient.stat(share, StatLinks::noFollow)); }},
        {"stat with a trailing slash", [&] { return failure(patient.stat(share + "/", StatLinks::follow)); }},
        {"readFile below", [&] { return failure(patient.readFile(share + "/Notes/report.txt", 1024)); }},
        {"listDirectory", [&] { return failure(patient.listDirectory(share)); }},
        {"nameMax", [&] { return patient.nameMax(share + "/Notes").error; }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(), ETIMEDOUT);
    }
    EXPECT_EQ(patient.resolvingSymlinks(share + "/Notes"), share + "/Notes");
    EXPECT_TRUE(hanging.hangs()) << "a read waited for the folder until it gave up";

    // A folder elsewhere shows that the refusal stays with the given-up path and does not spread
    // to other reads of the same object.
    const test_support::TemporaryFolder beside;
    EXPECT_TRUE(patient.stat(beside.path().string(), StatLinks::follow));
    EXPECT_TRUE(patient.stat((beside.path() / "..").string(), StatLinks::follow));
}

// A quit does not wait on a read of a file system that hangs, however far its deadline is: the read
// the quit found waiting ends within a moment.
TEST(LinuxFileSystem, AReadOfAFolderThatHangsEndsWhenTheProgramQuits) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The read is made off the main thread, where only the quit cuts its wait short.
    ASSERT_TRUE(onMainThread());
    // The hour is far beyond the minute allowed below, so a read that ends in time was ended by
    // the quit and not by its deadline.
    const LinuxFileSystem files(std::chrono::hours(1));
    const std::string file = (hanging.path() / "file").string();
    // What the read failed with; none when it read something.
    std::future<std::optional<Error>> read = std::async(std::launch::async, [&]() -> std::optional<Error> {
        const Expected<Bytes, Error> contents = files.readFile(file, 1024);
        return contents ? std::nullopt : std::optional(contents.error());
    });
    // The request must have reached the folder before the quit begins; otherwise the test would
    // not cover a read that is already waiting.
    ASSERT_TRUE(hanging.asked());

    const QuittingScope quitting;
    // The bounded wait turns a read that ignores the quit into a failure here, where get() would
    // block without limit.
    ASSERT_EQ(read.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "the quit waits on the read";
    const std::optional<Error> failure = read.get();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is(ErrorDomain::posix, ETIMEDOUT)) << failure->debugDescription();
}

// The main thread answers the user: its first read of a folder that hangs is given up long before the
// read deadline, and the program goes on. Off the main thread a read keeps its deadline.
TEST(LinuxFileSystem, AFirstReadOnTheMainThreadOfAFolderThatHangsDoesNotWaitForTheDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    ASSERT_TRUE(onMainThread());
    const LinuxFileSystem files(std::chrono::hours(1));
    // This read has the same deadline and folder as the listing below, so the thread it runs on is
    // what sets the two apart.
    std::future<bool> elsewhere = std::async(std::launch::async, [&] {
        return files.readFile((hanging.path() / "Elsewhere.txt").string(), 1024).has_value();
    });
    ASSERT_TRUE(hanging.asked());

    // "Share" is neither at nor below "Elsewhere.txt", so the listing cannot fail through an
    // earlier given-up path.
    const auto listing = files.listDirectory((hanging.path() / "Share").string());
    ASSERT_FALSE(listing);
    EXPECT_TRUE(listing.error().is(ErrorDomain::posix, ETIMEDOUT)) << listing.error().debugDescription();
    EXPECT_TRUE(hanging.hangs()) << "the main thread waited for the folder until it gave up";
    // Waiting zero seconds only polls the future: timeout means that the other read is still
    // running.
    EXPECT_EQ(elsewhere.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "a read off the main thread waits up to its own deadline";
    // A future from std::async blocks in its destructor until its task ends, so the quit is needed
    // to release the other read before the test returns.
    const QuittingScope quitting;
    EXPECT_EQ(elsewhere.wait_for(std::chrono::minutes(1)), std::future_status::ready);
}

} // namespace
} // namespace zelmar::platform::linux_host
