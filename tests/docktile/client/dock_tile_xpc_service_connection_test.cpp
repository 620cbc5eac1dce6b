#include "docktile/client/dock_tile_xpc_service_connection.h"

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"
#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "support/temporary_folder.h"
#include "support/waiting_executor.h"

#include "foundation/async/clocks/system_clock.h"
#include "foundation/plist/property_list.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DockTileXPCServiceConnectionTest, ASessionReceivesATileFromAServiceProgramOverItsSocket) {
    test_support::TemporaryFolder folder;
    ::setenv(kSandboxKeyEnvironment, (folder / "key").c_str(), 1);
    // The folder name Stand.xpc says nothing about the identifier, so the service has to be found
    // through the Info.plist written below.
    const fs::path service = folder / "XPCServices" / "Stand.xpc" / "Contents";
    fs::create_directories(service / "MacOS");
    // CFBundleExecutable names this link, and the program itself stays where it was built.
    fs::create_symlink(zelmar::test_paths::dockTileStandInService(), service / "MacOS" / "stand-in");
    // The identifier is the host's, co.example.host, followed by .ZelmarDockTileService. The
    // renderer is given only the host part and the folder to search.
    ASSERT_TRUE(writePlistFile(service / "Info.plist",
                               PlistValue::dictionary({{"CFBundleIdentifier", "co.example.host.ZelmarDockTileService"},
                                                       {"CFBundleExecutable", "stand-in"}}),
                               PlistFormat::xml));
    fs::create_directories(folder / "Tiles.app");

    // The renderer gets bare pointers to the executor, clock and readability source, so all three
    // are declared before it and outlive it.
    test_support::WaitingExecutor main;
    SystemClock clock;
    PollingReadabilitySource readability;
    ZelmarVekDockTileIconProcessRenderer::Configuration configuration =
        ZelmarVekDockTileIconProcessRenderer::standardConfiguration("co.example.host",
                                                                    (folder / "XPCServices").string(), clock);
    std::vector<DockTileWorkerExit> exits;
    configuration.workerDidExit = [&exits](const DockTileWorkerExit& exit) { exits.push_back(exit); };
    ZelmarVekDockTileIconProcessRenderer renderer(std::move(configuration), {&main, &clock, &readability});

    std::vector<DockTileIconUpdate> updates;
    bool stopped = false;
    // The session must be held until the end of the test: releasing it cancels it, and no tile
    // would arrive.
    auto session = renderer.startSession(
        Url::fileURL((folder / "Tiles.app").string()),
        [&updates](const DockTileIconUpdate& update) { updates.push_back(update); }, [&stopped] { stopped = true; });
    ASSERT_TRUE(session);
    // Runs the work posted to the executor until the stop callback has come. The 20 seconds are
    // real time and only bound a failing run.
    ASSERT_TRUE(main.runUntil([&] { return stopped; }, 20s));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], DockTileIconUpdate::image(Bytes(kDockTilePayloadSize, 0x40)));
    // Status 0, not ended by a signal, together with the text the worker wrote as its diagnostics.
    EXPECT_EQ(exits, (std::vector<DockTileWorkerExit>{{0, false, "stand-in worker done"}}));
    ::unsetenv(kSandboxKeyEnvironment);
}

TEST(DockTileXPCServiceConnectionTest, AServiceThatIsNotInstalledInvalidatesTheConnection) {
    test_support::TemporaryFolder folder;
    // Guards invalidated and failure, which the connection's handlers may set on other threads
    // while the test waits.
    std::mutex mutex;
    std::condition_variable changed;
    bool invalidated = false;
    std::optional<Error> failure;
    DockTileXPCServiceConnection connection("co.example.none.ZelmarDockTileService", folder.path());
    // Set before activate, so that an invalidation that comes at once still finds its handler.
    connection.setInvalidationHandler([&] {
        std::lock_guard lock(mutex);
        invalidated = true;
        changed.notify_all();
    });
    connection.activate();
    connection
        .remoteProxy([&](const Error& error) {
            std::lock_guard lock(mutex);
            failure = error;
            changed.notify_all();
        })
        ->waitForExit([](std::int32_t, bool) {});
    std::unique_lock lock(mutex);
    // The two reports may come in either order, or before the wait begins. The predicate is
    // checked under the lock first, so an early notification is not lost, and waiting for both
    // avoids relying on their order.
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return invalidated && failure; }));
    EXPECT_EQ(failure->domain, ErrorDomain::xpc);
    EXPECT_EQ(failure->code, XpcConnectionError::invalid);
}

} // namespace
} // namespace zelmar
