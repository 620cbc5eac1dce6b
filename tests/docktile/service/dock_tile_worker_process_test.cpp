// The service and the worker as the separate programs they are, started by the main application's
// client for an application with the fixture plug-in.

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"
#include "docktile/service/zelmar_dock_tile_service.h"
#include "docktile/shared/dock_tile_confinement.h"
#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/docktile/dock_tile_processes.h"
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

    // A session of an application whose plug-in acts as `mode`, once `tiles` arrived, as the program
    // holds it; dropping it is the program's quitting.
    struct LiveSession {
        SystemClock clock;
        PollingReadabilitySource readability;
        SessionRecord record;
        std::unique_ptr<ZelmarVekDockTileIconProcessRenderer> renderer;
        std::shared_ptr<ZelmarVekDockTileIconRenderingSession> session;
    };
    std::unique_ptr<LiveSession> startUntil(const char* mode, const std::vector<DockTileIconUpdate>& tiles) {
        test_support::installDockTileService(services(), kHostIdentifier);
        const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), mode);
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", mode, 1);
        auto live = std::make_unique<LiveSession>();
        ZelmarVekDockTileIconProcessRenderer::Configuration configuration =
            ZelmarVekDockTileIconProcessRenderer::standardConfiguration(kHostIdentifier, services().string(),
                                                                        live->clock);
        SessionRecord& record = live->record;
        configuration.workerDidExit = [&record](const DockTileWorkerExit& exit) { record.exits.push_back(exit); };
        live->renderer = std::make_unique<ZelmarVekDockTileIconProcessRenderer>(
            std::move(configuration),
            ZelmarVekDockTileIconProcessRenderer::Environment{&main_, &live->clock, &live->readability});
        live->session = live->renderer->startSession(
            Url::fileURL(application.bundle.string(), DirectoryHint::isDirectory),
            [&record](const DockTileIconUpdate& update) { record.updates.push_back(update); },
            [&record] { record.stopped = true; });
        EXPECT_TRUE(live->session);
        EXPECT_TRUE(main_.runUntil([&] { return record.updates.size() >= tiles.size() || record.stopped; }, 30s));
        EXPECT_EQ(record.updates, tiles);
        return live;
    }

    // The service's or the worker's process, by its program's name, among those of this test.
    std::optional<pid_t> runningProgram(const std::string& name) const {
        for (const pid_t process : test_support::processesRunningFrom(services())) {
            std::error_code status;
            if (fs::read_symlink("/proc/" + std::to_string(process) + "/exe", status).filename() == name) {
                return process;
            }
        }
        return std::nullopt;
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
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_DISPLAY", (":" + std::to_string(display_)).c_str(), 1);
        SessionRecord record = run(application.bundle);
        leftovers_ = test_support::endProcessesNamed(mark_);
        return record;
    }
    void TearDown() override {
        for (const char* name : {"ZELMAR_DOCK_TILE_FIXTURE_UDP_PORT", "ZELMAR_DOCK_TILE_FIXTURE_SOCKET",
                                 "ZELMAR_DOCK_TILE_FIXTURE_ABSTRACT", "ZELMAR_DOCK_TILE_FIXTURE_MARK",
                                 "ZELMAR_DOCK_TILE_FIXTURE_DISPLAY"}) {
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
    // An X server's abstract socket, as the X servers of this system listen, at a display number
    // no real server uses.
    const int display_ = 40000 + ::getpid() % 20000;
    Listener xServer_ = Listener::unix("/tmp/.X11-unix/X" + std::to_string(display_), true);
    std::vector<pid_t> leftovers_;
};

TEST_F(DockTileProbingWorkerTest, APlugInReachesNothingOutsideStartsNoProcessAndPrintsNothingIntoTheFrames) {
    const SessionRecord record = probe();

    ASSERT_EQ(record.exits.size(), 1u);
    // A program run from a memfd would have ended the worker with its own status.
    EXPECT_EQ(record.exits[0].status, 0);
    std::map<std::string, std::string> report = probeReport(record.exits[0].diagnostics);
    for (const char* fact : {"network namespace", "PID namespace", "PID"}) {
        report.erase(fact);
    }
    const std::string refused = "refused";
    EXPECT_EQ(report, (std::map<std::string, std::string>{{"file", refused},
                                                          {"socket", refused},
                                                          {"socketpair", refused},
                                                          {"io_uring socket", refused},
                                                          {"UDP to loopback", refused},
                                                          {"Unix socket by path", refused},
                                                          {"abstract Unix socket", refused},
                                                          {"X server", refused},
                                                          {"fork", refused},
                                                          {"fork after setsid", refused},
                                                          {"clone", refused},
                                                          {"exec of a memfd", refused}}));
    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0)}));
    EXPECT_FALSE(fs::exists(folder_ / "escaped"));
    EXPECT_FALSE(udp_.wasReached());
    EXPECT_FALSE(path_.wasReached());
    EXPECT_FALSE(abstract_.wasReached());
    EXPECT_FALSE(xServer_.wasReached());
    EXPECT_TRUE(leftovers_.empty()) << leftovers_.size() << " processes of the plug-in outlived its worker";
}

