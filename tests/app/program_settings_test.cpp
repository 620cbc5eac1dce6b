/*
 * Runs the whole program in this process against a temporary folder and judges it by the files it
 * leaves and the lines it logs under "storage". Each test first puts a damaged or unusable
 * property list where the settings or the Dock's domain belongs. runOnce then starts the program,
 * lets a callback act on it and quits it through the event loop. A second run in the same folder
 * gets a new Program object, so a change it still shows has come through the files.
 * ProgramEnvironment has to exist before any path is asked for, because LinuxSystemInfo takes the
 * preferences folder from it.
 */
#include "app/program.h"

#include "support/program_environment.h"

#include "support/items/file_replacements.h"
#include "support/qt/qt_application.h"
#include "support/store/amplifying_plist.h"
#include "support/temporary_folder.h"

#include "model/palettes/global_settings.h"
#include "platform/linux/linux_system_info.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_turn_end_source.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/atomic_file.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "support/test_paths.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

const std::filesystem::path kResources =
    std::filesystem::path(zelmar::test_paths::bundleDir()) / "Contents" / "Resources";
const std::filesystem::path kDamagedDefaults =
    std::filesystem::path(zelmar::test_paths::testFixtures()) / "store" / "fixtures" / "damaged_defaults.plist";

// Gives an empty string for a file that cannot be opened, so the result alone does not tell a
// missing file from an empty one.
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

    // A function that returns a value cannot use ASSERT, so a failed stat is recorded as a test
    // failure and the comparison goes on with a zeroed status.
    static FileVersion of(const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return {status.st_ino, status.st_mtim, fileBytes(path)};
    }
    // The nanoseconds count as well as the seconds, so that two writes within the same second can
    // still be told apart even when the bytes are equal.
    bool operator==(const FileVersion& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

// One run of the program: start, then the Quit command as soon as the event loop runs.
// `afterStart` runs between the two.
std::vector<std::string> runOnce(const std::function<void(Program&)>& afterStart = {}) {
    // The order of these locals matters: they are destroyed in reverse, so the program goes first
    // and the clock, the executor and the turn-end source it was given outlive it.
    LogCapture log;
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor(turnEnds);
    ManualClock clock;
    Program program(executor, clock, kResources);
    EXPECT_TRUE(program.start().has_value());
    if (afterStart) {
        afterStart(program);
    }
    // A timer of zero delay fires from inside exec(), so the quit meets a running loop. Triggering
    // the action directly here would come before there is a loop to end.
    QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The messages are collected before the locals are destroyed, so lines logged while the
    // program is being torn down are not among them.
    return log.messages("storage");
}

// The program's settings file and the simulated Dock's, in the folder the environment names.
struct SettingsFiles {
    std::filesystem::path folder;
    std::filesystem::path settings;
    std::filesystem::path dock;

    // Construct this after ProgramEnvironment. It creates the folder itself because the tests put
    // files there before the program has run for the first time.
    SettingsFiles() {
        const platform::linux_host::LinuxSystemInfo realHost;
        folder = realHost.preferencesFolder();
        settings = folder / (realHost.mainBundle().identifierOrDevelopment() + ".plist");
        dock = folder / "com.apple.dock.plist";
        std::filesystem::create_directories(folder);
    }
};

// Compares beginnings because the end of a message, such as the reason a file could not be read,
// differs from case to case. An empty log gives false.
bool anyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

TEST(ProgramSettings, StartingOnDamagedSettingsWritesTheRepairsOnceAndTheNextStartWritesNothing) {
    test_support::qtApplication();
    TemporaryFolder folder;
    const ProgramEnvironment environment(folder);
    const platform::linux_host::LinuxSystemInfo realHost;
    const std::filesystem::path settings =
        realHost.preferencesFolder() / (realHost.mainBundle().identifierOrDevelopment() + ".plist");
    std::filesystem::create_directories(settings.parent_path());
    // copy_file throws if the target exists, so this relies on the temporary folder being new.
    std::filesystem::copy_file(kDamagedDefaults, settings);

    const std::vector<std::string> firstRun = runOnce();
    EXPECT_FALSE(firstRun.empty()) << "the damage is logged";
    const FileVersion repaired = FileVersion::of(settings);
    EXPECT_NE(repaired.bytes, fileBytes(kDamagedDefaults)) << "the repairs are written back";

    runOnce();
    // The inode is part of the comparison, so even a rewrite with identical bytes by atomic
    // replacement would fail here.
    EXPECT_EQ(FileVersion::of(settings), repaired) << "nothing is left to repair";
}

TEST(ProgramSettings, AStartRepairsDamagedSettingsAndFillsTheDocksDomainWithOneWriteEach) {
    test_support::qtApplication();
    TemporaryFolder folder;
    const ProgramEnvironment environment(folder);
    const SettingsFiles files;
    std::filesystem::copy_file(kDamagedDefaults, files.settings);

    // Created after the damaged file is in place, so that watching starts with the program's own
    // writes.
    test_support::FileReplacements replacements(files.folder);
    std::map<std::string, int> duringStart;
    runOnce([&](Program& program) {
        // The settings file is written by the preferences' writer queue: count once it is done.
        const std::string domain = platform::linux_host::LinuxSystemInfo().mainBundle().identifierOrDevelopment();
        static_cast<void>(program.appHost()->world().prefs().store().domain(domain)->synchronize());
        // Taken inside the callback, between start and quit, so that writes made while quitting do
        // not enter the counts.
        duringStart = replacements.take();
    });
    // A file that was never replaced has no entry, and operator[] then yields 0, so a missing
    // write fails as 0 against 1.
    EXPECT_EQ(duringStart[files.settings.filename().string()], 1);
    EXPECT_EQ(duringStart[files.dock.filename().string()], 1);
}

// One hostile thing where a settings file belongs, and how to put it there.
struct HostileFile {
    std::string label;
    std::function<void(const std::filesystem::path&)> prepare;
};

// Builds five cases, or six when not run as the superuser. A failed ASSERT in one of the lambdas
// leaves only that lambda; the test goes on with whatever was prepared.
std::vector<HostileFile> hostileFiles() {
    std::vector<HostileFile> list = {
        {"a FIFO", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero",
         [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a list that expands a thousandfold",
         [](const std::filesystem::path& path) {
             ASSERT_TRUE(writeFileAtomically(path, test_support::amplifyingBinaryPlist(
                                                       256 * 1024, 8 * 1024, test_support::SharedPayload::data, "k")));
         }},
        {"garbage",
         [](const std::filesystem::path& path) { ASSERT_TRUE(writeFileAtomically(path, Bytes(100, 0xA5))); }},
        {"a folder", [](const std::filesystem::path& path) { std::filesystem::create_directories(path); }},
    };
    // Permissions do not stop the superuser.
    if (::geteuid() != 0) {
        list.push_back({"a file nobody may read", [](const std::filesystem::path& path) {
                            ASSERT_TRUE(writeFileAtomically(path, bytesFromString("bplist00")));
                            ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                        }});
    }
    return list;
}

// Every case is tried in both places, which makes ten or twelve combinations, each with its own
// folder and two runs of the program.
TEST(ProgramSettings, AHostileSettingsFileIsLoggedAndKeptAsABackupAndTheSettingsAreWrittenAnew) {
    test_support::qtApplication();
    for (const HostileFile& hostile : hostileFiles()) {
        for (const bool dock : {false, true}) {
            SCOPED_TRACE(hostile.label + (dock ? " as the Dock's domain" : " as the settings"));
            TemporaryFolder folder;
            const ProgramEnvironment environment(folder);
            const SettingsFiles files;
            const std::filesystem::path target = dock ? files.dock : files.settings;
            hostile.prepare(target);
            // symlink_status does not follow links, so the link to /dev/zero is recorded as a link
            // and not as the device behind it.
            const std::filesystem::file_type type = std::filesystem::symlink_status(target).type();

            // The user changes a setting during the run.
            const std::vector<std::string> logged = runOnce([](Program& program) {
                // setGlobal takes the whole settings value, so the current one is read and a
                // single field changed; starting from a default value would overwrite the others.
                GlobalSettings global = program.delegate()->controller()->store().global();
                global.hideAllFileNameExtensions = true;
                program.delegate()->controller()->store().setGlobal(global);
            });
            std::filesystem::path backup = target;
            // Appends to the file name without a separator: com.apple.dock.plist becomes
            // com.apple.dock.plist.damaged-1 in the same folder.
            backup += ".damaged-1";
            // stem() drops just the last extension, so com.apple.dock.plist is expected in the
            // message as com.apple.dock, the domain's name.
            EXPECT_TRUE(anyStartsWith(logged, "Could not read preferences " + target.stem().string() + " at " +
                                                  target.string() + ": "));
            EXPECT_TRUE(
                anyStartsWith(logged, "Kept damaged preferences " + target.stem().string() + " as " + backup.string()));
            // An unchanged type shows that the thing itself was kept: a FIFO is still a FIFO and a
            // folder still a folder, not a regular file made from its content.
            EXPECT_EQ(std::filesystem::symlink_status(backup).type(), type);
            const Expected<PlistValue, Error> written = readPlistFile(target);
            ASSERT_TRUE(written.has_value()) << written.error().debugDescription();
            EXPECT_FALSE(written->asDictionary()->empty());

            bool changeKept = false;
            // The flag starts as false and is set from the store of a new program, so it turns
            // true only if the first run's change was loaded again. When the Dock's domain was the
            // hostile one, this also shows that the settings beside it were kept.
            const std::vector<std::string> nextRun = runOnce([&changeKept](Program& program) {
                changeKept = program.delegate()->controller()->store().global().hideAllFileNameExtensions;
            });
            EXPECT_TRUE(changeKept) << "the change reached the disk";
            // The prefix names no domain, so a complaint about either file would fail the test.
            EXPECT_FALSE(anyStartsWith(nextRun, "Could not read preferences"));
        }
    }
}

} // namespace
} // namespace zelmar::app
