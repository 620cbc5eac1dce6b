#include "docktile/service/zelmar_dock_tile_service.h"

#include "docktile/shared/dock_tile_access_handshake.h"
#include "support/docktile/dock_tile_processes.h"
#include "support/temporary_folder.h"

#include "foundation/logging/log_sink.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int sandboxed(pid_t, const char*, int) {
    return 1;
}

int notSandboxed(pid_t, const char*, int) {
    return 0;
}

// Replies as they come from the service's threads.
class Replies {
public:
    std::function<void(bool)> launch() {
        return [this](bool accepted) {
            std::lock_guard lock(mutex_);
            launches_.push_back(accepted);
            changed_.notify_all();
        };
    }
    std::function<void(std::int32_t, bool)> exit() {
        return [this](std::int32_t status, bool signalled) {
            std::lock_guard lock(mutex_);
            exits_.emplace_back(status, signalled);
            changed_.notify_all();
        };
    }
    std::vector<std::pair<std::int32_t, bool>> exits(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Generous: a worker spinning to its CPU bound shares the processors with the other tests.
        changed_.wait_for(lock, 60s, [&] { return exits_.size() >= count; });
        return exits_;
    }
    std::vector<bool> launches() {
        std::lock_guard lock(mutex_);
        return launches_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> launches_;
    std::vector<std::pair<std::int32_t, bool>> exits_;
};

class ZelmarDockTileServiceTest : public ::testing::Test {
protected:
    ZelmarDockTileServiceTest() {
        // A worker that copies its standard input to its output and then waits to be killed, or ends
        // with status 3 once its handshake arrived, for an application named so.
        worker_ = folder_ / "worker";
        std::ofstream(worker_)
            << "#!/bin/sh\ncase \"$1\" in */exits-3) head -c 1 >/dev/null; exit 3;; esac\ncat\nexec sleep 600\n";
        fs::permissions(worker_, fs::perms::owner_all);
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        outputRead_ = UniqueFd(ends[0]);
        outputWrite_ = UniqueFd(ends[1]);
        diagnostics_ = UniqueFd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        service_ = makeService(&sandboxed);
    }

    std::shared_ptr<ZelmarDockTileService> makeService(SandboxCheck check) {
        library_ = SandboxLibrary().replacing("sandbox_check", reinterpret_cast<void*>(check));
        return ZelmarDockTileService::create({.workerExecutable = worker_.string(), .sandbox = &library_});
    }

    void launch(const std::string& path, const std::string& token = "token") {
        service_->launch(path, token, outputWrite_.get(), diagnostics_.get(), replies_.launch());
    }

    Bytes readOutput(std::size_t count) {
        Bytes bytes(count);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(outputRead_.get(), bytes.data() + done, count - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
        return bytes;
    }

    test_support::TemporaryFolder folder_;
    fs::path worker_;
    UniqueFd outputRead_;
    UniqueFd outputWrite_;
    UniqueFd diagnostics_;
    SandboxLibrary library_;
    std::shared_ptr<ZelmarDockTileService> service_;
    Replies replies_;
};

TEST_F(ZelmarDockTileServiceTest, TheWorkerReceivesItsHandshakeAndAStopIsReportedAsRequested) {
    LogCapture log;
    launch("/Applications/Tiles.app", "the-token");
    EXPECT_EQ(replies_.launches(), (std::vector<bool>{true}));
    EXPECT_EQ(readOutput(8 + 9), DockTileAccessHandshake::encode("the-token"));
    service_->waitForExit(replies_.exit());
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}}));
    service_->stop();
    EXPECT_EQ(replies_.exits(2), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}, {SIGKILL, true}}));
    const std::vector<std::string> messages = log.messages("DockTile");
    EXPECT_NE(
        std::find_if(messages.begin(), messages.end(),
                     [](const std::string& m) { return m.ends_with("stopped after an explicit termination request"); }),
        messages.end());
    // The exit is recorded: later waits get it at once.
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(3).back(), (std::pair<std::int32_t, bool>{SIGKILL, true}));
}

TEST_F(ZelmarDockTileServiceTest, AWorkerThatEndsByItselfReportsItsStatusToEveryWait) {
    launch("/Applications/exits-3");
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{3, false}}));
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(2), (std::vector<std::pair<std::int32_t, bool>>{{3, false}, {3, false}}));
}

TEST_F(ZelmarDockTileServiceTest, AConnectionGetsOneLaunchAndASecondKillsTheFirstWorker) {
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}}));
    launch("/Applications/Tiles.app");
    service_->waitForExit(replies_.exit());
    launch("/Applications/Tiles.app");
    EXPECT_EQ(replies_.launches(), (std::vector<bool>{true, false}));
    EXPECT_EQ(replies_.exits(2), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}, {SIGKILL, true}}));
}

