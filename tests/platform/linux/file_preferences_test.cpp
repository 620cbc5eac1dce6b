#include "platform/linux/preferences/file_preferences.h"

#include "platform/linux/folder_watch.h"
#include "platform/linux/preferences/preference_file.h"

#include "support/platform/answered_again.h"
#include "support/store/amplifying_plist.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/outside_calls.h"
#include "foundation/atomic_file.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

class FilePreferencesTest : public ::testing::Test {
protected:
    std::unique_ptr<FilePreferences> makePreferences(AtomicWriteOptions options = {}) {
        return std::make_unique<FilePreferences>(folder.path(), executor, std::move(options));
    }
    std::filesystem::path fileOf(std::string_view domain) { return folder.path() / (std::string(domain) + ".plist"); }
    std::filesystem::path backupOf(std::string_view domain, int number) {
        std::filesystem::path backup = fileOf(domain);
        backup += ".damaged-" + std::to_string(number);
        return backup;
    }
    // The temporary files of writes of `domain` in the folder.
    std::vector<std::filesystem::path> temporariesOf(std::string_view domain) {
        std::vector<std::filesystem::path> found;
        const std::string prefix = "." + std::string(domain) + ".plist.";
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    // A process that dies at the most delicate moment of writing `key`: the new contents are on
    // disk, not yet renamed.
    void crashWhileWriting(std::string_view domain, std::string_view key, PlistValue value) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicWriteOptions crash;
            crash.willRename = [](const std::filesystem::path&) { ::_exit(0); };
            FilePreferences(folder.path(), executor, crash).domain(domain)->setValue(key, std::move(value));
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    ManualExecutor executor;
    TemporaryFolder folder;
};

TEST_F(FilePreferencesTest, ValuesKeepTheirKindsThroughTheFile) {
    const PlistDate date = kPlistReferenceDate + std::chrono::seconds(800'000'000);
    const std::vector<std::pair<std::string, PlistValue>> cases = {
        {"boolean", true},
        {"integer", 1},
        {"real", 1.0},
        {"text", "1"},
        {"date", date},
        {"data", Bytes{0, 1, 2}},
        {"nested", PlistValue::dictionary({{"list", PlistValue::array({false, 2})}})},
    };
    {
        auto writer = makePreferences();
        auto domain = writer->domain("co.orvento.ZelmarVek.dev");
        for (const auto& [key, value] : cases) {
            domain->setValue(key, value);
        }
    }
    auto reader = makePreferences()->domain("co.orvento.ZelmarVek.dev");
    for (const auto& [key, value] : cases) {
        const std::optional<PlistValue> read = reader->copyValue(key);
        ASSERT_TRUE(read.has_value()) << key;
        EXPECT_EQ(read->kind(), value.kind()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    EXPECT_EQ(reader->getAppBoolean("boolean"), (AppBoolean{true, true}));
    EXPECT_EQ(reader->getAppBoolean("integer"), (AppBoolean{true, true}));
    EXPECT_EQ(reader->getAppBoolean("data"), (AppBoolean{false, false}));
    EXPECT_EQ(detectPlistFormat(readFile(fileOf("co.orvento.ZelmarVek.dev")).value()), PlistFormat::binary);
}

TEST_F(FilePreferencesTest, RemovingAKeyTakesItOutOfTheFile) {
    auto domain = makePreferences()->domain("com.apple.dock");
    domain->setValue("autohide", true);
    domain->setValue("autohide", std::nullopt);
    EXPECT_FALSE(makePreferences()->domain("com.apple.dock")->copyValue("autohide").has_value());
}

TEST_F(FilePreferencesTest, ABatchStoresItsWritesWhenTheOutermostBatchEnds) {
    auto domain = makePreferences()->domain("co.orvento.ZelmarVek.dev");
    const auto onDisk = [this](std::string_view key) {
        return makePreferences()->domain("co.orvento.ZelmarVek.dev")->copyValue(key).has_value();
    };
    domain->performBatch([&] {
        domain->setValue("palettes", 1);
        domain->performBatch([&] { domain->setValue("displays", 2); });
        EXPECT_EQ(domain->copyValue("displays"), PlistValue(2));
        EXPECT_FALSE(onDisk("palettes"));
        EXPECT_FALSE(onDisk("displays"));
    });
    EXPECT_TRUE(onDisk("palettes"));
    EXPECT_TRUE(onDisk("displays"));
}

TEST_F(FilePreferencesTest, ACrashBetweenTemporaryFileAndRenameKeepsTheOldFile) {
    makePreferences()->domain("com.apple.dock")->setValue("tilesize", 48);
    crashWhileWriting("com.apple.dock", "tilesize", 64);

    auto domain = makePreferences()->domain("com.apple.dock");
    EXPECT_FALSE(domain->readError().has_value());
    EXPECT_EQ(domain->copyValue("tilesize"), PlistValue(48));
    domain->setValue("tilesize", 64);
    EXPECT_TRUE(domain->synchronize().has_value());
    EXPECT_EQ(makePreferences()->domain("com.apple.dock")->copyValue("tilesize"), PlistValue(64));
}

TEST_F(FilePreferencesTest, TheFirstUseOfADomainRemovesTheTemporaryFilesKilledWritersLeft) {
    makePreferences()->domain("com.apple.dock")->setValue("tilesize", 48);
    crashWhileWriting("com.apple.dock", "tilesize", 64);
    // The next writer's start already removes the first one's leftover.
    crashWhileWriting("com.apple.dock", "autohide", true);
    crashWhileWriting("com.apple.finder", "AppleShowAllFiles", true);
    const std::vector<std::filesystem::path> leftovers = temporariesOf("com.apple.dock");
    ASSERT_EQ(leftovers.size(), 1u);

    LogCapture log;
    auto domain = makePreferences()->domain("com.apple.dock");
    EXPECT_TRUE(temporariesOf("com.apple.dock").empty());
    EXPECT_EQ(temporariesOf("com.apple.finder").size(), 1u) << "another domain's files wait for its own start";
    EXPECT_EQ(domain->copyValue("tilesize"), PlistValue(48));
    EXPECT_EQ(log.messages("storage"),
              std::vector<std::string>{"Removed stale temporary preferences file " + leftovers.front().string()});
}

// One way a settings path can hold something that is not a readable settings file.
struct Damage {
    std::string label;
    std::function<void(const std::filesystem::path&)> prepare;
};

std::vector<Damage> damages() {
    const auto contents = [](Bytes bytes) {
        return [bytes](const std::filesystem::path& path) { ASSERT_TRUE(writeFileAtomically(path, bytes)); };
    };
    const Bytes settings = writePlist(PlistValue::dictionary({{"key", 1}}), PlistFormat::binary).value();
    std::vector<Damage> list = {
        {"not a property list", contents(bytesFromString("{ this is not a plist"))},
        {"a truncated binary list", contents(bytesFromString("bplist00\xd1\x01\x02"))},
        {"a list instead of a dictionary",
         contents(writePlist(PlistValue::array({1, 2}), PlistFormat::binary).value())},
        {"an empty file", contents({})},
        {"a list that expands a thousandfold",
         contents(test_support::amplifyingBinaryPlist(64 * 1024, 16 * 1024, test_support::SharedPayload::data, "k"))},
        {"a file over the size limit",
         [settings](const std::filesystem::path& path) {
             ASSERT_TRUE(writeFileAtomically(path, settings));
             std::filesystem::resize_file(path, kMaxPlistFileSize + 1);
         }},
        {"a folder", [](const std::filesystem::path& path) { std::filesystem::create_directories(path / "inside"); }},
        {"a FIFO", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero",
         [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    // Permissions do not stop the superuser.
    if (::geteuid() != 0) {
        list.push_back({"a file nobody may read", [settings](const std::filesystem::path& path) {
                            ASSERT_TRUE(writeFileAtomically(path, settings));
                            ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                        }});
    }
    return list;
}

TEST_F(FilePreferencesTest, AnUnreadableFileIsLoggedOnceAndTheNextWriteKeepsItBesideTheNewFile) {
    const std::filesystem::path file = fileOf("com.apple.finder");
    const std::filesystem::path backup = backupOf("com.apple.finder", 1);
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.label);
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(backup);
        damage.prepare(file);
        const std::filesystem::file_type type = std::filesystem::symlink_status(file).type();
        const std::uintmax_t size = type == std::filesystem::file_type::regular ? std::filesystem::file_size(file) : 0;

        LogCapture log;
        auto preferences = makePreferences();
        auto domain = preferences->domain("com.apple.finder");
        EXPECT_TRUE(domain->readError().has_value());
        EXPECT_FALSE(domain->copyAll().has_value());
        preferences->refreshFromStorage();
        std::vector<std::string> logged = log.messages("storage");
        ASSERT_EQ(logged.size(), 1u) << "logged once, however often it is read";
        EXPECT_TRUE(logged[0].starts_with("Could not read preferences com.apple.finder at " + file.string() + ": "))
            << logged[0];

        domain->setValue("_FXSortFoldersFirst", true);
        EXPECT_FALSE(domain->readError().has_value());
        EXPECT_TRUE(domain->synchronize().has_value());
        EXPECT_EQ(std::filesystem::symlink_status(backup).type(), type) << "the damaged file is kept as it was";
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(backup), size);
        }
        EXPECT_EQ(makePreferences()->domain("com.apple.finder")->copyValue("_FXSortFoldersFirst"), PlistValue(true));
        logged = log.messages("storage");
        ASSERT_EQ(logged.size(), 2u);
        EXPECT_EQ(logged[1], "Kept damaged preferences com.apple.finder as " + backup.string());
    }
}

TEST_F(FilePreferencesTest, ADamagedFileAskedToBeKeptIsMovedAsideAtOnceAndNamedAgainLater) {
    const std::string name = "co.orvento.ZelmarVek.dev";
    ASSERT_TRUE(writeFileAtomically(fileOf(name), bytesFromString("damaged")));
    auto domain = makePreferences()->domain(name);
    ASSERT_TRUE(domain->readError().has_value());

    const Expected<std::optional<StoredFormCopy>, Error> kept = domain->keepStoredForm(false);
    ASSERT_TRUE(kept.has_value()) << kept.error().description;
    EXPECT_EQ(*kept, (StoredFormCopy{backupOf(name, 1).string(), true, true}));
    EXPECT_EQ(readFile(backupOf(name, 1)).value(), bytesFromString("damaged"));
    EXPECT_FALSE(std::filesystem::exists(fileOf(name)));
    EXPECT_FALSE(domain->readError().has_value()) << "the next write starts a new file";
    EXPECT_EQ(domain->keepStoredForm(true).value(), (StoredFormCopy{backupOf(name, 1).string(), true, false}))
        << "asked again, it names the same file, kept before";

    // A damaged file a write of this run moved aside is named too.
    ASSERT_TRUE(writeFileAtomically(fileOf("com.apple.dock"), bytesFromString("damaged dock")));
    auto dock = makePreferences()->domain("com.apple.dock");
    dock->setValue("tilesize", 48);
    EXPECT_EQ(dock->keepStoredForm(false).value(),
              (StoredFormCopy{backupOf("com.apple.dock", 1).string(), true, true}));
}

TEST_F(FilePreferencesTest, AReadableFileAskedToBeKeptIsKeptAsReadOnceForItsBytes) {
    const std::string name = "co.orvento.ZelmarVek.dev";
    auto domain = makePreferences()->domain(name);
    EXPECT_EQ(domain->keepStoredForm(true).value(), std::nullopt) << "no file, nothing to keep";
    domain->setValue("palettes", "as the user left them");
    const Bytes stored = readFile(fileOf(name)).value();

    auto reading = makePreferences()->domain(name);
    EXPECT_EQ(reading->keepStoredForm(false).value(), std::nullopt) << "kept only when asked to";
    const StoredFormCopy expected{backupOf(name, 1).string(), false, true};
    EXPECT_EQ(reading->keepStoredForm(true).value(), expected);
    reading->setValue("palettes", "repaired");
    EXPECT_EQ(readFile(backupOf(name, 1)).value(), stored) << "the copy keeps the bytes the write replaced";

    // A later run that keeps the same bytes again finds the copy it made before.
    ASSERT_TRUE(writeFileAtomically(fileOf(name), stored));
    auto again = makePreferences()->domain(name);
    EXPECT_EQ(again->keepStoredForm(true).value(), (StoredFormCopy{backupOf(name, 1).string(), false, false}));
    EXPECT_FALSE(std::filesystem::exists(backupOf(name, 2)));

    // What another writer stored since the values were read is not what they were read from.
    ASSERT_TRUE(writeFileAtomically(fileOf(name), bytesFromString("another writer's")));
    const Expected<std::optional<StoredFormCopy>, Error> changed = again->keepStoredForm(true);
    ASSERT_FALSE(changed.has_value());
    EXPECT_TRUE(changed.error().is(ErrorDomain::posix, ESTALE));
}

TEST_F(FilePreferencesTest, AFileOnAnotherFileSystemIsKeptAsACopyOfItsBytes) {
    // The settings file a link leads to, on a file system that cannot give it a second name here.
    const test_support::TemporaryFolder elsewhere("/dev/shm");
    struct stat here {};
    struct stat there {};
    ASSERT_EQ(::stat(folder.path().c_str(), &here), 0);
    ASSERT_EQ(::stat(elsewhere.path().c_str(), &there), 0);
    if (here.st_dev == there.st_dev) {
        GTEST_SKIP() << "/dev/shm is on the file system of the temporary folder";
    }
    const std::string name = "co.orvento.ZelmarVek.dev";
    const std::filesystem::path target = elsewhere.path() / "settings.plist";
    const Bytes stored = writePlist(PlistValue::dictionary({{"palettes", "old"}}), PlistFormat::binary).value();
    ASSERT_TRUE(writeFileAtomically(target, stored));
    std::filesystem::create_symlink(target, fileOf(name));

    auto domain = makePreferences()->domain(name);
    EXPECT_EQ(domain->keepStoredForm(true).value(), (StoredFormCopy{backupOf(name, 1).string(), false, true}));
    EXPECT_EQ(std::filesystem::symlink_status(backupOf(name, 1)).type(), std::filesystem::file_type::regular);
    domain->setValue("palettes", "new");
    EXPECT_EQ(readFile(backupOf(name, 1)).value(), stored);
    EXPECT_TRUE(std::filesystem::is_symlink(fileOf(name))) << "the write went through the link";

    ASSERT_TRUE(writeFileAtomically(target, stored));
    EXPECT_EQ(makePreferences()->domain(name)->keepStoredForm(true).value(),
              (StoredFormCopy{backupOf(name, 1).string(), false, false}))
        << "a copy of the same bytes counts as kept";
}

TEST_F(FilePreferencesTest, TheStoredSizeIsTheFileLastReadOrWritten) {
    const std::string name = "co.orvento.ZelmarVek.dev";
    auto domain = makePreferences()->domain(name);
    EXPECT_EQ(domain->storedSize(), (StoredSize{0, kMaxPlistFileSize}));
    domain->setValue("palettes", Bytes(1000, 'x'));
    EXPECT_EQ(domain->storedSize(), (StoredSize{std::filesystem::file_size(fileOf(name)), kMaxPlistFileSize}));
    ASSERT_TRUE(writeFileAtomically(fileOf(name), bytesFromString("damaged")));
    EXPECT_EQ(makePreferences()->domain(name)->storedSize(), (StoredSize{0, kMaxPlistFileSize}))
        << "a damaged file is replaced by a new one";
}

TEST_F(FilePreferencesTest, EachDamagedFileGetsTheNextFreeBackupNumber) {
    auto preferences = makePreferences();
    auto domain = preferences->domain("com.apple.dock");
    for (int number = 1; number <= 3; ++number) {
        ASSERT_TRUE(writeFileAtomically(fileOf("com.apple.dock"), bytesFromString("damage " + std::to_string(number))));
        preferences->refreshFromStorage();
        domain->setValue("tilesize", number);
        EXPECT_EQ(readFile(backupOf("com.apple.dock", number)).value(),
                  bytesFromString("damage " + std::to_string(number)));
    }
    EXPECT_EQ(makePreferences()->domain("com.apple.dock")->copyValue("tilesize"), PlistValue(3));
}

TEST_F(FilePreferencesTest, APathTooLongToOpenIsLoggedAndNeverCrashes) {
    std::filesystem::path deep = folder.path();
    while (deep.string().size() <= PATH_MAX) {
        deep /= std::string(200, 'd');
    }
    LogCapture log;
    auto preferences = std::make_unique<FilePreferences>(deep, executor);
    auto domain = preferences->domain("com.apple.dock");
    EXPECT_TRUE(domain->readError().has_value());
    domain->setValue("tilesize", 64);
    EXPECT_EQ(domain->copyValue("tilesize"), PlistValue(64));
    EXPECT_FALSE(domain->synchronize().has_value());
    const std::vector<std::string> logged = log.messages("storage");
    ASSERT_EQ(logged.size(), 3u);
    const std::string path = (deep / "com.apple.dock.plist").string();
    EXPECT_TRUE(logged[0].starts_with("Could not read preferences com.apple.dock at " + path + ": ")) << logged[0];
    EXPECT_TRUE(logged[1].starts_with("Could not write preferences com.apple.dock to " + path + ": ")) << logged[1];
    EXPECT_EQ(logged[2], logged[1]);
}

// A cause that makes every write of the settings fail while it lasts.
struct WriteFailure {
    std::string label;
    std::function<std::shared_ptr<void>(const std::filesystem::path& folder)> begin;
    int errorNumber;
};

std::vector<WriteFailure> writeFailures() {
    std::vector<WriteFailure> list = {
        // A full disk: no file may grow at all, so the new contents cannot be written.
        {"no room for the file",
         [](const std::filesystem::path&) -> std::shared_ptr<void> {
             rlimit previous{};
             ::getrlimit(RLIMIT_FSIZE, &previous);
             const rlimit none{0, previous.rlim_max};
             ::setrlimit(RLIMIT_FSIZE, &none);
             const auto signal = std::signal(SIGXFSZ, SIG_IGN);
             return std::shared_ptr<void>(nullptr, [previous, signal](void*) {
                 ::setrlimit(RLIMIT_FSIZE, &previous);
                 std::signal(SIGXFSZ, signal);
             });
         },
         EFBIG},
    };
    if (::geteuid() != 0) {
        list.push_back({"a folder nobody may write",
                        [](const std::filesystem::path& folder) -> std::shared_ptr<void> {
                            ::chmod(folder.c_str(), 0555);
                            return std::shared_ptr<void>(nullptr, [folder](void*) { ::chmod(folder.c_str(), 0755); });
                        },
                        EACCES});
    }
    return list;
}

TEST_F(FilePreferencesTest, AFailedWriteIsLoggedAndWrittenOnceTheCauseIsGone) {
    for (const WriteFailure& failure : writeFailures()) {
        SCOPED_TRACE(failure.label);
        std::filesystem::remove(fileOf("co.orvento.ZelmarVek.dev"));
        auto domain = makePreferences()->domain("co.orvento.ZelmarVek.dev");
        domain->setValue("displays", 1);
        LogCapture log;
        {
            const std::shared_ptr<void> cause = failure.begin(folder.path());
            domain->setValue("palettes", PlistValue::array({"first"}));
            const Expected<void, Error> synchronized = domain->synchronize();
            ASSERT_FALSE(synchronized.has_value());
            EXPECT_TRUE(synchronized.error().is(ErrorDomain::posix, failure.errorNumber))
                << synchronized.error().debugDescription();
        }
        const std::vector<std::string> logged = log.messages("storage");
        ASSERT_EQ(logged.size(), 2u) << "the write and the synchronize";
        const std::string prefix = "Could not write preferences co.orvento.ZelmarVek.dev to " +
                                   fileOf("co.orvento.ZelmarVek.dev").string() +
                                   ": Error Domain=NSPOSIXErrorDomain Code=" + std::to_string(failure.errorNumber);
        EXPECT_TRUE(logged[0].starts_with(prefix)) << logged[0];
        EXPECT_FALSE(makePreferences()->domain("co.orvento.ZelmarVek.dev")->copyValue("palettes").has_value());

        // The next write takes the pending change with it.
        domain->setValue("displays", 2);
        auto reader = makePreferences()->domain("co.orvento.ZelmarVek.dev");
        EXPECT_EQ(reader->copyValue("palettes"), PlistValue::array({"first"}));
        EXPECT_EQ(reader->copyValue("displays"), PlistValue(2));
    }
}

TEST_F(FilePreferencesTest, NoWriteMakesAFileLargerThanItsReaderTakes) {
    const std::string name = "co.orvento.ZelmarVek.dev";
    // The domain holds one data value: its file is the data and an overhead that stays the same
    // from half the limit on.
    const auto holding = [](std::size_t bytes) { return PlistValue(Bytes(bytes, 'x')); };
    const std::size_t half = kMaxPlistFileSize / 2;
    const std::size_t overhead =
        writePlist(PlistValue::dictionary({{"palettes", holding(half)}}), PlistFormat::binary).value().size() - half;
    const std::size_t atTheLimit = kMaxPlistFileSize - overhead;

    auto domain = makePreferences()->domain(name);
    domain->setValue("palettes", holding(atTheLimit));
    ASSERT_TRUE(domain->synchronize().has_value());
    EXPECT_EQ(std::filesystem::file_size(fileOf(name)), kMaxPlistFileSize);
    EXPECT_EQ(makePreferences()->domain(name)->copyValue("palettes"), holding(atTheLimit));

    LogCapture log;
    domain->setValue("palettes", holding(atTheLimit + 1));
    const Expected<void, Error> synchronized = domain->synchronize();
    ASSERT_FALSE(synchronized.has_value());
    EXPECT_TRUE(synchronized.error().is(ErrorDomain::cocoa, CocoaError::propertyListWriteInvalid));
    const std::vector<std::string> logged = log.messages("storage");
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(logged[0].starts_with("Could not write preferences " + name + " to " + fileOf(name).string() +
                                      ": Error Domain=NSCocoaErrorDomain Code=3852 \"The property list cannot be "
                                      "written: it would take " +
                                      std::to_string(kMaxPlistFileSize + 1) + " bytes, more than the " +
                                      std::to_string(kMaxPlistFileSize) + " bytes a property-list file may hold.\""))
        << logged[0];
    auto reader = makePreferences()->domain(name);
    EXPECT_FALSE(reader->readError().has_value()) << "the file in place stays readable";
    EXPECT_EQ(reader->copyValue("palettes"), holding(atTheLimit));

    // Once the values fit again, the pending key is written with them.
    domain->setValue("palettes", holding(16));
    EXPECT_TRUE(domain->synchronize().has_value());
    EXPECT_EQ(makePreferences()->domain(name)->copyValue("palettes"), holding(16));
}

TEST_F(FilePreferencesTest, QuittingWritesWhatIsPendingAndLogsWhatStillCannotBe) {
    const WriteFailure failure = writeFailures().front();
    {
        auto preferences = makePreferences();
        preferences->domain("co.orvento.ZelmarVek.dev")->setValue("palettes", PlistValue::array({"kept"}));
        const std::shared_ptr<void> cause = failure.begin(folder.path());
        preferences->domain("co.orvento.ZelmarVek.dev")->setValue("palettes", PlistValue::array({"late"}));
    }
    EXPECT_EQ(makePreferences()->domain("co.orvento.ZelmarVek.dev")->copyValue("palettes"), PlistValue::array({"late"}))
        << "the cause was gone by the time the program quit";

    LogCapture log;
    {
        auto preferences = makePreferences();
        const std::shared_ptr<void> cause = failure.begin(folder.path());
        auto domain = preferences->domain("co.orvento.ZelmarVek.dev");
        domain->setValue("palettes", PlistValue::array());
        domain->setValue("displays", PlistValue::array());
        log.clear();
        preferences.reset();
    }
    const std::vector<std::string> logged = log.messages("storage");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_TRUE(logged[0].starts_with("Could not write preferences co.orvento.ZelmarVek.dev")) << logged[0];
    EXPECT_EQ(logged[1], "Quitting with unwritten preferences co.orvento.ZelmarVek.dev (displays, palettes) for " +
                             fileOf("co.orvento.ZelmarVek.dev").string());
}

TEST_F(FilePreferencesTest, AFifoMovedInWhileRunningIsReadWithoutWaiting) {
    auto preferences = makePreferences();
    auto domain = preferences->domain("com.apple.dock");
    domain->setValue("tilesize", 48);
    const std::filesystem::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::rename(fifo, fileOf("com.apple.dock"));

    LogCapture log;
    preferences->refreshFromStorage();
    EXPECT_TRUE(domain->readError().has_value());
    ASSERT_EQ(log.messages("storage").size(), 1u);
    EXPECT_NE(log.messages("storage")[0].find("is not a regular file but a FIFO"), std::string::npos)
        << log.messages("storage")[0];
    domain->setValue("tilesize", 64);
    EXPECT_TRUE(std::filesystem::is_fifo(backupOf("com.apple.dock", 1)));
    EXPECT_EQ(makePreferences()->domain("com.apple.dock")->copyValue("tilesize"), PlistValue(64));
}

TEST_F(FilePreferencesTest, AnotherWritersChangeReachesObserversOfTheDomain) {
    auto ours = makePreferences();
    auto theirs = makePreferences();
    auto domain = ours->domain("com.apple.dock");
    std::vector<PreferenceChange> seen;
    Connection connection =
        domain->observe({"mineffect"}, {}, executor, [&](const PreferenceChange& change) { seen.push_back(change); });

    theirs->domain("com.apple.dock")->setValue("mineffect", "scale");
    theirs->domain("com.apple.dock")->setValue("autohide", true);
    ours->refreshFromStorage();
    executor.runUntilIdle();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (PreferenceChange{"mineffect", std::nullopt, PlistValue("scale")}));
    EXPECT_EQ(domain->copyValue("autohide"), PlistValue(true));
}

TEST_F(FilePreferencesTest, InstancesOfOneDomainShareWritesAndNotices) {
    auto preferences = makePreferences();
    auto first = preferences->domain("com.apple.dock");
    auto second = preferences->domain("com.apple.dock");
    std::vector<PreferenceChange> seen;
    Connection connection =
        second->observe({}, {}, executor, [&](const PreferenceChange& change) { seen.push_back(change); });

    first->setValue("tilesize", 64);
    first->setValue("tilesize", 64);
    EXPECT_EQ(second->copyValue("tilesize"), PlistValue(64));
    EXPECT_TRUE(seen.empty()) << "notices are delivered on the executor, never inline";
    executor.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<PreferenceChange>{{"tilesize", std::nullopt, PlistValue(64)}}));
}

