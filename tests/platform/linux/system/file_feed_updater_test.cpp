#include "platform/linux/system/file_feed_updater.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/outside_calls.h"
#include "foundation/plist/property_list.h"

#include "support/platform/answered_again.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/platform/update_feed_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelmar::platform::linux_host {
namespace {

using test_support::bundleArchive;
using test_support::feedItem;
using test_support::kEd25519PublicKey;

class FileFeedUpdaterTest : public ::testing::Test {
protected:
    // A feed of one item: the signed archive of the bundle of version 200.
    std::string writeFeed() { return test_support::writeFeed(folder.path(), {genuine()}); }
    // The item of the signed archive of the bundle of version 200, as listed.
    PlistValue genuine() {
        const Bytes archive = bundleArchive("200", "2.0");
        test_support::writeFile(folder / "good.zip", archive);
        return feedItem("200", "2.0", "good.zip", archive);
    }
    // The signed archive of the older bundle 150, listed as `version`.
    PlistValue relabelled(const std::string& version, const std::optional<std::string>& shortVersion) {
        const Bytes archive = bundleArchive("150", "1.5");
        test_support::writeFile(folder / "old.zip", archive);
        return feedItem(version, shortVersion, "old.zip", archive);
    }
    // The signed archive `name` of a bundle of version 300 identified as `identifier` (none: no
    // identifier).
    PlistValue another(const std::string& name, const std::optional<std::string>& identifier) {
        PlistDictionary info;
        if (identifier) {
            info.set("CFBundleIdentifier", PlistValue(*identifier));
        }
        info.set("CFBundleVersion", PlistValue("300"));
        const Bytes archive = test_support::archiveOf(
            {{test_support::kBundleInfoEntry, *writePlist(PlistValue(std::move(info)), PlistFormat::binary)}});
        test_support::writeFile(folder / name, archive);
        return feedItem("300", std::nullopt, name, archive);
    }
    UpdateFeedSource source(const std::string& url) {
        return {.feedURL = url,
                .publicKey = kEd25519PublicKey,
                .archives = archives,
                .bundleIdentifier = "co.orvento.ZelmarVek"};
    }
    // The one-item feed, whose archive is read by `archives`, given up on at once when it hangs.
    UpdateFeedSource hangingArchiveSource(std::shared_ptr<test_support::HangingArchiveEntries> archives) {
        UpdateFeedSource hanging = source(writeFeed());
        hanging.archives = std::move(archives);
        hanging.archiveDeadline = std::chrono::milliseconds(0);
        return hanging;
    }
    FileFeedUpdater::CheckCycle cycle() { return {clock, executor, kInterval}; }
    // Runs the main executor and the checks' work until neither has any left.
    void settle() {
        while (!executor.isIdle() || !work.isIdle()) {
            executor.runUntilIdle();
            work.runUntilIdle();
        }
    }

    static constexpr Duration kInterval = std::chrono::hours(24);
    test_support::TemporaryFolder folder;
    std::shared_ptr<test_support::PlistArchiveEntries> archives = std::make_shared<test_support::PlistArchiveEntries>();
    ManualExecutor executor;
    ManualExecutor work;
    ManualClock clock;
};

// A delegate that offers the newest item it is given and records what it hears.
class RecordingDelegate final : public UpdaterDelegate {
public:
    std::set<std::string> allowedChannels() override { return {}; }
    AppcastItem bestValidUpdate(const std::vector<AppcastItem>& appcast) override {
        const AppcastItem* best = nullptr;
        for (const AppcastItem& item : appcast) {
            if (!best || compareVersions(best->versionString, item.versionString) == VersionOrder::ascending) {
                best = &item;
            }
        }
        return best ? *best : AppcastItem::empty();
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
        delegate, source(url), work, "199", cycle(),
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
    settle();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"show 200 scheduled"});
    updater.checkForUpdates();
    settle();
    EXPECT_EQ(delegate.heard.size(), 1u) << "one session at a time";
    ASSERT_TRUE(decide);
    decide();
    decide();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"show 200 scheduled", "attention", "choice", "finish"}));
    EXPECT_EQ(canCheck, (std::vector<std::optional<bool>>{false, true, false, true}));
    updater.checkForUpdates();
    settle();
    EXPECT_EQ(delegate.heard.back(), "show 200 asked");
    EXPECT_TRUE(reports.empty());
}

