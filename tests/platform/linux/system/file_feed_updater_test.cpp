#include "platform/linux/system/file_feed_updater.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "support/platform/ed25519_test_vector.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace zelmar::platform::linux_host {
namespace {

using test_support::kEd25519PublicKey;
using test_support::kEd25519Signature;

class FileFeedUpdaterTest : public ::testing::Test {
protected:
    std::string writeFeed() {
        std::ofstream(folder / "good.zip", std::ios::binary) << test_support::kEd25519SignedByte;
        PlistDictionary item;
        item.set("version", PlistValue("200"));
        item.set("archive", PlistValue("good.zip"));
        item.set("length", PlistValue(std::int64_t{1}));
        item.set("signature", PlistValue(base64Encode(kEd25519Signature)));
        EXPECT_TRUE(writePlistFile(folder / "feed.plist", PlistValue(PlistArray{PlistValue(item)}), PlistFormat::xml)
                        .has_value());
        return "file://" + (folder / "feed.plist").string();
    }
    FileFeedUpdater::CheckCycle cycle() { return {clock, executor, kInterval}; }

    static constexpr Duration kInterval = std::chrono::hours(24);
    test_support::TemporaryFolder folder;
    ManualExecutor executor;
    ManualClock clock;
};

// A delegate that offers the newest item it is given and records what it hears.
class RecordingDelegate final : public UpdaterDelegate {
public:
    std::set<std::string> allowedChannels() override { return {}; }
    AppcastItem bestValidUpdate(const std::vector<AppcastItem>& appcast) override {
        return appcast.empty() ? AppcastItem::empty() : appcast.back();
    }
    void willHandleShowingUpdate(const AppcastItem& item, UserUpdateState state) override {
        heard.push_back("show " + item.versionString + (state.userInitiated ? " asked" : " scheduled"));
    }
    void didReceiveUserAttention(const AppcastItem&) override { heard.push_back("attention"); }
    void userDidMakeChoice(const AppcastItem&) override { heard.push_back("choice"); }
    void willFinishUpdateSession() override { heard.push_back("finish"); }
    std::vector<std::string> heard;
};

TEST_F(FileFeedUpdaterTest, ItShowsTheVerifiedUpdateAndEndsTheSessionOnceDecided) {
    const std::string url = writeFeed();
    RecordingDelegate delegate;
    std::function<void()> decide;
    std::vector<std::string> reports;
    FileFeedUpdater updater(
        delegate, url, kEd25519PublicKey, "199", cycle(),
        [&](const FileFeedUpdater::Presentation& shown, std::function<void()> decided) {
            EXPECT_EQ(shown.archive, folder / "good.zip");
            decide = std::move(decided);
        },
        [](const FileFeedUpdater::Notice& notice) { ADD_FAILURE() << "nothing to tell: " << notice.reason; },
        [&](const std::string& report) { reports.push_back(report); });
    std::vector<std::optional<bool>> canCheck;
    const UpdaterController::Token token =
        updater.observeCanCheckForUpdates([&](std::optional<bool> value) { canCheck.push_back(value); });
    updater.checkForUpdates();
    EXPECT_TRUE(delegate.heard.empty()) << "not started: nothing is checked";

    updater.setAutomaticallyChecksForUpdates(true);
    updater.startUpdater();
    executor.runUntilIdle();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"show 200 scheduled"});
    updater.checkForUpdates();
    EXPECT_EQ(delegate.heard.size(), 1u) << "one session at a time";
    ASSERT_TRUE(decide);
    decide();
    decide();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"show 200 scheduled", "attention", "choice", "finish"}));
    EXPECT_EQ(canCheck, (std::vector<std::optional<bool>>{false, true, false, true}));
    updater.checkForUpdates();
    EXPECT_EQ(delegate.heard.back(), "show 200 asked");
    EXPECT_TRUE(reports.empty());
}

