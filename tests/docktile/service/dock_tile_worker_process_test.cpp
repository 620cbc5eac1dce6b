// The service and the worker as the separate programs they are, started by the main application's
// client for an application with the fixture plug-in.

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"
#include "docktile/service/zelmar_dock_tile_service.h"
#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/temporary_folder.h"
#include "support/waiting_executor.h"

#include "foundation/async/clocks/system_clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHostIdentifier = "co.example.host";

DockTileIconUpdate solidTile(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Bytes pixels(kDockTilePayloadSize);
    for (std::size_t index = 0; index < pixels.size(); index += 4) {
        pixels[index] = red;
        pixels[index + 1] = green;
        pixels[index + 2] = blue;
        pixels[index + 3] = 255;
    }
    return DockTileIconUpdate::image(std::move(pixels));
}

// What this process writes to its standard error, which the service inherits as its log: the
// program's log, as the service and the worker see it.
class ProgramLogCapture {
public:
    explicit ProgramLogCapture(const fs::path& file)
        : file_(file), saved_(::dup(STDERR_FILENO)),
          capture_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600)) {
        ::dup2(capture_.get(), STDERR_FILENO);
    }
    ~ProgramLogCapture() { restore(); }
    std::vector<std::string> lines() {
        restore();
        std::ifstream stream(file_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    void restore() {
        if (saved_.isValid()) {
            ::dup2(saved_.get(), STDERR_FILENO);
            saved_.close();
        }
    }
    fs::path file_;
    UniqueFd saved_;
    UniqueFd capture_;
};

// A listener on this machine that a confined plug-in must not reach, and whether anything did.
struct Listener {
    static Listener udp() {
        Listener listener{UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)), {}};
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(::bind(listener.fd.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::getsockname(listener.fd.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        listener.name = std::to_string(ntohs(address.sin_port));
        return listener;
    }
    // At `name`, a path or (with `abstract`) an abstract name.
    static Listener unix(const std::string& name, bool abstract) {
        Listener listener{UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)), name, true};
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
        EXPECT_EQ(::bind(listener.fd.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener.fd.get(), 4), 0);
        return listener;
    }
    bool wasReached() const {
        if (accepts) {
            UniqueFd connection(::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
            return connection.isValid();
        }
        char byte = 0;
        return ::recv(fd.get(), &byte, 1, MSG_DONTWAIT) >= 0;
    }

    UniqueFd fd;
    std::string name;
    bool accepts = false;
};

// The processes named `mark`, ended as they are found.
std::vector<pid_t> endProcessesNamed(const std::string& mark) {
    std::vector<pid_t> found;
    std::error_code status;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", status)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string comm;
        std::getline(std::ifstream(entry.path() / "comm"), comm);
        if (comm == mark) {
            found.push_back(std::stoi(name));
            ::kill(found.back(), SIGKILL);
        }
    }
    return found;
}

// Why this kernel refuses this user a network namespace of its own, or nothing when it allows one.
std::optional<std::string> networkNamespaceRefusal() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return std::nullopt;
    }
    return std::string(std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : EINVAL));
}

// The "<way>: <result>" lines of the probing plug-in.
std::map<std::string, std::string> probeReport(const std::string& diagnostics) {
    std::map<std::string, std::string> report;
    std::istringstream lines(diagnostics);
    for (std::string line; std::getline(lines, line);) {
        if (const std::size_t colon = line.find(": "); colon != std::string::npos) {
            report[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return report;
}

struct SessionRecord {
    std::vector<DockTileIconUpdate> updates;
    std::vector<DockTileWorkerExit> exits;
    bool stopped = false;
};

class DockTileWorkerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv(kSandboxKeyEnvironment, (folder_ / "key").c_str(), 1);
        ::unsetenv(kSandboxedEnvironment);
    }
    void TearDown() override {
        ::unsetenv(kSandboxKeyEnvironment);
        ::unsetenv("ZELMAR_DOCK_TILE_FIXTURE_MODE");
        ::unsetenv("ZELMAR_DOCK_TILE_FIXTURE_PROBE");
    }

    // Runs one session for `application` until it stops.
    SessionRecord run(const fs::path& application) {
        SessionRecord record;
        SystemClock clock;
        PollingReadabilitySource readability;
        ZelmarVekDockTileIconProcessRenderer::Configuration configuration =
            ZelmarVekDockTileIconProcessRenderer::standardConfiguration(kHostIdentifier, services().string(), clock);
        configuration.workerDidExit = [&record](const DockTileWorkerExit& exit) { record.exits.push_back(exit); };
        ZelmarVekDockTileIconProcessRenderer renderer(std::move(configuration), {&main_, &clock, &readability});
        auto session = renderer.startSession(
            Url::fileURL(application.string(), DirectoryHint::isDirectory),
            [&record](const DockTileIconUpdate& update) { record.updates.push_back(update); },
            [&record] { record.stopped = true; });
        EXPECT_TRUE(session);
        EXPECT_TRUE(main_.runUntil([&] { return record.stopped; }, 30s));
        return record;
    }

    // Runs one session for an application whose plug-in acts as `mode`, and gives the lines of the
    // program's log meanwhile.
    SessionRecord runCapturingTheProgramsLog(const char* mode, std::vector<std::string>& log) {
        test_support::installDockTileService(services(), kHostIdentifier);
        const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), mode);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", mode, 1);
        ProgramLogCapture capture(folder_ / "program.log");
        SessionRecord record = run(application.bundle);
        log = capture.lines();
        return record;
    }

    fs::path services() const { return folder_ / "XPCServices"; }

    test_support::TemporaryFolder folder_;
    test_support::WaitingExecutor main_;
};