// The PID namespace is what ends every process a plug-in could start with its worker; the
// worker, its first process, has the number 1 there.
TEST_F(DockTileProbingWorkerTest, TheWorkerHasNetworkAndPIDNamespacesOfItsOwn) {
    if (const std::optional<std::string> refusal = test_support::dockTileNamespaceRefusal()) {
        GTEST_SKIP() << "this kernel refuses unprivileged namespaces: " << *refusal;
    }
    const SessionRecord record = probe();

    ASSERT_EQ(record.exits.size(), 1u);
    std::map<std::string, std::string> report = probeReport(record.exits[0].diagnostics);
    for (const auto& [name, link] :
         {std::pair<std::string, std::string>{"network namespace", "net"}, {"PID namespace", "pid"}}) {
        SCOPED_TRACE(name);
        const std::string own = fs::read_symlink("/proc/self/ns/" + link).string();
        EXPECT_TRUE(report[name].starts_with(link + ":[")) << report[name];
        EXPECT_NE(report[name], own);
    }
    EXPECT_EQ(report["PID"], "1");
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

// What the hung plug-in draws before it holds every thread of its worker.
const std::vector<DockTileIconUpdate> kHungTiles{solidTile(0, 255, 0), solidTile(0, 0, 255)};

// The hung plug-in holds every thread of its worker and tries to drop the parent-death signal.
// When the program quits, its connection closes and the service ends the worker before it ends
// itself.
TEST_F(DockTileWorkerProcessTest, AHungPlugInLeavesNoProcessWhenTheProgramQuits) {
    std::unique_ptr<LiveSession> live = startUntil("hang", kHungTiles);
    const std::vector<pid_t> started = test_support::processesRunningFrom(services());
    ASSERT_EQ(started.size(), 2u) << "the service and its worker";
    std::vector<UniqueFd> processes;
    for (const pid_t process : started) {
        processes.push_back(test_support::processDescriptor(process));
    }

    live.reset();

    for (const UniqueFd& process : processes) {
        EXPECT_TRUE(test_support::endsWithin(process, 10s));
    }
    const std::vector<pid_t> left = test_support::processesRunningFrom(services());
    EXPECT_TRUE(left.empty());
    for (const pid_t process : left) {
        ::kill(process, SIGKILL);
    }
}

// A service that ends without a word (killed, or crashed) takes its worker with it: by the
// worker's parent-death signal, since the hung plug-in keeps the worker from reading the end of
// its lifetime pipe.
TEST_F(DockTileWorkerProcessTest, AHungPlugInEndsWhenItsServiceIsKilled) {
    std::unique_ptr<LiveSession> live = startUntil("hang", kHungTiles);
    const std::optional<pid_t> service = runningProgram("ZelmarDockTileService");
    const std::optional<pid_t> worker = runningProgram("ZelmarDockTileIconRenderer");
    ASSERT_TRUE(service && worker);
    const UniqueFd workerProcess = test_support::processDescriptor(*worker);

    ASSERT_EQ(::kill(*service, SIGKILL), 0);

    EXPECT_TRUE(test_support::endsWithin(workerProcess, 10s));
    EXPECT_TRUE(main_.runUntil([&] { return live->record.stopped; }, 30s));
    if (!test_support::endsWithin(workerProcess, 0ms)) {
        ::kill(*worker, SIGKILL);
    }
}

TEST_F(DockTileWorkerProcessTest, ACrashingPlugInEndsItsWorkerAloneAndTheSessionTellsTheExit) {
    std::vector<std::string> log;
    const SessionRecord record = runCapturingTheProgramsLog("crash", log);

    EXPECT_TRUE(record.stopped);
    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0)}));
    ASSERT_EQ(record.exits.size(), 1u);
#if defined(ZELMAR_ADDRESS_SANITIZER)
    // The sanitizer reports the fault and ends the worker with a status of its own.
    EXPECT_NE(record.exits[0].status, 0);
#else
    EXPECT_TRUE(record.exits[0].wasSignalled);
    EXPECT_EQ(record.exits[0].status, SIGSEGV);
#endif
    // The sanitizer's report can keep the crashed worker a moment after its session has told the exit.
    for (const pid_t process : test_support::processesRunningFrom(services())) {
        EXPECT_TRUE(test_support::endsWithin(test_support::processDescriptor(process), std::chrono::seconds(5)))
            << "process " << process << " outlived its session";
    }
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
