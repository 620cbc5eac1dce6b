/*
 * Checks how an icon is found for a Wine process by walking its mapped regions and reading the
 * executables among them. The process is scripted, with its start times, loader path, regions and
 * a closing error, while the files are real ones in a temporary folder whose reads are counted. A
 * test maps paths into the process, loads for a fixed pid and compares the whole result. Start
 * times matter because a change between two calls means the pid now belongs to another process.
 */
#include "icons/providers/wine/wine_icon_loader.h"

#include "icons/providers/zelmar_vek_portable_executable_icon.h"

#include "platform/linux/linux_file_system.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include "support/icons/windows_program_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>

namespace zelmar {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// result type. Inside the unnamed namespace below it would not be found.
void PrintTo(const ZelmarVekWineIconLoadResult& result, std::ostream* out) {
    std::visit(
        [out](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, ZelmarVekWineIconLoadResult::Icon>) {
                *out << "icon of " << value.data.size() << " bytes from " << value.executableURL.path();
            } else if constexpr (std::is_same_v<Value, ZelmarVekWineIconLoadResult::Failure>) {
                *out << "failure \"" << value.message << "\"";
            } else if constexpr (std::is_same_v<Value, ZelmarVekWineIconLoadResult::NotApplicable>) {
                *out << "not applicable";
            } else {
                *out << "no icon";
            }
        },
        result.value());
}

namespace {

using platform::MappedRegion;
using platform::ProcessStartTime;
using Result = ZelmarVekWineIconLoadResult;

// A process as a test lays it out: its start times answered one call after the other (the last
// again and again), its executable, its regions and an error after them.
class ScriptedProcesses final : public platform::ProcessControl {
public:
    Expected<void, Error> kill(platform::Pid, int) override { return unexpected(Error::posix(ESRCH)); }
    // With {1000, 5} and {1000, 6} scripted, the first call answers 5 and each later one 6, which
    // plays a pid reused during the walk. An empty list answers that there is no such process,
    // without counting the call.
    Expected<ProcessStartTime, Error> startTime(platform::Pid) const override {
        if (startTimes.empty()) {
            return unexpected(Error::posix(ESRCH));
        }
        const std::size_t call = startCalls++;
        return startTimes[std::min(call, startTimes.size() - 1)];
    }
    Expected<std::string, Error> executablePath(platform::Pid) const override { return executable; }
    // Visits the listed regions, then the generated ones, and reports the error last. A visitor
    // that returns false ends the walk as a success, so the scripted error is then not seen.
    Expected<void, Error> forEachMappedRegion(platform::Pid,
                                              const std::function<bool(const MappedRegion&)>& visit) const override {
        for (const MappedRegion& region : regions) {
            if (!visit(region)) {
                return {};
            }
        }
        if (regionCount > 0) {
            for (std::int64_t index = 0; index < regionCount; ++index) {
                // Generated on the fly, so a test can walk a million regions without storing them.
                // Region 2, for example, starts at 0x2000, and none has a path.
                if (!visit(MappedRegion{static_cast<std::uint64_t>(index) * 0x1000, 0x1000, ""})) {
                    return {};
                }
            }
        }
        if (walkError) {
            return unexpected(Error::posix(*walkError));
        }
        return {};
    }

    std::vector<ProcessStartTime> startTimes{{1000, 5}};
    mutable std::size_t startCalls = 0;
    // A path that passes as a Wine loader, so a test needs to change it just to show the opposite.
    std::string executable = "/usr/lib/wine/wine64-preloader";
    std::vector<MappedRegion> regions;
    std::int64_t regionCount = 0;
    std::optional<int> walkError;
};

// The disk, noting which files were read.
class NotedFiles final : public platform::linux_host::LinuxFileSystem {
public:
    // Counts the attempt before reading, so a read that fails is counted as well.
    Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const override {
        ++reads[path];
        return platform::linux_host::LinuxFileSystem::readFile(path, maxSize);
    }
    mutable std::map<std::string, int> reads;
};

class WineIconLoaderTest : public ::testing::Test {
protected:
    Result load() { return loadWineIcon(7, {processes, files}); }