TEST_F(FilePreferencesTest, ObservingWithInitialCallsBackAtOnceAndDroppingTheConnectionStopsNotices) {
    auto domain = makePreferences()->domain("com.apple.dock");
    domain->setValue("orientation", "left");
    std::vector<PreferenceChange> seen;
    Connection connection = domain->observe({"orientation"}, {.initial = true}, executor,
                                            [&](const PreferenceChange& change) { seen.push_back(change); });
    EXPECT_EQ(seen, (std::vector<PreferenceChange>{{"orientation", std::nullopt, PlistValue("left")}}));

    domain->setValue("orientation", "right");
    connection.disconnect();
    executor.runUntilIdle();
    EXPECT_EQ(seen.size(), 1u) << "a notice queued before the disconnect is not delivered";
}

TEST_F(FilePreferencesTest, WritersMergeKeyByKey) {
    auto ours = makePreferences()->domain("Q4N8ZT2LWK.co.orvento.app-switchers");
    auto theirs = makePreferences()->domain("Q4N8ZT2LWK.co.orvento.app-switchers");
    ours->setValue("paletteFrames", PlistValue::array());
    theirs->setValue("switcherVisible", true);
    ours->setValue("revision", 2);

    auto reader = makePreferences()->domain("Q4N8ZT2LWK.co.orvento.app-switchers");
    EXPECT_EQ(reader->copyValue("paletteFrames"), PlistValue::array());
    EXPECT_EQ(reader->copyValue("switcherVisible"), PlistValue(true));
    EXPECT_EQ(reader->copyValue("revision"), PlistValue(2));
}

