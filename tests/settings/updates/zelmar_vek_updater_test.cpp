/*
 * Checks the updater that stands between the settings and the update framework, with a fake
 * controller that records calls in a shared list. The framework is made on the first start, and
 * not at all for a development identifier; after that its values flow into the updater, and
 * changes and checks flow back. The channel is kept in the defaults and decides which appcast
 * items count. A shown update drives the badge, the available flag and the Dock icon requirement,
 * which end at different steps.
 */
#include "settings/updates/zelmar_vek_updater.h"

#include "store/defaults/defaults_backend.h"

#include "support/settings/fake_updater_controller.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

class ZelmarVekUpdaterTest : public ::testing::Test {
protected:
    // Each call makes a separate updater on the same defaults, framework record and badge list, so
    // a later one shows what an earlier one stored.
    std::shared_ptr<ZelmarVekUpdater> make(const std::string& identifier) {
        return ZelmarVekUpdater::create(
            identifier, defaults, [this](std::optional<std::string> badge) { badges.push_back(badge); },
            [this](platform::UpdaterDelegate&) {
                ++controllersMade;
                return std::make_unique<test_support::FakeUpdaterController>(framework);
            });
    }

    std::shared_ptr<TransientDefaultsBackend> defaults = std::make_shared<TransientDefaultsBackend>();
    test_support::FakeUpdaterController::Shared framework;
    int controllersMade = 0;
    // The badges the updater sends, in order; an empty optional means no badge.
    std::vector<std::optional<std::string>> badges;
};

TEST_F(ZelmarVekUpdaterTest, ADevelopmentBuildNeverMakesTheFrameworkAndNeverChecks) {
    // The second identifier differs from the release one in letter case alone and is still treated
    // as a development build.
    for (const std::string identifier : {"co.orvento.ZelmarVek.dev", "co.orvento.zelmarvek", ""}) {
        const std::shared_ptr<ZelmarVekUpdater> updater = make(identifier);
        EXPECT_FALSE(updater->isEnabled()) << identifier;
        updater->start();
        updater->checkForUpdates();
        updater->setAutomaticallyChecksForUpdates(true);
        EXPECT_TRUE(updater->automaticallyChecksForUpdates()) << "only the observed value changes";
        EXPECT_FALSE(updater->canCheckForUpdates());
        EXPECT_FALSE(updater->hasStarted());
    }
    EXPECT_EQ(controllersMade, 0);
    EXPECT_TRUE(framework.calls.empty());
}

