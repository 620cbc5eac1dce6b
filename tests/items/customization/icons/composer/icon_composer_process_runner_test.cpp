#include "items/customization/icons/composer/icon_composer_process_runner.h"

#include "foundation/unique_fd.h"
#include "platform/linux/processes/linux_child_processes.h"
#include "support/temporary_folder.h"
#include "support/waiting_executor.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using UniqueProcess = UniqueFd;

struct RunOutcome {
    bool isDone = false;
    bool wasCancelled = false;
    std::optional<Expected<IconComposerProcessResult, Error>> result;
};

Task<void> capture(Task<Expected<IconComposerProcessResult, Error>> run, RunOutcome* outcome) {
    try {
        outcome->result = co_await std::move(run);
    } catch (const CancellationError&) {
        outcome->wasCancelled = true;
    }
    outcome->isDone = true;
}

class IconComposerProcessRunnerTest : public ::testing::Test {
protected:
    // A fixture exporter: a shell script with `body`.
    Url script(const std::string& name, const std::string& body) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return Url::fileURL(path.string());
    }
    TaskHandle<void> start(const Url& executable, std::vector<std::string> arguments, Duration timeout = 30s) {
        auto wait = [clock = &clock_](Duration duration) {
            return sleepUntil(*clock, clock->continuousNow() + duration);
        };
        return spawn(main_, capture(runIconComposerProcess({&processes_, &main_, &clock_}, executable,
                                                           std::move(arguments), timeout, std::move(wait)),
                                    &outcome_));
    }
    void finish() {
        ASSERT_TRUE(main_.runUntil([this] { return outcome_.isDone; }));
    }
    // A process descriptor of the process whose pid the fixture writes to `pidFile` (the fixture
    // renames the file into place once written), waited for through the folder's events.
    UniqueProcess watchProcess(const std::string& pidFile) {
        main_.drain();
        const int events = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(events, folder_.path().c_str(), IN_MOVED_TO);
        pollfd ready{events, POLLIN, 0};
        while (!fs::exists(folder_ / pidFile) && ::poll(&ready, 1, 20000) > 0) {
            char buffer[4096];
            [[maybe_unused]] const ssize_t drained = ::read(events, buffer, sizeof buffer);
        }
        ::close(events);
        pid_t pid = 0;
        std::ifstream(folder_ / pidFile) >> pid;
        return UniqueProcess(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    }
    // Whether the process has ended, waiting a generous while for a signal already sent to land.
    static bool hasEnded(const UniqueProcess& process, int milliseconds = 10000) {
        pollfd ended{process.get(), POLLIN, 0};
        return process.isValid() && ::poll(&ended, 1, milliseconds) == 1;
    }

    test_support::TemporaryFolder folder_;
    LogCapture logs_;
    test_support::WaitingExecutor main_;
    ManualClock clock_;
    platform::LinuxChildProcesses processes_;
    RunOutcome outcome_;
};

TEST_F(IconComposerProcessRunnerTest, AFinishedCommandGivesItsStatusAndInterleavedOutput) {
    start(script("ictool", "echo out; echo err >&2; exit 2"), {"--export-image", "a b"});
    finish();
    ASSERT_TRUE(outcome_.result && *outcome_.result);
    EXPECT_EQ(**outcome_.result, (IconComposerProcessResult{2, "out\nerr\n"}));
    EXPECT_EQ(logs_.messages("items"),
              std::vector<std::string>{"Icon Composer command " + (folder_ / "ictool").string() +
                                       " [\"--export-image\", \"a b\"] exited with status 2: out\nerr\n"});
}

TEST_F(IconComposerProcessRunnerTest, OnlyTheLastSixtyFourKibibytesAreKept) {
    std::string big(100000 - 3, 'a');
    big.replace(100000 - 65536 - 2, 3, "\xE2\x82\xAC");
    std::ofstream(folder_ / "big.txt", std::ios::binary) << big << "zzz";
    start(script("ictool", "cat '" + (folder_ / "big.txt").string() + "'"), {});
    finish();
    ASSERT_TRUE(outcome_.result && *outcome_.result);
    const std::string& output = (*outcome_.result)->output;
    EXPECT_TRUE(output.starts_with("\xEF\xBF\xBD"
                                   "aaa"))
        << output.substr(0, 8);
    EXPECT_EQ(output.size(), 3 + 65535u) << "the last byte of the cut character is replaced";
    EXPECT_TRUE(output.ends_with("azzz"));
}