TEST_F(ZelmarDockTileServiceTest, BadParametersAndAMissingSandboxStartNothing) {
    struct Case {
        const char* name;
        std::string path;
        std::string token;
        bool sandboxed = true;
        bool accepted = false;
    };
    const std::vector<Case> cases{
        {"relative path", "Applications/Tiles.app", "token"},
        {"NUL in the path", std::string("/Applications/T\0.app", 20), "token"},
        {"empty token", "/Applications/Tiles.app", ""},
        {"token too long", "/Applications/Tiles.app", std::string(4097, 't')},
        {"not sandboxed", "/Applications/Tiles.app", "token", false},
        {"longest token", "/Applications/Tiles.app", std::string(4096, 't'), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_ = makeService(c.sandboxed ? &sandboxed : &notSandboxed);
        Replies replies;
        service_->launch(c.path, c.token, outputWrite_.get(), diagnostics_.get(), replies.launch());
        EXPECT_EQ(replies.launches(), (std::vector<bool>{c.accepted}));
        // A refused launch leaves no worker to wait for.
        service_->waitForExit(replies.exit());
        if (!c.accepted) {
            EXPECT_EQ(replies.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}}));
        }
        service_->stop();
        if (c.accepted) {
            EXPECT_EQ(replies.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{SIGKILL, true}}));
        }
    }
}

TEST_F(ZelmarDockTileServiceTest, AWorkerThatCannotRunIsARefusedLaunchWithItsReason) {
    LogCapture log;
    service_ =
        ZelmarDockTileService::create({.workerExecutable = (folder_ / "missing").string(), .sandbox = &library_});
    launch("/Applications/Tiles.app");

    EXPECT_EQ(replies_.launches(), (std::vector<bool>{false}));
    service_->waitForExit(replies_.exit());
    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{-1, false}}));
    EXPECT_EQ(log.messages("DockTile"),
              (std::vector<std::string>{"Could not start Dock tile worker for /Applications/Tiles.app: The worker "
                                        "could not be started: No such file or directory",
                                        "Rejected an invalid Dock tile termination subscription"}));
}

// A worker that spins once its handshake arrived is ended by its CPU limit: by SIGXCPU, or, when it
// ignores that signal, by the kernel's kill a second later; both are logged as ended at the bound,
// also for a worker of many threads, which the kernel's count ends told less time than the limit
// (dock_tile_worker_end_test.cpp holds the rule). A worker killed by another before it used that
// much time is not.
TEST_F(ZelmarDockTileServiceTest, AWorkerThatSpinsIsEndedAtItsCpuBound) {
    const struct {
        const char* name;
        const char* setUp;
        std::string run;
        int signal;
        bool atBound;
    } cases[] = {{"spinning", "", "while :; do :; done", SIGXCPU, true},
                 {"ignoring the signal", "trap '' XCPU\n", "while :; do :; done", SIGKILL, true},
                 {"ignoring the signal on eight threads", "",
                  std::string("exec ") + zelmar::test_paths::dockTileSpinningWorker() + " 8", SIGKILL, true},
                 {"killed by another", "trap '' XCPU\n", "kill -KILL $$", SIGKILL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path worker = folder_ / "spinning-worker";
        std::ofstream(worker) << "#!/bin/sh\nulimit -c 0\n" << c.setUp << "head -c 1 >/dev/null\n" << c.run << "\n";
        fs::permissions(worker, fs::perms::owner_all);
        service_ =
            ZelmarDockTileService::create({.workerExecutable = worker.string(), .sandbox = &library_, .cpuBound = 1});
        Replies replies;
        LogCapture log;

        service_->launch("/Applications/Tiles.app", "token", outputWrite_.get(), diagnostics_.get(), replies.launch());
        service_->waitForExit(replies.exit());

        EXPECT_EQ(replies.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{c.signal, true}}));
        const std::vector<std::string> messages = log.messages("DockTile");
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::string& m) { return m.ends_with("at its CPU bound of 1 s"); }),
                  c.atBound ? 1 : 0);
    }
}

// A worker that the service terminates once it is past its soft CPU limit (it says so on its
// output, and then waits short of the hard one) ended by the service's SIGKILL, not at its CPU
// bound.
TEST_F(ZelmarDockTileServiceTest, AWorkerTerminatedPastItsSoftCpuLimitIsNotEndedAtItsCpuBound) {
    const fs::path worker = folder_ / "spinning-worker";
    std::ofstream(worker) << "#!/bin/sh\nhead -c 1 >/dev/null\nexec " << zelmar::test_paths::dockTileSpinningWorker()
                          << " 1 1.25\n";
    fs::permissions(worker, fs::perms::owner_all);
    service_ =
        ZelmarDockTileService::create({.workerExecutable = worker.string(), .sandbox = &library_, .cpuBound = 1});
    LogCapture log;

    launch("/Applications/Tiles.app");
    service_->waitForExit(replies_.exit());
    // Generous, as for its exit: the worker shares the processors with the other tests.
    pollfd output{outputRead_.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&output, 1, 60'000), 1) << "the worker never passed its soft limit";
    EXPECT_EQ(readOutput(5), (Bytes{'p', 'a', 's', 't', '\n'}));
    service_->terminate();

    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{SIGKILL, true}}));
    const std::vector<std::string> messages = log.messages("DockTile");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.ends_with("at its CPU bound of 1 s"); }),
              0);
}