    // Places each region right after the one before: the first at 0x10000, the next at 0x11000.
    // The file need not exist, which lets a test map a missing one.
    void map(const std::filesystem::path& path) {
        const std::uint64_t start =
            processes->regions.empty() ? 0x10000 : processes->regions.back().start + processes->regions.back().size;
        processes->regions.push_back(MappedRegion{start, 0x1000, path.string()});
    }

    // Writes the file but does not map it. Calling it again with the same name and icon writes the
    // same content, so a test can use it for both the set-up and the expected value.
    std::filesystem::path executable(const std::string& name, Bytes icon = {0x89, 'P', 'N', 'G', 1, 2, 3}) {
        const std::filesystem::path path = folder.path() / "drive_c" / name;
        test_support::writeFile(path, test_support::windowsExecutableWithIcon(icon));
        return path;
    }

    // Gets the expected icon with the same extractor the product code offers, so these tests check
    // which file was chosen and not the icon format. The file must hold an icon, because the
    // result is dereferenced unchecked.
    static Bytes icoOf(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), {});
        return *ZelmarVekPortableExecutableIcon::extractICO(bytes);
    }

    test_support::TemporaryFolder folder;
    std::shared_ptr<ScriptedProcesses> processes = std::make_shared<ScriptedProcesses>();
    std::shared_ptr<NotedFiles> files = std::make_shared<NotedFiles>();
};

// Letter case is ignored, and a loader's name must match in full: wine-preloader counts,
// winepreloaded and winecfg do not. A file with another name can count by its folder, as
// /opt/Wine/Lib/loader does while /opt/wine/bin/loader does not.
TEST(WineExecutablePathTest, OnlyWineLoadersCount) {
    const std::pair<const char*, bool> cases[] = {
        {"/usr/bin/wine", true},
        {"/opt/wine-stable/bin/wine64", true},
        {"/usr/lib/wine/wine64-preloader", true},
        {"/Applications/Wine.app/Contents/Resources/bin/WINE", true},
        {"/usr/bin/wine-preloader", true},
        {"/opt/Wine/Lib/loader", true},
        {"/opt/wine/bin/winecfg", false},
        {"/opt/wine/bin/loader", false},
        {"/usr/lib/loader", false},
        {"/usr/bin/winepreloaded", false},
        {"", false},
    };
    for (const auto& [path, isWine] : cases) {
        EXPECT_EQ(isWineExecutablePath(path), isWine) << path;
    }
}

TEST_F(WineIconLoaderTest, TheFirstMappedExecutableWithAnIconGivesItOnce) {
    const std::filesystem::path library = executable("system32/user32.dll");
    const std::filesystem::path noIcon = folder.path() / "drive_c/setup.exe";
    // An .exe with no icon inside, which must make the loader go on to the next region and not end
    // the search.
    test_support::writeFile(noIcon, {'M', 'Z', 0, 0});
    const std::filesystem::path program = executable("Program Files/Notepad/NOTEPAD.EXE");
    map("");
    map("[heap]");
    map(library);
    map(noIcon);
    map(noIcon);
    // Names the same file as program with an extra "./" in the path. It is mapped first, so the
    // path in the result shows that it was put into standard form.
    map(folder.path() / "drive_c/./Program Files/Notepad/NOTEPAD.EXE");
    map(program);

    const Result result = load();
    ASSERT_TRUE(std::holds_alternative<Result::Icon>(result.value()));
    const auto& icon = std::get<Result::Icon>(result.value());
    EXPECT_EQ(icon.data, icoOf(program));
    EXPECT_EQ(icon.executableURL.path(), program.string()) << "standardized";
    EXPECT_EQ(files->reads[noIcon.string()], 1) << "a path mapped twice is read once";
    // Looking up a path that was never read inserts a count of 0, so this also works for files
    // without an entry.
    EXPECT_EQ(files->reads[library.string()], 0) << "only executables are read";
    EXPECT_EQ(processes->startCalls, 2u) << "the start time is checked again before the icon is taken";
}