TEST_F(IconComposerProcessRunnerTest, ADescendantHoldingThePipeTimesOutAndTheWholeGroupIsKilled) {
    const std::string pid = (folder_ / "pid").string();
    start(script("ictool", "trap '' TERM; sleep 1000 & echo $! > '" + pid + ".new'; mv '" + pid + ".new' '" + pid +
                               "'; echo started; exit 0"),
          {});
    const UniqueProcess descendant = watchProcess("pid");
    ASSERT_TRUE(descendant.isValid());
    clock_.advance(29s);
    main_.drain();
    EXPECT_FALSE(outcome_.isDone);
    clock_.advance(1s);
    main_.drain();
    EXPECT_FALSE(outcome_.isDone);
    EXPECT_FALSE(hasEnded(descendant, 0));
    clock_.advance(kIconComposerKillGrace);
    finish();
    EXPECT_TRUE(hasEnded(descendant));
    ASSERT_TRUE(outcome_.result && !*outcome_.result);
    EXPECT_EQ(outcome_.result->error().domain, IconComposerProcessError::domain);
    EXPECT_EQ(outcome_.result->error().description, "Icon Composer did not finish within the allowed time.");
    ASSERT_FALSE(logs_.messages("items").empty());
    EXPECT_TRUE(logs_.messages("items").back().starts_with("Icon Composer command " + (folder_ / "ictool").string() +
                                                           " [] failed: "))
        << logs_.messages("items").back();
}

TEST_F(IconComposerProcessRunnerTest, CancellingTheTaskStopsTheCommandNoEarlierThanTheKillStep) {
    const std::string pid = (folder_ / "pid").string();
    auto handle =
        start(script("ictool", "echo $$ > '" + pid + ".new'; mv '" + pid + ".new' '" + pid + "'; exec sleep 1000"), {});
    const UniqueProcess command = watchProcess("pid");
    ASSERT_TRUE(command.isValid());
    handle.cancel();
    main_.drain();
    EXPECT_TRUE(hasEnded(command));
    main_.drain();
    EXPECT_FALSE(outcome_.isDone);
    clock_.advance(kIconComposerKillGrace);
    finish();
    EXPECT_TRUE(outcome_.wasCancelled);
    ASSERT_EQ(logs_.entries().size(), 1u);
    EXPECT_EQ(logs_.entries()[0].level, LogLevel::debug);
    EXPECT_EQ(logs_.entries()[0].message, "Cancelled Icon Composer command " + (folder_ / "ictool").string() + " []");
}

TEST_F(IconComposerProcessRunnerTest, NothingIsLaunchedForAZeroTimeOutOrACancelledTask) {
    const Url marker = script("ictool", "touch '" + (folder_ / "ran").string() + "'");
    start(marker, {}, 0s);
    finish();
    ASSERT_TRUE(outcome_.result && !*outcome_.result);
    EXPECT_EQ(outcome_.result->error().code, IconComposerProcessError::timedOut);

    logs_.clear();
    RunOutcome cancelled;
    auto handle = spawn(main_, capture(runIconComposerProcess({&processes_, &main_, &clock_}, marker, {}, 30s,
                                                              [](Duration) -> Task<void> { co_return; }),
                                       &cancelled));
    handle.cancel();
    ASSERT_TRUE(main_.runUntil([&] { return cancelled.isDone; }));
    EXPECT_TRUE(cancelled.wasCancelled);
    EXPECT_TRUE(logs_.messages().empty());
    EXPECT_FALSE(fs::exists(folder_ / "ran"));
}

TEST_F(IconComposerProcessRunnerTest, AMissingExecutableFailsAtOnce) {
    start(Url::fileURL((folder_ / "missing").string()), {"--help"});
    finish();
    ASSERT_TRUE(outcome_.result && !*outcome_.result);
    EXPECT_EQ(outcome_.result->error().domain, ErrorDomain::posix);
    EXPECT_EQ(outcome_.result->error().code, ENOENT);
}

} // namespace
} // namespace zelmar
