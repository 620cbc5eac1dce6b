#include "platform/linux/file_preferences.h"

#include "platform/linux/folder_watch.h"

#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/atomic_file.h"
#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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

    // The child dies at the most delicate moment: the new contents are on disk, not yet renamed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicWriteOptions crash;
        crash.willRename = [](const std::filesystem::path&) { ::_exit(0); };
        FilePreferences(folder.path(), executor, crash).domain("com.apple.dock")->setValue("tilesize", 64);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto domain = makePreferences()->domain("com.apple.dock");
    EXPECT_FALSE(domain->readError().has_value());
    EXPECT_EQ(domain->copyValue("tilesize"), PlistValue(48));
    domain->setValue("tilesize", 64);
    EXPECT_TRUE(domain->synchronize().has_value());
    EXPECT_EQ(makePreferences()->domain("com.apple.dock")->copyValue("tilesize"), PlistValue(64));
}

TEST_F(FilePreferencesTest, ADamagedFileIsReportedAndKept) {
    const std::vector<std::pair<std::string, Bytes>> damages = {
        {"not a property list", bytesFromString("{ this is not a plist")},
        {"a truncated binary list", bytesFromString("bplist00\xd1\x01\x02")},
        {"a list instead of a dictionary", writePlist(PlistValue::array({1, 2}), PlistFormat::binary).value()},
    };
    for (const auto& [label, contents] : damages) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(writeFileAtomically(fileOf("com.apple.finder"), contents).has_value());
        auto preferences = makePreferences();
        auto domain = preferences->domain("com.apple.finder");

        EXPECT_TRUE(domain->readError().has_value());
        EXPECT_FALSE(domain->copyAll().has_value());
        domain->setValue("_FXSortFoldersFirst", true);
        EXPECT_EQ(domain->copyValue("_FXSortFoldersFirst"), PlistValue(true));
        EXPECT_FALSE(domain->synchronize().has_value());
        EXPECT_EQ(readFile(fileOf("com.apple.finder")).value(), contents);

        // Once the damaged file is gone, the write kept in memory is stored.
        std::filesystem::remove(fileOf("com.apple.finder"));
        EXPECT_TRUE(domain->synchronize().has_value());
        EXPECT_FALSE(domain->readError().has_value());
        EXPECT_EQ(makePreferences()->domain("com.apple.finder")->copyValue("_FXSortFoldersFirst"), PlistValue(true));
    }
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

} // namespace
} // namespace zelmar::platform::linux_host