// A process the worker left (which the real worker cannot start) holds the worker's log open; the
// exit is told all the same, once what the worker wrote is read.
TEST_F(ZelmarDockTileServiceTest, AnExitIsToldWhileAProcessTheWorkerLeftHoldsItsLog) {
    const std::string mark = "dt-log-" + std::to_string(::getpid() % 100000);
    const fs::path holder = folder_ / mark;
    const fs::path never = folder_ / "never";
    ASSERT_EQ(::mkfifo(never.c_str(), 0600), 0);
    std::ofstream(holder) << "#!/bin/sh\nread line <" << never << "\n";
    fs::permissions(holder, fs::perms::owner_all);
    const fs::path worker = folder_ / "leaving-worker";
    // It ends once its handshake arrived, which this test process would otherwise write into a
    // closed pipe.
    std::ofstream(worker) << "#!/bin/sh\nhead -c 1 >/dev/null\n"
                          << holder << " &\necho 'info last words' >&3\nexit 3\n";
    fs::permissions(worker, fs::perms::owner_all);
    service_ = ZelmarDockTileService::create({.workerExecutable = worker.string(), .sandbox = &library_});
    LogCapture log;

    launch("/Applications/Tiles.app");
    service_->waitForExit(replies_.exit());

    EXPECT_EQ(replies_.exits(1), (std::vector<std::pair<std::int32_t, bool>>{{3, false}}));
    const std::vector<std::string> messages = log.messages("DockTile");
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.ends_with("logged: info last words"); }),
              messages.end());
    test_support::endProcessesNamed(mark);
}

// What the worker's confinement forbids, done by a worker here: it starts a process and, in a new
// session, another, and is then ended. As the service starts it in a process that owns a user
// namespace (as the real service does), the worker is the first process of a PID namespace of its
// own, and neither of them outlives it.
TEST_F(ZelmarDockTileServiceTest, EveryProcessAWorkerStartsEndsWithIt) {
    if (const std::optional<std::string> refusal = test_support::dockTileNamespaceRefusal()) {
        GTEST_SKIP() << "this kernel refuses unprivileged namespaces: " << *refusal;
    }
    const std::string mark = "dt-ns-" + std::to_string(::getpid() % 100000);
    const fs::path lingerer = folder_ / mark;
    const fs::path never = folder_ / "never";
    const fs::path started = folder_ / "started";
    ASSERT_EQ(::mkfifo(never.c_str(), 0600), 0);
    // Each says it runs and then waits for ever on a pipe nobody writes.
    std::ofstream(lingerer) << "#!/bin/sh\necho up >>" << started << "\nread line <" << never << "\n";
    fs::permissions(lingerer, fs::perms::owner_all);
    const fs::path worker = folder_ / "lingering-worker";
    std::ofstream(worker) << "#!/bin/sh\n"
                          << lingerer << " &\nsetsid " << lingerer << " &\n"
                          << "until [ \"$(cat " << started
                          << " 2>/dev/null)\" = \"$(printf 'up\\nup')\" ]; do :; done\n"
                          << "echo running\nexec sleep 600\n";
    fs::permissions(worker, fs::perms::owner_all);

    // The service runs in a process of its own, which owns its namespaces as the real one does.
    const pid_t serviceProcess = ::fork();
    if (serviceProcess == 0) {
        if (!isolateNamespaces()) {
            ::_exit(2);
        }
        const auto service = ZelmarDockTileService::create(
            {.workerExecutable = worker.string(), .sandbox = &library_, .workerHasOwnPidNamespace = true});
        service->launch("/Applications/Tiles.app", "token", outputWrite_.get(), diagnostics_.get(), [](bool) {});
        // The handshake comes back first; then the worker's word that both run.
        pollfd output{outputRead_.get(), POLLIN, 0};
        std::string text;
        char buffer[256];
        while (!text.ends_with("running\n") && ::poll(&output, 1, 20000) == 1) {
            const ssize_t count = ::read(outputRead_.get(), buffer, sizeof(buffer));
            if (count <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(count));
        }
        if (!text.ends_with("running\n")) {
            ::_exit(3);
        }
        std::promise<void> ended;
        service->waitForExit([&ended](std::int32_t, bool) { ended.set_value(); });
        service->terminate();
        ::_exit(ended.get_future().wait_for(20s) == std::future_status::ready ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(serviceProcess, &status, 0), serviceProcess);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::vector<pid_t> left = test_support::endProcessesNamed(mark);
    EXPECT_TRUE(left.empty()) << left.size() << " processes outlived the worker that started them";
}

} // namespace
} // namespace zelmar