// An older or equal signed version is never offered again; what a check the user asked for found
// instead is told, and a scheduled check tells nothing.
TEST_F(FileFeedUpdaterTest, OnlyANewerVersionIsOfferedAndACheckTheUserAskedForTellsWhatItFoundInstead) {
    const std::string good = writeFeed();
    std::ofstream(folder / "bad.plist") << "not a feed";
    const std::string bad = "file://" + (folder / "bad.plist").string();
    using Kind = FileFeedUpdater::Notice::Kind;
    const struct {
        const char* name;
        std::string url;
        std::string running;
        bool presented;
        std::optional<Kind> told;
    } cases[] = {
        {"an older build", good, "199", true, std::nullopt},
        {"the same build", good, "200", false, Kind::upToDate},
        {"a newer build", good, "1000", false, Kind::upToDate},
        {"an unreadable feed", bad, "1", false, Kind::feedUnusable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool asked : {false, true}) {
            RecordingDelegate delegate;
            bool presented = false;
            std::vector<FileFeedUpdater::Notice> told;
            FileFeedUpdater updater(
                delegate, c.url, kEd25519PublicKey, c.running, cycle(),
                [&](const FileFeedUpdater::Presentation&, std::function<void()> decided) {
                    presented = true;
                    decided();
                },
                [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); }, [](const std::string&) {});
            updater.setAutomaticallyChecksForUpdates(!asked);
            updater.startUpdater();
            executor.runUntilIdle();
            if (asked) {
                updater.checkForUpdates();
            }
            EXPECT_EQ(presented, c.presented) << asked;
            if (asked && c.told) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(told[0].kind, *c.told);
                EXPECT_EQ(told[0].reason.empty(), *c.told == Kind::upToDate) << told[0].reason;
            } else {
                EXPECT_TRUE(told.empty()) << asked;
            }
        }
    }
}

// While automatic checks are on, a check runs when the cycle starts (at the start, or when they are
// turned on later) and then once per interval; turning them off or a reset of the cycle puts the
// next one off, and a check due when the updater is gone runs nothing.
TEST_F(FileFeedUpdaterTest, ScheduledChecksRunOnTheCycleWhileAutomaticChecksAreOn) {
    const std::string url = writeFeed();
    RecordingDelegate delegate;
    auto updater = std::make_unique<FileFeedUpdater>(
        delegate, url, kEd25519PublicKey, "199", cycle(),
        [](const FileFeedUpdater::Presentation&, std::function<void()> decided) { decided(); },
        [](const FileFeedUpdater::Notice&) {}, [](const std::string&) {});
    const auto scheduledShows = [&] {
        return std::count(delegate.heard.begin(), delegate.heard.end(), "show 200 scheduled");
    };
    const auto pass = [&](Duration by) {
        clock.advance(by, executor);
        executor.runUntilIdle();
    };

    updater->startUpdater();
    pass(kInterval * 2);
    EXPECT_EQ(scheduledShows(), 0) << "started with automatic checks off";

    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(scheduledShows(), 0) << "the check is queued, never run inline";
    executor.runUntilIdle();
    EXPECT_EQ(scheduledShows(), 1) << "turning the checks on starts the cycle with a check";
    pass(kInterval - std::chrono::minutes(1));
    EXPECT_EQ(scheduledShows(), 1);
    pass(std::chrono::minutes(1));
    EXPECT_EQ(scheduledShows(), 2) << "one check per interval";

    pass(kInterval / 2);
    updater->resetUpdateCycle();
    pass(kInterval / 2);
    EXPECT_EQ(scheduledShows(), 2) << "a reset starts the interval again";
    pass(kInterval / 2);
    EXPECT_EQ(scheduledShows(), 3);

    updater->setAutomaticallyChecksForUpdates(false);
    pass(kInterval * 2);
    EXPECT_EQ(scheduledShows(), 3) << "turned off";

    updater->setAutomaticallyChecksForUpdates(true);
    updater.reset();
    executor.runUntilIdle();
    EXPECT_EQ(scheduledShows(), 3) << "a check due after the updater went";
}

} // namespace
} // namespace zelmar::platform::linux_host
