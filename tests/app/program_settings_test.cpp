#include "app/program.h"

#include "support/program_environment.h"

#include "support/qt_application.h"
#include "support/temporary_folder.h"

#include "platform/linux/linux_system_info.h"
#include "platform/qt/qt_main_executor.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/logging/log_sink.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

const std::filesystem::path kResources = std::filesystem::path(ZELMAR_BUNDLE_DIR) / "Contents" / "Resources";
const std::filesystem::path kDamagedDefaults =
    std::filesystem::path(ZELMAR_TEST_FIXTURES) / "store" / "fixtures" / "damaged_defaults.plist";

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// What changes when a file is written: an atomic replacement gives a new inode, an in-place
// write a new modification time.
struct FileVersion {
    ino_t inode = 0;
    timespec modified{};
    std::string bytes;

    static FileVersion of(const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return {status.st_ino, status.st_mtim, fileBytes(path)};
    }
    bool operator==(const FileVersion& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

// One run of the program: start, then the Quit command as soon as the event loop runs.
std::vector<std::string> runOnce() {
    LogCapture log;
    platform::qt::QtMainExecutor executor;
    ManualClock clock;
    Program program(executor, clock, kResources);
    EXPECT_TRUE(program.start().has_value());
    QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    return log.messages("storage");
}

TEST(ProgramSettings, StartingOnDamagedSettingsWritesTheRepairsOnceAndTheNextStartWritesNothing) {
    test_support::qtApplication();
    TemporaryFolder folder;
    const ProgramEnvironment environment(folder);
    const platform::linux_host::LinuxSystemInfo realHost;
    const std::filesystem::path settings =
        realHost.preferencesFolder() / (realHost.mainBundle().identifierOrDevelopment() + ".plist");
    std::filesystem::create_directories(settings.parent_path());
    std::filesystem::copy_file(kDamagedDefaults, settings);

    const std::vector<std::string> firstRun = runOnce();
    EXPECT_FALSE(firstRun.empty()) << "the damage is logged";
    const FileVersion repaired = FileVersion::of(settings);
    EXPECT_NE(repaired.bytes, fileBytes(kDamagedDefaults)) << "the repairs are written back";

    runOnce();
    EXPECT_EQ(FileVersion::of(settings), repaired) << "nothing is left to repair";
}

} // namespace
} // namespace zelmar::app
