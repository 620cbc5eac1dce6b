/*
 * Drives LinuxWorkspace with small shell scripts in place of the desktop's opener and bus caller.
 * Each script records its arguments in a file and exits with a status the test chooses, so a test
 * can check both what was launched and how the result is reported. Work moves between two manual
 * executors, main for the awaiting coroutine and waiter for waiting on the programs, and nothing
 * advances until a test runs them.
 */
#include "platform/linux/linux_workspace.h"

#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace zelmar::platform::linux_host {
namespace {

using ::testing::ElementsAre;

// Stores a task's result where a test can see it; an optional still empty means the task has not
// finished. `out` must outlive the coroutine.
template <typename T> Task<void> capture(Task<T> task, std::optional<T>* out) {
    *out = co_await std::move(task);
}

// A stand-in program that writes each argument it got on a line of its own to `arguments` and
// exits with the status in `statusFile` (`fallbackStatus` without one).
void writeRecordingProgram(const std::filesystem::path& program, const std::filesystem::path& arguments,
                           const std::filesystem::path& statusFile, int fallbackStatus) {
    // The status file is read each time the script runs, so a test can change the outcome after
    // SetUp. Arguments are appended, so several launches add up in one file.
    std::ofstream(program) << "#!/bin/sh\n"
                              "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '"
                           << arguments.string()
                           << "'; done\n"
                              "exit $(cat '"
                           << statusFile.string() << "' 2>/dev/null || echo " << fallbackStatus << ")\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// The opener succeeds unless its folder's "status" file says otherwise; the bus caller fails
// unless its "bus-status" file does.
class LinuxWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no status file the opener exits 0 and the bus caller exits 1, so by default
        // revealing falls back to the opener.
        writeRecordingProgram(opener, arguments, folder / "status", 0);
        writeRecordingProgram(busCaller, busArguments, folder / "bus-status", 1);
    }

    // A file that was never written reads as no lines, which is how a test sees that a program was
    // not launched.
    std::vector<std::string> recorded(const std::filesystem::path& file) const {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> recorded() const { return recorded(arguments); }

    // Runs the main executor and the waiter until both are idle.
    void drive() {
        // Work on one executor may queue work on the other. The sum runs both on every pass, and
        // the loop ends only after a pass in which neither did anything.
        while (main.runUntilIdle() + waiter.runUntilIdle() > 0) {
        }
    }

    // Declared first because the paths below are built from it; the workspace comes last, as it
    // needs the waiter and both program paths.
    test_support::TemporaryFolder folder;
    std::filesystem::path opener = folder / "opener";
    std::filesystem::path arguments = folder / "arguments";
    std::filesystem::path busCaller = folder / "bus-caller";
    std::filesystem::path busArguments = folder / "bus-arguments";
    ManualExecutor main{"main"};
    ManualExecutor waiter{"waiter"};
    LinuxWorkspace workspace{waiter, opener.string(), busCaller.string()};
};

TEST_F(LinuxWorkspaceTest, AURLReachesTheOpenerAsOneArgumentWhateverItHolds) {
    // If the path went through a shell, the space, semicolon, quotes and backquotes would split it
    // or run parts of it. Instead one recorded line equals the whole path.
    const std::string path = (folder / "a b; rm -rf $HOME 'quoted' `x`.txt").string();
    ASSERT_TRUE(workspace.open(Url::fileURL(path)));
    drive();
    EXPECT_THAT(recorded(), ElementsAre(path));
}

TEST_F(LinuxWorkspaceTest, TheAwaitedOpenFailsWithTheOpenersStatus) {
    std::optional<Expected<void, Error>> opened;
    // The second argument picks the overload that returns a task; the one-argument open used above
    // answers at once.
    spawn(main, capture(workspace.open(Url::fileURL("/tmp/a"), {}), &opened));
    drive();
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->has_value());

    // From here on the opener exits with 2, which is reported as a file that does not exist.
    std::ofstream(folder / "status") << 2;
    opened.reset();
    spawn(main, capture(workspace.open(Url::fileURL("/tmp/gone"), {}), &opened));
    drive();
    ASSERT_TRUE(opened.has_value() && !opened->has_value());
    EXPECT_TRUE(opened->error().is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile));
}

TEST_F(LinuxWorkspaceTest, TheWorkspaceMayGoAwayWhileAnOpenIsAwaited) {
    std::ofstream(folder / "status") << 2;
    auto transient = std::make_unique<LinuxWorkspace>(waiter, opener.string());
    std::optional<Expected<void, Error>> opened;
    spawn(main, capture(transient->open(Url::fileURL("/tmp/gone"), {}), &opened));
    // Only main runs, so the opener has been started but its exit is still to be collected on the
    // waiter when the workspace is destroyed.
    main.runUntilIdle();
    ASSERT_EQ(waiter.pendingCount(), 1u) << "the open waits for the opener on the waiter";

    transient.reset();
    drive();

    ASSERT_TRUE(opened.has_value() && !opened->has_value());
    // The message names the opener's path, so the pending open must still have that text after its
    // workspace is gone.
    EXPECT_EQ(opened->error().description, opener.string() + " could not open the item (status 2).");
}

TEST_F(LinuxWorkspaceTest, RevealingAsksTheFileManagerToShowTheItems) {
    std::ofstream(folder / "bus-status") << 0;
    // The comma in the first name has to arrive as %2C, because a bare comma separates the
    // elements of the array argument.
    workspace.revealInFileViewer({Url::fileURL("/data/one/a,b.txt"), Url::fileURL("/data/two/c.txt")});
    drive();
    EXPECT_THAT(recorded(busArguments),
                ElementsAre("--session", "--type=method_call", "--print-reply", "--dest=org.freedesktop.FileManager1",
                            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                            "array:string:file:///data/one/a%2Cb.txt,file:///data/two/c.txt", "string:"));
    EXPECT_THAT(recorded(), ::testing::IsEmpty());
}

TEST_F(LinuxWorkspaceTest, WithoutAFileManagerRevealingOpensEachHoldingFolderOnce) {
    // The first two items share a folder, and "two/../three" is reduced to "three", so three items
    // lead to two launches.
    const std::vector<Url> items{Url::fileURL("/data/one/a.txt"), Url::fileURL("/data/one/b.txt"),
                                 Url::fileURL("/data/two/../three/c.txt")};
    workspace.revealInFileViewer(items);
    drive();
    EXPECT_THAT(recorded(), ElementsAre("/data/one", "/data/three"));

    // Nor when no bus caller can start.
    std::filesystem::remove(arguments);
    LinuxWorkspace noBus{waiter, opener.string(), (folder / "no-such-caller").string()};
    noBus.revealInFileViewer(items);
    drive();
    EXPECT_THAT(recorded(), ElementsAre("/data/one", "/data/three"));
}

TEST_F(LinuxWorkspaceTest, AnOpenerThatCannotStartIsARefusal) {
    LinuxWorkspace missing{waiter, (folder / "no-such-opener").string()};
    // The failure is returned directly, without running an executor, because the program never
    // started.
    EXPECT_FALSE(missing.open(Url::fileURL("/tmp/a")));
}

} // namespace
} // namespace zelmar::platform::linux_host
