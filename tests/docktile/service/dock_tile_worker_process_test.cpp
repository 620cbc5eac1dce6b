// The service and the worker as the separate programs they are, started by the main application's
// client for an application with the fixture plug-in.

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"
#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/temporary_folder.h"
#include "support/waiting_executor.h"

#include "foundation/async/clocks/system_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST_F(DockTileWorkerProcessTest, APlugInCanNeitherWriteFilesNorOpenSocketsNorPrintIntoTheFrames) {
    test_support::installDockTileService(services(), kHostIdentifier);
    const auto application = test_support::makeDockTileFixtureApplication(folder_.path(), "Probe");
    const fs::path probe = folder_ / "escaped";
    ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "probe", 1);
    ::setenv("ZELMAR_DOCK_TILE_FIXTURE_PROBE", probe.c_str(), 1);

    const SessionRecord record = run(application.bundle);

    EXPECT_EQ(record.updates, (std::vector<DockTileIconUpdate>{solidTile(0, 255, 0)}));
    EXPECT_FALSE(fs::exists(probe));
    ASSERT_EQ(record.exits.size(), 1u);
    EXPECT_EQ(record.exits[0].status, 0);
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