TEST_F(FilePreferencesTest, DomainNamesCannotLeaveTheFolder) {
    auto preferences = makePreferences();
    for (const std::string_view name : {"../escape", "", ".hidden", "a/b"}) {
        auto domain = preferences->domain(name);
        domain->setValue("key", 1);
        EXPECT_TRUE(domain->readError().has_value()) << name;
        EXPECT_FALSE(domain->synchronize().has_value()) << name;
        EXPECT_EQ(preferences->suite(name), nullptr) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.plist"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(FilePreferencesTest, AFolderWatchSeesAWriteWithoutWaiting) {
    auto watch = FolderWatch::create(folder.path());
    ASSERT_TRUE(watch.has_value());
    makePreferences()->domain("com.apple.finder")->setValue("LastTrashState", false);
    const std::vector<std::string> names = (*watch)->drain();
    EXPECT_NE(std::find(names.begin(), names.end(), "com.apple.finder.plist"), names.end());
    EXPECT_TRUE((*watch)->drain().empty());
}

// Records posted jobs and wakes a waiting test; the watch thread posts from outside the test's thread.
class RecordingExecutor final : public Executor {
public:
    void post(Job job) override {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        posted_.notify_all();
    }
    bool isCurrent() const override { return false; }
    const std::string& name() const override { return name_; }

    std::vector<Job> waitForJobs() {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, std::chrono::seconds(30), [this] { return !jobs_.empty(); });
        return std::exchange(jobs_, {});
    }

private:
    std::string name_ = "recording";
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<Job> jobs_;
};