TEST_F(DockTileWorkerProcessTest, TheClientReceivesEachChangedTileOnceAndTheWorkersExitOnce) {
    test_support::installDockTileService(services(), kHostIdentifier);
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Changing");
    ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "changing", 1);

    const SessionRecord record = run(application.bundle);

    // Five drawings: green twice, blue three times; an unchanged picture is not sent again.
    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0), solidTile(0, 0, 255)}));
    ASSERT_EQ(record.exits.size(), 1u);
    EXPECT_EQ(record.exits[0].status, 0);
    EXPECT_FALSE(record.exits[0].wasSignalled);
}

class DockTileProbingWorkerTest : public DockTileWorkerProcessTest {
protected:
    // Runs the probing plug-in against listeners of this test, and ends any process it left.
    SessionRecord probe() {
        test_support::installDockTileService(services(), kHostIdentifier);
        const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Probe");
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "probe", 1);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_PROBE", (folder_ / "escaped").c_str(), 1);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_UDP_PORT", udp_.name.c_str(), 1);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_SOCKET", path_.name.c_str(), 1);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_ABSTRACT", abstract_.name.c_str(), 1);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MARK", mark_.c_str(), 1);
        SessionRecord record = run(application.bundle);
        leftovers_ = endProcessesNamed(mark_);
        return record;
    }
    void TearDown() override {
        for (const char* name : {"ZELMAR_DOCK_TILE_FIXTURE_UDP_PORT", "ZELMAR_DOCK_TILE_FIXTURE_SOCKET",
                                 "ZELMAR_DOCK_TILE_FIXTURE_ABSTRACT", "ZELMAR_DOCK_TILE_FIXTURE_MARK"}) {
            ::unsetenv(name);
        }
        fs::remove(socketPath_);
        DockTileWorkerProcessTest::TearDown();
    }

    const std::string mark_ = "dt-left-" + std::to_string(::getpid() % 100000);
    Listener udp_ = Listener::udp();
    // A socket path is short (the temporary folder's would not fit), so the socket stands beside it.
    const fs::path socketPath_ = fs::temp_directory_path() / ("zelmar-dock-tile-" + std::to_string(::getpid()));
    Listener path_ = Listener::unix(socketPath_.string(), false);
    Listener abstract_ = Listener::unix("zelmar-dock-tile-test-" + std::to_string(::getpid()), true);
    std::vector<pid_t> leftovers_;
};

TEST_F(DockTileProbingWorkerTest, APlugInReachesNothingOutsideStartsNoProcessAndPrintsNothingIntoTheFrames) {
    const SessionRecord record = probe();

    ASSERT_EQ(record.exits.size(), 1u);
    // A program run from a memfd would have ended the worker with its own status.
    EXPECT_EQ(record.exits[0].status, 0);
    std::map<std::string, std::string> report = probeReport(record.exits[0].diagnostics);
    report.erase("network namespace");
    const std::string refused = "refused";
    EXPECT_EQ(report, (std::map<std::string, std::string>{{"file", refused},
                                                          {"socket", refused},
                                                          {"socketpair", refused},
                                                          {"io_uring socket", refused},
                                                          {"UDP to loopback", refused},
                                                          {"Unix socket by path", refused},
                                                          {"abstract Unix socket", refused},
                                                          {"fork", refused},
                                                          {"fork after setsid", refused},
                                                          {"clone", refused},
                                                          {"exec of a memfd", refused}}));
    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0)}));
    EXPECT_FALSE(fs::exists(folder_ / "escaped"));
    EXPECT_FALSE(udp_.wasReached());
    EXPECT_FALSE(path_.wasReached());
    EXPECT_FALSE(abstract_.wasReached());
    EXPECT_TRUE(leftovers_.empty()) << leftovers_.size() << " processes of the plug-in outlived its worker";
}