TEST_F(ZelmarVekUpdaterTest, AReleaseBuildStartsOnceAndMirrorsTheFrameworksValues) {
    const std::shared_ptr<ZelmarVekUpdater> updater = make("co.orvento.ZelmarVek");
    EXPECT_TRUE(updater->isEnabled());
    EXPECT_EQ(controllersMade, 0) << "made on first use";
    updater->start();
    // Repeated on purpose: a second start must neither make another controller nor attach the
    // observers again.
    updater->start();
    EXPECT_EQ(controllersMade, 1);
    EXPECT_EQ(framework.calls, (std::vector<std::string>{"observe canCheck", "observe automatic", "start"}));
    framework.canCheck(true);
    EXPECT_TRUE(updater->canCheckForUpdates());
    framework.automaticValue = true;
    framework.automatic(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    // Still the three calls from starting; an echo of the reported value would be a fourth.
    EXPECT_EQ(framework.calls.size(), 3u) << "a value the framework reported is not sent back";
    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(framework.calls.back(), "automatic off");
    updater->checkForUpdates();
    EXPECT_EQ(framework.calls.back(), "check");
}

TEST_F(ZelmarVekUpdaterTest, TheChannelIsStoredAndResetsTheCycleOnlyOnceStarted) {
    // Text in another case and a value of another type, such as 7, both fall back to release.
    defaults->set(kUpdateChannelKey, PlistValue("Beta"));
    EXPECT_EQ(make("co.orvento.ZelmarVek")->updateChannel(), ZelmarVekUpdateChannel::release) << "case matters";
    defaults->set(kUpdateChannelKey, PlistValue(7));
    EXPECT_EQ(make("co.orvento.ZelmarVek")->updateChannel(), ZelmarVekUpdateChannel::release);

    const std::shared_ptr<ZelmarVekUpdater> updater = make("co.orvento.ZelmarVek");
    updater->setUpdateChannel(ZelmarVekUpdateChannel::beta);
    EXPECT_EQ(defaults->object(kUpdateChannelKey), PlistValue("beta"));
    EXPECT_TRUE(framework.calls.empty()) << "not started: nothing to reset";
    // A new updater reads the channel back, so it was stored although the first one had not
    // started.
    EXPECT_EQ(make("co.orvento.ZelmarVek")->updateChannel(), ZelmarVekUpdateChannel::beta);
    updater->start();
    updater->setUpdateChannel(ZelmarVekUpdateChannel::release);
    // The same channel again: the count stays at one, so repeating a choice does not reset the
    // cycle.
    updater->setUpdateChannel(ZelmarVekUpdateChannel::release);
    EXPECT_EQ(std::count(framework.calls.begin(), framework.calls.end(), "reset"), 1);
}

TEST_F(ZelmarVekUpdaterTest, TheBestItemFollowsTheChannelAndTheEarlierOfEqualVersionsStays) {
    using platform::AppcastItem;
    // On release the unmarked items compete: 120, 140 and 140, and the first 140 wins with 1.4. On
    // beta the marked 130 is the one candidate, though 140 is higher. The nightly item has the
    // highest version and is chosen on neither channel.
    const std::vector<AppcastItem> appcast{
        {std::nullopt, "120", "1.2"},   {"beta", "130", "1.3b1"},   {std::nullopt, "140", "1.4"},
        {std::nullopt, "140", "1.4.0"}, {"nightly", "150", "1.5n"},
    };
    const std::shared_ptr<ZelmarVekUpdater> updater = make("co.orvento.ZelmarVek");
    EXPECT_TRUE(updater->allowedChannels().empty());
    EXPECT_EQ(updater->bestValidUpdate(appcast).displayVersionString, "1.4") << "the earlier of equal versions";
    updater->setUpdateChannel(ZelmarVekUpdateChannel::beta);
    EXPECT_EQ(updater->allowedChannels(), std::set<std::string>{"beta"});
    EXPECT_EQ(updater->bestValidUpdate(appcast).displayVersionString, "1.3b1") << "only items marked beta";
    EXPECT_TRUE(updater->bestValidUpdate({appcast[0], appcast[2]}).isEmpty);
    EXPECT_TRUE(updater->bestValidUpdate({}).isEmpty);
}

TEST_F(ZelmarVekUpdaterTest, AShownUpdateBadgesScheduledChecksAndKeepsTheDockIconUntilTheSessionEnds) {
    const std::shared_ptr<ZelmarVekUpdater> updater = make("co.orvento.ZelmarVek");
    std::vector<bool> requirements;
    const Connection requirementChanges =
        updater->dockIconRequirementChanged().connect([&](bool required) { requirements.push_back(required); });
    const platform::AppcastItem item{std::nullopt, "200", "2.0"};

    // The flag in braces tells whether the user started the check; false means a scheduled one.
    updater->willHandleShowingUpdate(item, {false});
    EXPECT_TRUE(updater->isUpdateAvailable());
    EXPECT_EQ(badges.back(), "1");
    // Seeing the update clears the badge but not the update itself, which stays available until
    // the user makes a choice.
    updater->didReceiveUserAttention(item);
    EXPECT_EQ(badges.back(), std::nullopt);
    EXPECT_TRUE(updater->isUpdateAvailable());
    updater->userDidMakeChoice(item);
    EXPECT_FALSE(updater->isUpdateAvailable());
    EXPECT_EQ(requirements, std::vector<bool>{true}) << "until the session ends";
    updater->willFinishUpdateSession();
    EXPECT_EQ(requirements, (std::vector<bool>{true, false}));

    updater->willHandleShowingUpdate(item, {true});
    EXPECT_EQ(badges.back(), std::nullopt) << "a check the user started is not badged";
    EXPECT_EQ(requirements.back(), true);
}

TEST(VersionComparison, DigitRunsCompareByValue) {
    using platform::VersionOrder;
    // Runs of digits compare as numbers: 9 is less than 10, and 010 equals 10. A missing part
    // counts as zero, so 2 equals 2.0, while 1.0 comes before 1.0.1. The twenty nines exceed what
    // 64 bits can hold, so the result must not depend on a run fitting an integer.
    const struct {
        const char* left;
        const char* right;
        VersionOrder order;
    } cases[] = {
        {"1.9", "1.10", VersionOrder::ascending},
        {"2", "2.0", VersionOrder::same},
        {"2.1", "2", VersionOrder::descending},
        {"010", "10", VersionOrder::same},
        {"417", "418", VersionOrder::ascending},
        {"1.0", "1.0.1", VersionOrder::ascending},
        {"", "", VersionOrder::same},
        {"99999999999999999999", "1", VersionOrder::descending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::compareVersions(c.left, c.right), c.order) << c.left << " vs " << c.right;
    }
}

} // namespace
} // namespace zelmar::settings