// An older or equal signed version is never offered again; what a check the user asked for found
// instead is told, and a scheduled check tells nothing.
TEST_F(FileFeedUpdaterTest, OnlyANewerVersionIsOfferedAndACheckTheUserAskedForTellsWhatItFoundInstead) {
    const std::string good = writeFeed();
    test_support::writeFile(folder / "bad.plist", Bytes{'n', 'o'});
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
                delegate, source(c.url), work, c.running, cycle(),
                [&](const FileFeedUpdater::Presentation&, std::function<void()> decided) {
                    presented = true;
                    decided();
                },
                [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); }, [](const std::string&) {});
            updater.setAutomaticallyChecksForUpdates(!asked);
            updater.startUpdater();
            settle();
            if (asked) {
                updater.checkForUpdates();
                settle();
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
        delegate, source(url), work, "199", cycle(),
        [](const FileFeedUpdater::Presentation&, std::function<void()> decided) { decided(); },
        [](const FileFeedUpdater::Notice&) {}, [](const std::string&) {});
    const auto scheduledShows = [&] {
        return std::count(delegate.heard.begin(), delegate.heard.end(), "show 200 scheduled");
    };
    const auto pass = [&](Duration by) {
        clock.advance(by, executor);
        settle();
    };

    updater->startUpdater();
    pass(kInterval * 2);
    EXPECT_EQ(scheduledShows(), 0) << "started with automatic checks off";

    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(scheduledShows(), 0) << "the check is queued, never run inline";
    settle();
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
    settle();
    EXPECT_EQ(scheduledShows(), 3) << "a check due after the updater went";
}

// The feed and the chosen archive are read on the work executor: the main executor's jobs never
// read either. A check asked for while one runs joins it, which then counts as the user's, and a
// check still running when the updater goes ends unheard.
TEST_F(FileFeedUpdaterTest, ChecksReadOnTheWorkExecutorOnly) {
    const std::string url = writeFeed();
    RecordingDelegate delegate;
    std::optional<FileFeedUpdater::Presentation> shown;
    auto updater = std::make_unique<FileFeedUpdater>(
        delegate, source(url), work, "199", cycle(),
        [&](const FileFeedUpdater::Presentation& presentation, std::function<void()> decided) {
            shown = presentation;
            decided();
        },
        [](const FileFeedUpdater::Notice&) {}, [](const std::string&) {});
    updater->setAutomaticallyChecksForUpdates(true);
    updater->startUpdater();
    executor.runUntilIdle();
    ASSERT_EQ(work.pendingCount(), 1u) << "the feed's reading";
    updater->checkForUpdates();
    executor.runUntilIdle();
    EXPECT_EQ(work.pendingCount(), 1u) << "the user's check joins the scheduled one";

    work.runUntilIdle();
    EXPECT_EQ(archives->reads, 0) << "no archive is read with the feed";
    executor.runUntilIdle();
    EXPECT_EQ(work.pendingCount(), 1u) << "the chosen archive's reading";
    EXPECT_FALSE(shown);
    work.runUntilIdle();
    EXPECT_EQ(archives->reads, 1);
    EXPECT_FALSE(shown);
    executor.runUntilIdle();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->userInitiated);
    EXPECT_EQ(delegate.heard.front(), "show 200 asked");

    updater->checkForUpdates();
    executor.runUntilIdle();
    ASSERT_EQ(work.pendingCount(), 1u);
    updater.reset();
    settle();
    EXPECT_EQ(delegate.heard.size(), 4u) << "a check that ended after the updater went";
}