TEST_F(DockTileProbingWorkerTest, TheWorkerHasANetworkNamespaceOfItsOwn) {
    if (const std::optional<std::string> refusal = networkNamespaceRefusal()) {
        GTEST_SKIP() << "this kernel refuses an unprivileged network namespace: " << *refusal;
    }
    const SessionRecord record = probe();

    ASSERT_EQ(record.exits.size(), 1u);
    const std::string own = fs::read_symlink("/proc/self/ns/net").string();
    const std::string worker = probeReport(record.exits[0].diagnostics)["network namespace"];
    EXPECT_TRUE(worker.starts_with("net:[")) << worker;
    EXPECT_NE(worker, own);
}

TEST_F(DockTileWorkerProcessTest, APlugInWritingToEveryDescriptorWritesNothingIntoTheProgramsLog) {
    std::vector<std::string> log;
    const SessionRecord record = runCapturingTheProgramsLog("flood", log);

    EXPECT_TRUE(record.stopped);
    // What the worker logs comes through the service, each line marked as the worker's and bounded
    // in number; the plug-in's writes never stand as lines of their own.
    std::size_t forged = 0;
    std::size_t bytes = 0;
    for (const std::string& line : log) {
        bytes += line.size() + 1;
        const std::size_t text = line.find("FORGED");
        if (text == std::string::npos) {
            continue;
        }
        ++forged;
        const std::size_t relayed = line.find("] Dock tile worker pid ");
        const std::size_t session = line.find("] Dock tile session ");
        EXPECT_TRUE((relayed != std::string::npos && relayed < text) ||
                    (session != std::string::npos && session < text))
            << line.substr(0, 200);
    }
    EXPECT_LE(forged, ZelmarDockTileService::kWorkerLogLineCount + 1);
    EXPECT_LT(bytes, 256u * 1024u);
}

TEST_F(DockTileWorkerProcessTest, APlugInThatAllocatesWithoutEndIsEndedAtItsMemoryBound) {
    std::vector<std::string> lines;
    const SessionRecord record = runCapturingTheProgramsLog("allocate", lines);

    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0)}));
    // Ended as the service ends a hung worker, before it held the 4 GiB it asks for.
    ASSERT_EQ(record.exits.size(), 1u);
    EXPECT_EQ(record.exits[0].status, SIGKILL);
    EXPECT_TRUE(record.exits[0].wasSignalled);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.ends_with("at its memory bound of 512 MiB"); }),
              lines.end());
}

TEST_F(DockTileWorkerProcessTest, APlugInWithoutAContentViewReportsNoCustomImageOnce) {
    test_support::installDockTileService(services(), kHostIdentifier);
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Empty");
    ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "empty", 1);

    const SessionRecord record = run(application.bundle);

    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{DockTileIconUpdate::noCustomImage()}));
    ASSERT_EQ(record.exits.size(), 1u);
    EXPECT_EQ(record.exits[0].status, 0);
}

TEST_F(DockTileWorkerProcessTest, ATamperedPlugInIsRefusedBeforeItIsLoaded) {
    test_support::installDockTileService(services(), kHostIdentifier);
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Tampered");
    {
        std::ofstream tamper(application.plugInExecutable, std::ios::binary | std::ios::app);
        tamper << "tampered";
    }

    const SessionRecord record = run(application.bundle);

    EXPECT_TRUE(record.updates.empty());
    ASSERT_EQ(record.exits.size(), 1u);
    EXPECT_EQ(record.exits[0].status, 1);
    EXPECT_EQ(record.exits[0].diagnostics,
              "Dock tile worker failed: ZelmarDockTileIconRenderer.DockTileFailure (1): Code signature validation "
              "failed at " +
                  application.plugIn.string() + ": -67061\n");
}

TEST_F(DockTileWorkerProcessTest, AClientThatFailsTheRequirementGetsNoWorker) {
    test_support::installDockTileService(services(), kHostIdentifier, "identifier \"co.example.someone-else\"");
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Refused");

    const SessionRecord record = run(application.bundle);

    EXPECT_TRUE(record.updates.empty());
    EXPECT_TRUE(record.exits.empty());
}

} // namespace
} // namespace zelmar