TEST_F(FilePreferencesTest, AStartedFolderWatchPostsItsCallback) {
    RecordingExecutor recording;
    auto watch = FolderWatch::create(folder.path());
    ASSERT_TRUE(watch.has_value());
    int calls = 0;
    (*watch)->start(recording, [&calls] { ++calls; });
    makePreferences()->domain("com.apple.dock")->setValue("autohide", true);

    std::vector<Job> jobs = recording.waitForJobs();
    ASSERT_FALSE(jobs.empty());
    for (Job& job : jobs) {
        job();
    }
    EXPECT_GE(calls, 1);
    watch->reset();
}

// A write that the file system does not answer in time fails, in words, and replaces nothing: the
// file keeps what it held, also once the write goes on to its rename, and the values stay to be
// written by the next write that answers.
TEST_F(FilePreferencesTest, AWriteGivenUpOnLeavesTheFileAsItWas) {
    const std::string domainName = "co.orvento.ZelmarVek.dev";
    PlistDictionary before;
    before.set("palettes", PlistValue("before"));
    ASSERT_TRUE(PreferenceFile(folder.path(), domainName).store(before));
    const auto stored = [&] { return *readPlistFile(fileOf(domainName))->find("palettes")->asString(); };
    // The write of the new value reaches its rename only once released, after it was given up.
    auto release = std::make_shared<std::promise<void>>();
    AtomicWriteOptions held;
    held.willRename = [released = release->get_future().share()](const std::filesystem::path&) { released.wait(); };
    FilePreferences preferences(folder.path(), executor, held, nullptr, {}, std::chrono::milliseconds(0));
    const std::shared_ptr<PreferenceDomain> domain = preferences.domain(domainName);
    LogCapture log;
    domain->setValue("palettes", PlistValue("after"));
    release->set_value();
    ASSERT_TRUE(test_support::answeredAgain(fileOf(domainName).string())) << "the write never ended";

    EXPECT_EQ(stored(), "before");
    EXPECT_TRUE(temporariesOf(domainName).empty());
    const std::vector<std::string> logged = log.messages("storage");
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Could not write preferences " + domainName + " to " + fileOf(domainName).string() +
                                 ": Error Domain=NSPOSIXErrorDomain Code=110 \"The file could not be written: it "
                                 "did not answer within 0 seconds.\" UserInfo={}");
    {
        const InPlaceOutsideCalls answering;
        ASSERT_TRUE(domain->synchronize());
    }
    EXPECT_EQ(stored(), "after");
}

} // namespace
} // namespace zelmar::platform::linux_host