TEST_F(WineIconLoaderTest, EndsWithoutAnIconSayWhy) {
    const std::filesystem::path huge = folder.path() / "drive_c/huge.exe";
    test_support::writeFile(huge, {});
    // Growing the file puts it one byte over the limit without the test having to build that much
    // data.
    std::filesystem::resize_file(huge, kWineExecutableSizeLimit + 1);
    const std::filesystem::path missing = folder.path() / "drive_c/gone.exe";
    const std::string tooLarge = "Mapped WINE executable is too large to inspect at " + huge.string();
    const std::string unreadable =
        "Could not read mapped WINE executable at " + missing.string() + ": No such file or directory";
    struct Case {
        const char* name;
        // Run in the loop, after the process has been replaced. The closures reach it through the
        // fixture and so change the new one, not the one that existed when the table was built.
        std::function<void()> arrange;
        Result expected;
    };
    const Case cases[] = {
        {"not a Wine loader", [this] { processes->executable = "/usr/bin/bash"; }, Result::notApplicable()},
        {"gone before it was looked at", [this] { processes->startTimes.clear(); }, Result::notApplicable()},
        {"no executable mapped", [this] { map("/usr/lib/libc.so.6"); }, Result::noIcon()},
        {"too large, and nothing else", [&] { map(huge); }, Result::failure(tooLarge)},
        {"the last failure is told",
         [&] {
             map(huge);
             map(missing);
         },
         Result::failure(unreadable)},
        {"a later executable still gives its icon",
         [&] {
             map(huge);
             map(executable("late.exe"));
         },
         Result::icon(icoOf(executable("late.exe")), Url::fileURL(executable("late.exe").string()))},
        {"replaced while it was walked",
         [&] {
             // The two times differ just in their second part, so comparing the first part alone
             // would miss the change.
             processes->startTimes = {{1000, 5}, {1000, 6}};
             map(executable("app.exe"));
         },
         Result::notApplicable()},
        {"no region readable", [this] { processes->walkError = EACCES; },
         Result::failure("Could not inspect mapped regions for WINE pid 7, libproc error " + std::to_string(EACCES))},
        {"no region readable, and gone since",
         [this] {
             // The changed start time outweighs the walk's error: an answer about another process
             // is not applicable, so no failure is told.
             processes->walkError = EACCES;
             processes->startTimes = {{1000, 5}, {2000, 0}};
         },
         Result::notApplicable()},
        {"a million regions", [this] { processes->regionCount = kWineRegionLimit + 5; },
         Result::failure("Stopped WINE icon inspection for pid 7 after 1000000 mapped regions")},
        {"fewer than a million", [this] { processes->regionCount = kWineRegionLimit - 1; }, Result::noIcon()},
    };
    for (const Case& test : cases) {
        // A new process for each row, so regions, errors and the count of start time calls do not
        // carry over.
        processes = std::make_shared<ScriptedProcesses>();
        test.arrange();
        EXPECT_EQ(load(), test.expected) << test.name;
    }
}

TEST_F(WineIconLoaderTest, ACancelledLoadStopsBeforeTheNextRegion) {
    map(executable("app.exe"));
    ManualExecutor executor{"loads"};
    std::optional<Result> result;
    // Takes what it needs as parameters, which are kept in the coroutine's frame; captures would
    // live in the lambda object instead. The wrapper gives the plain load function a task in which
    // it can notice the cancellation.
    const auto run = [](std::shared_ptr<ScriptedProcesses> processes, std::shared_ptr<NotedFiles> files,
                        std::optional<Result>* out) -> Task<void> {
        *out = loadWineIcon(7, {processes, files});
        co_return;
    };
    TaskHandle<void> task = spawn(executor, run(processes, files, &result));
    // The executor has not run yet, so the load starts already cancelled. The mapped executable
    // has an icon, so without the check it would be read and answered.
    task.cancel();
    executor.runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Result::notApplicable());
    EXPECT_TRUE(files->reads.empty());
}

} // namespace
} // namespace zelmar