// The signature covers the archive, not the feed: a signed older archive listed as newer is left
// out, and a genuine newer item is offered in its place; so is a signed archive of another
// application, since the signature says who made it, not what it holds. Only the item that would be offered is
// read: an older item's archive is never opened.
TEST_F(FileFeedUpdaterTest, ASignedOlderArchiveListedAsNewerIsNeverOffered) {
    using Kind = FileFeedUpdater::Notice::Kind;
    constexpr const char* kRelabelled = "item 0: its listed version is not the version of the bundle in its archive";
    PlistDictionary unread = *feedItem("100", "1.0", "missing.zip", Bytes{1}).asDictionary();
    const struct {
        const char* name;
        std::vector<PlistValue> feed;
        std::string running;
        std::optional<std::string> shows;
        std::optional<FileFeedUpdater::Notice> told;
        int reads;
    } cases[] = {
        {"relabelled as newer",
         {relabelled("300", "3.0")},
         "199",
         std::nullopt,
         FileFeedUpdater::Notice{Kind::feedUnusable, kRelabelled},
         1},
        {"relabelled beside the genuine one",
         {relabelled("300", "3.0"), genuine(), PlistValue(unread)},
         "199",
         "200",
         std::nullopt,
         2},
        {"its own version with a newer short version",
         {relabelled("150", "3.0")},
         "100",
         std::nullopt,
         FileFeedUpdater::Notice{
             Kind::feedUnusable,
             "item 0: its listed short version is not the short version of the bundle in its archive"},
         1},
        {"its own version, older than the build",
         {relabelled("150", "1.5")},
         "199",
         std::nullopt,
         FileFeedUpdater::Notice{},
         0},
        {"its own version, newer than the build", {relabelled("150", "1.5")}, "100", "150", std::nullopt, 1},
        {"another application's signed bundle",
         {another("other.zip", "com.example.Other")},
         "199",
         std::nullopt,
         FileFeedUpdater::Notice{Kind::feedUnusable, "item 0: its archive holds another application, not this one"},
         1},
        {"a signed bundle without an identifier",
         {another("unnamed.zip", std::nullopt)},
         "199",
         std::nullopt,
         FileFeedUpdater::Notice{Kind::feedUnusable, "item 0: its archive's bundle has no identifier"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archives->reads = 0;
        RecordingDelegate delegate;
        std::optional<FileFeedUpdater::Presentation> shown;
        std::vector<FileFeedUpdater::Notice> told;
        std::vector<std::string> reports;
        FileFeedUpdater updater(
            delegate, source(test_support::writeFeed(folder.path(), PlistArray(c.feed.begin(), c.feed.end()))), work,
            c.running, cycle(),
            [&](const FileFeedUpdater::Presentation& presentation, std::function<void()> decided) {
                shown = presentation;
                decided();
            },
            [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); },
            [&](const std::string& report) { reports.push_back(report); });
        updater.startUpdater();
        updater.checkForUpdates();
        settle();
        EXPECT_EQ(shown ? std::optional(shown->item.versionString) : std::nullopt, c.shows);
        EXPECT_EQ(told, c.told ? std::vector{*c.told} : std::vector<FileFeedUpdater::Notice>{});
        EXPECT_EQ(archives->reads, c.reads);
        if (c.shows == "200") {
            EXPECT_EQ(shown->archive, folder / "good.zip");
            EXPECT_EQ(reports, std::vector<std::string>{std::string("Update left out: ") + kRelabelled})
                << "the older item is never looked at";
        }
    }
}

// A thousand items naming one signed archive, each listed as another newer version: the archive is
// read once, every item is left out and logged, and the user is told why in a few lines that count
// the rest. The main executor asks the delegate once and hears the reasons once.
TEST_F(FileFeedUpdaterTest, AThousandItemsNamingOneArchiveReadItOnce) {
    PlistArray items;
    PlistDictionary item = *relabelled("1000", std::nullopt).asDictionary();
    for (std::size_t index = 0; index < kMaximumFeedItems; ++index) {
        item.set("version", PlistValue(std::to_string(1000 + index)));
        items.push_back(PlistValue(item));
    }
    RecordingDelegate delegate;
    std::vector<FileFeedUpdater::Notice> told;
    std::size_t reports = 0;
    FileFeedUpdater updater(
        delegate, source(test_support::writeFeed(folder.path(), std::move(items))), work, "199", cycle(),
        [](const FileFeedUpdater::Presentation&, std::function<void()>) { ADD_FAILURE() << "offered"; },
        [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); }, [&](const std::string&) { ++reports; });
    updater.startUpdater();
    updater.checkForUpdates();
    std::size_t mainJobs = 0;
    while (!executor.isIdle() || !work.isIdle()) {
        mainJobs += executor.runUntilIdle();
        work.runUntilIdle();
    }
    EXPECT_EQ(archives->reads, 1);
    EXPECT_EQ(reports, kMaximumFeedItems);
    EXPECT_LE(mainJobs, 3u) << "the start, the ranking and the end";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, FileFeedUpdater::Notice::Kind::feedUnusable);
    constexpr const char* kReason = ": its listed version is not the version of the bundle in its archive\n";
    std::string expected;
    for (const int item : {999, 998, 997, 996, 995}) {
        expected += "item " + std::to_string(item) + kReason;
    }
    EXPECT_EQ(told[0].reason, expected + "995 more items were left out; the log names each.");
}

// An archive that does not answer (its folder on a file system that hangs) ends the check at its
// deadline with that reason, and the check the user asks for next answers as well.
TEST_F(FileFeedUpdaterTest, AnArchiveThatDoesNotAnswerEndsTheCheckAtItsDeadline) {
    // Were the check to wait for it, each would end after these 10 s with another reason.
    const auto hanging = std::make_shared<test_support::HangingArchiveEntries>(std::chrono::seconds(10));
    const UpdateFeedSource hangingSource = hangingArchiveSource(hanging);
    RecordingDelegate delegate;
    std::vector<FileFeedUpdater::Notice> told;
    std::vector<std::string> reports;
    FileFeedUpdater updater(
        delegate, hangingSource, work, "199", cycle(),
        [](const FileFeedUpdater::Presentation&, std::function<void()>) { ADD_FAILURE() << "offered"; },
        [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); },
        [&](const std::string& report) { reports.push_back(report); });
    updater.startUpdater();
    for (int check = 0; check < 2; ++check) {
        updater.checkForUpdates();
        settle();
    }
    hanging->release();
    const FileFeedUpdater::Notice unanswered{FileFeedUpdater::Notice::Kind::feedUnusable,
                                             "item 0: its archive did not answer within 0 seconds"};
    EXPECT_EQ(told, (std::vector{unanswered, unanswered}));
    EXPECT_EQ(reports, (std::vector<std::string>(2, "Update left out: " + unanswered.reason)));
}

