// The worker program started directly, as the service starts it, with crafted input.

#include "docktile/shared/dock_tile_access_handshake.h"
#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/temporary_folder.h"

#include "foundation/unique_fd.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn, so a variable set with setenv before a Worker is constructed reaches the
// worker.
extern char** environ;

namespace zelmar {
namespace {

namespace fs = std::filesystem;

struct WorkerRun {
    int status = -1;
    std::string output;
    std::string diagnostics;
};

// Collects everything up to the end of the pipe, which comes once no process holds its write end.
// The 20 s limit applies to each wait, not to the whole read; when it expires the test fails, and
// the text read so far is returned.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) {
            ADD_FAILURE() << "the worker's pipe stayed silent";
            return text;
        }
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// Starts the worker with `arguments`, writes `input` and then closes its standard input unless
// `keepInputOpenUntilOutput` is set, in which case the input closes once the first output came.
class Worker {
public:
    // The pipes are close-on-exec, but the copies made by dup2 are not, so the worker gets its
    // ends as descriptors 0, 1 and 2 and no others of these pipes. Had it inherited input[1],
    // closeInput() could never give it an end of input.
    Worker(const std::vector<std::string>& arguments, bool sandboxed) {
        int input[2], output[2], diagnostics[2];
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(diagnostics, O_CLOEXEC), 0);
        input_ = UniqueFd(input[1]);
        output_ = UniqueFd(output[0]);
        diagnostics_ = UniqueFd(diagnostics[0]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, diagnostics[1], 2);
        std::vector<std::string> argv{zelmar::test_paths::dockTileWorkerExecutable()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // posix_spawn takes a null-terminated array of mutable pointers. These point into the
        // strings of argv, which must therefore stay unchanged until the spawn has returned.
        std::vector<char*> pointers;
        for (std::string& argument : argv) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        // The mark goes through this process's own environment, which the worker inherits. It is
        // removed right after the spawn, or a later worker meant to run unsandboxed would carry it
        // too.
        if (sandboxed) {
            ::setenv(kSandboxedEnvironment, "1", 1);
        }
        EXPECT_EQ(::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
        ::unsetenv(kSandboxedEnvironment);
        // The worker's ends are closed here once it has its own copies. While this process held
        // output[1] or diagnostics[1], readAll() would never see the end of those pipes.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        ::close(diagnostics[1]);
    }

    // Expects a single write call to take all the bytes; a short write fails the test and is not
    // retried.
    void write(const std::string& bytes) {
        EXPECT_EQ(::write(input_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeInput() { input_.close(); }
    // Reads `count` bytes of output as they come.
    std::string readOutput(std::size_t count) {
        // Returns fewer than `count` bytes if the output ends or stays silent for 20 s, so callers
        // check the size.
        std::string bytes;
        char buffer[65536];
        while (bytes.size() < count) {
            pollfd ready{output_.get(), POLLIN, 0};
            if (::poll(&ready, 1, 20000) != 1) {
                ADD_FAILURE() << "the worker's output stayed silent";
                break;
            }
            // The read is capped at what is still wanted, so later output stays in the pipe for
            // finish() to report.
            const ssize_t got = ::read(output_.get(), buffer, std::min(sizeof(buffer), count - bytes.size()));
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    // Reads both pipes to their ends before reaping the process. A worker that waits on its input
    // needs closeInput() first, and finish() is called once per worker because waitpid reaps it.
    WorkerRun finish() {
        WorkerRun run;
        run.diagnostics = readAll(diagnostics_.get());
        run.output = readAll(output_.get());
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // A signal is mapped above the usual exit codes, as shells do: an exit with 1 gives 1, a
        // SIGKILL (9) gives 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }

private:
    pid_t pid_ = -1;
    UniqueFd input_;
    UniqueFd output_;
    UniqueFd diagnostics_;
};

std::string failureLine(const std::string& description) {
    return "Dock tile worker failed: ZelmarDockTileIconRenderer.DockTileFailure (1): " + description + "\n";
}

// Writes the length as eight bytes, most significant first: 4097 (0x1001) gives six zero bytes,
// then 0x10 and 0x01.
std::string lengthBytes(std::uint64_t length) {
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>(length >> shift));
    }
    return bytes;
}

class DockTileWorkerEntryTest : public ::testing::Test {
protected:
    // Set before any token is issued and inherited by the workers, so this process and its workers
    // are given the same key path, in a folder of this test's own.
    void SetUp() override { ::setenv(kSandboxKeyEnvironment, (folder_ / "key").c_str(), 1); }
    void TearDown() override {
        ::unsetenv(kSandboxKeyEnvironment);
        ::unsetenv("ZELMAR_DOCK_TILE_FIXTURE_MODE");
    }

    std::string tokenFor(const fs::path& bundle) {
        return issueSandboxReadToken(Url::fileURL(bundle.string(), DirectoryHint::isDirectory)).value();
    }

    test_support::TemporaryFolder folder_;
};

TEST_F(DockTileWorkerEntryTest, TheCommandLineGivesUsageOrRefusesWithIt) {
    // No sandbox mark is set, so help must be answered without one.
    Worker help({"-h"}, false);
    const WorkerRun helped = help.finish();
    EXPECT_EQ(helped.status, 0);
    EXPECT_TRUE(helped.output.starts_with("Usage: ZelmarDockTileIconRenderer <application-path> | [--help]\n"));
    EXPECT_TRUE(helped.output.ends_with("    Show this help screen.\n"));
    // No argument at all, and help combined with a path, both count as misuse: the same usage text
    // then goes to standard error instead of standard output.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--help", "/Applications/Tiles.app"}}) {
        Worker wrong(arguments, false);
        const WorkerRun refused = wrong.finish();
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.diagnostics, helped.output);
        EXPECT_TRUE(refused.output.empty());
    }
}

TEST_F(DockTileWorkerEntryTest, AWorkerOutsideTheServicesSandboxRefusesToRun) {
    // The bundle is never created, so the expected message also shows that the sandbox is checked
    // before the application is looked for.
    Worker worker({(folder_ / "Tiles.app").string()}, false);
    worker.closeInput();
    const WorkerRun run = worker.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.diagnostics, failureLine("Refusing to render Dock tiles outside a sandbox"));
}

TEST_F(DockTileWorkerEntryTest, BadHandshakesAreRefusedWithTheirReason) {
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Tiles");
    const auto other = test_support::makeDockTileFixtureApplication(folder_.path(), "Other");
    // Well formed and properly issued, but for the other bundle, so it fails only when the grant
    // is compared with the application on the command line.
    const Bytes otherHandshake = DockTileAccessHandshake::encode(tokenFor(other.bundle));
    struct Case {
        const char* name;
        std::string input;
        std::string failure;
    };
    // The cut cases end early: 3 of the 8 length bytes, or 3 of 10 announced token bytes. The NUL
    // case passes an explicit size because a plain literal would stop at the NUL. The forged token
    // has a correct length of 11, so it gets as far as being consumed.
    const std::vector<Case> cases{
        {"empty token", lengthBytes(0), "Invalid Dock tile access handshake length"},
        {"oversized", lengthBytes(4097), "Invalid Dock tile access handshake length"},
        {"cut in the length", std::string(3, '\0'), "The Dock tile input closed during its access handshake"},
        {"cut in the token", lengthBytes(10) + "abc", "The Dock tile input closed during its access handshake"},
        {"NUL in the token", lengthBytes(3) + std::string("a\0b", 3), "Invalid Dock tile access handshake encoding"},
        {"not UTF-8", lengthBytes(2) + "a\xff", "Invalid Dock tile access handshake encoding"},
        {"forged token", lengthBytes(11) + "zelmar-read", "Could not consume read-only sandbox access: 1"},
        {"another bundle's token", std::string(otherHandshake.begin(), otherHandshake.end()),
         "The Dock tile access token does not grant " + application.bundle.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worker worker({application.bundle.string()}, true);
        worker.write(c.input);
        // Without the end of input, the cut cases would leave the worker waiting for the remaining
        // bytes.
        worker.closeInput();
        const WorkerRun run = worker.finish();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.diagnostics, failureLine(c.failure));
        EXPECT_TRUE(run.output.empty());
    }
}

TEST_F(DockTileWorkerEntryTest, TheLifetimePipeEndsAServingWorkerAndStrayInputIsAnError) {
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Steady");
    ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "steady", 1);
    // Both runs send the same handshake, so a token must still be accepted after an earlier worker
    // has used it.
    const Bytes handshake = DockTileAccessHandshake::encode(tokenFor(application.bundle));
    for (const bool stray : {false, true}) {
        SCOPED_TRACE(stray ? "stray byte" : "closed");
        Worker worker({application.bundle.string()}, true);
        worker.write(std::string(handshake.begin(), handshake.end()));
        // The first frame, in full, before the lifetime changes.
        EXPECT_EQ(worker.readOutput(8 + kDockTilePayloadSize).size(), 8 + kDockTilePayloadSize);
        // After the handshake, standard input serves only as a sign of life: its end is a normal
        // exit with 0, while any further byte gives status 1, without a failure line.
        if (stray) {
            worker.write("x");
        }
        worker.closeInput();
        const WorkerRun run = worker.finish();
        EXPECT_EQ(run.status, stray ? 1 : 0);
        EXPECT_TRUE(run.diagnostics.empty());
        // The first frame was already taken by readOutput(), so empty output here means that no
        // second frame, not even a partial one, followed it.
        EXPECT_TRUE(run.output.empty());
    }
}

} // namespace
} // namespace zelmar