// A check asked for while an earlier one's read still hangs fails at once, with no read of its own:
// each would leave another thread waiting on the folder, until the outside calls had none left for
// any read of the program. Tried with the feed and with an archive on a folder that hangs.
TEST_F(FileFeedUpdaterTest, ChecksWhileAReadOfTheFeedStillHangsLeaveNoOtherThreadWaiting) {
    for (const bool feedHangs : {true, false}) {
        SCOPED_TRACE(feedHangs ? "the feed hangs" : "an archive hangs");
        test_support::HangingFuseFolder hangingFolder(std::chrono::minutes(2));
        if (feedHangs && !hangingFolder.mounted()) {
            GTEST_SKIP() << hangingFolder.failure();
        }
        const auto hangingArchives = std::make_shared<test_support::HangingArchiveEntries>(std::chrono::minutes(2));
        UpdateFeedSource hanging = hangingArchiveSource(hangingArchives);
        if (feedHangs) {
            hanging.feedURL = "file://" + (hangingFolder.path() / "feed.plist").string();
            hanging.feedDeadline = std::chrono::milliseconds(0);
        }
        RecordingDelegate delegate;
        std::vector<FileFeedUpdater::Notice> told;
        FileFeedUpdater updater(
            delegate, hanging, work, "199", cycle(),
            [](const FileFeedUpdater::Presentation&, std::function<void()>) { ADD_FAILURE() << "offered"; },
            [&](const FileFeedUpdater::Notice& notice) { told.push_back(notice); }, [](const std::string&) {});
        updater.startUpdater();
        // More checks than the outside calls have threads.
        constexpr int kChecks = 70;
        for (int check = 0; check < kChecks; ++check) {
            updater.checkForUpdates();
            settle();
        }
        ASSERT_EQ(told.size(), std::size_t{kChecks});
        EXPECT_EQ(told.back().kind, FileFeedUpdater::Notice::Kind::feedUnusable);
        EXPECT_EQ(callWithin([] { return 1; }, std::chrono::seconds(10)), std::optional(1))
            << "the checks left no thread for another read";
        if (!feedHangs) {
            EXPECT_TRUE(hangingArchives->entered());
            EXPECT_EQ(hangingArchives->reads(), 1);
        }
        hangingArchives->release();
    }
}

// Once a read that hung answers, however late, the next check reads afresh: the user's next check and
// the next scheduled one offer the update, and the late answer is taken for neither.
TEST_F(FileFeedUpdaterTest, OnceAnArchiveThatHungAnswersTheNextCheckReadsItAfresh) {
    for (const bool userAsks : {true, false}) {
        SCOPED_TRACE(userAsks ? "the user asks again" : "the next scheduled check");
        const auto hangingArchives = std::make_shared<test_support::HangingArchiveEntries>();
        const UpdateFeedSource hanging = hangingArchiveSource(hangingArchives);
        RecordingDelegate delegate;
        std::vector<FileFeedUpdater::Presentation> offered;
        std::vector<std::string> reports;
        FileFeedUpdater updater(
            delegate, hanging, work, "199", cycle(),
            [&](const FileFeedUpdater::Presentation& shown, std::function<void()> decided) {
                offered.push_back(shown);
                decided();
            },
            [](const FileFeedUpdater::Notice&) {}, [&](const std::string& report) { reports.push_back(report); });
        updater.startUpdater();
        updater.setAutomaticallyChecksForUpdates(!userAsks);
        if (userAsks) {
            updater.checkForUpdates();
        }
        settle();
        ASSERT_TRUE(hangingArchives->entered());
        hangingArchives->release();
        ASSERT_TRUE(test_support::answeredAgain((folder / "good.zip").string()));
        {
            // The archive answers in time now.
            const InPlaceOutsideCalls answering;
            if (userAsks) {
                updater.checkForUpdates();
            } else {
                clock.advance(kInterval, executor);
            }
            settle();
        }
        ASSERT_EQ(offered.size(), 1U);
        EXPECT_EQ(offered[0].item.versionString, "200");
        EXPECT_EQ(offered[0].userInitiated, userAsks);
        EXPECT_EQ(reports,
                  std::vector<std::string>{"Update left out: item 0: its archive did not answer within 0 seconds"});
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
