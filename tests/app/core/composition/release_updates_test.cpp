#include "app/core/composition/release_updates.h"

#include "app/core/app_components.h"

#include "settings/updates/zelmar_vek_updater.h"

#include "items/customization/templates/palette_template_zip.h"

#include "store/defaults/defaults_backend.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/base64.h"
#include "foundation/plist/property_list.h"

#include "platform/sim/dock/world_dock.h"

#include "support/app/app_core_fixture.h"
#include "support/platform/update_feed_fixture.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::app {
namespace {

// The alerts the framework's windows show, by their message and text.
class RecordingAlerts final : public platform::Alerts {
public:
    platform::ModalResponse runModal(const platform::Alert& alert) override {
        shown.push_back(alert.messageText + " | " + alert.informativeText);
        return platform::kAlertFirstButtonReturn;
    }
    void beginSheet(const platform::Alert& alert, platform::WindowNumber,
                    std::function<void(platform::ModalResponse)> completion) override {
        shown.push_back(alert.messageText + " | " + alert.informativeText);
        completion(platform::kAlertFirstButtonReturn);
    }
    std::vector<std::string> shown;
};

// A release bundle in `folder` of build `build` whose Info.plist names `feedURL` and the test
// vector's key.
platform::BundleInfo releaseBundle(const std::filesystem::path& folder, const std::string& feedURL,
                                   const std::string& key, const std::string& build = "1") {
    const std::filesystem::path path = folder / "ZelmarVek.app";
    std::filesystem::create_directories(path / "Contents");
    PlistDictionary info;
    info.set("CFBundleIdentifier", PlistValue("co.orvento.ZelmarVek"));
    info.set("CFBundleVersion", PlistValue(build));
    info.set("CFBundleShortVersionString", PlistValue("2.5"));
    info.set(std::string(kUpdateFeedURLKey), PlistValue(feedURL));
    info.set(std::string(kUpdatePublicKeyKey), PlistValue(key));
    EXPECT_TRUE(writePlistFile(path / "Contents" / "Info.plist", PlistValue(info), PlistFormat::xml).has_value());
    return platform::BundleInfo::fromInfoDictionary(path, PlistValue(info));
}

// A ZIP archive of the bundle of these versions, as a release is shipped.
Bytes releaseArchive(const std::string& version, const std::string& shortVersion) {
    const Expected<Bytes, Error> archive = PaletteTemplateZIP::makeArchiveData(
        {{test_support::kBundleInfoEntry, test_support::infoPlist(version, shortVersion)}});
    EXPECT_TRUE(archive.has_value());
    return archive ? *archive : Bytes{};
}

// The feed item listing `version` for the signed `archive`, written into `folder`.
PlistValue releaseItem(const std::filesystem::path& folder, const std::string& version, const std::string& shortVersion,
                       const std::string& name, const Bytes& archive) {
    test_support::writeFile(folder / name, archive);
    return test_support::feedItem(version, shortVersion, name, archive);
}

// The scripted feed in `folder`: one signed release item and one newer one whose signature does
// not verify.
std::string releaseFeed(const std::filesystem::path& folder) {
    PlistDictionary unsigned_ =
        *releaseItem(folder, "300", "3.0", "newer.zip", releaseArchive("300", "3.0")).asDictionary();
    unsigned_.set("signature", PlistValue(base64Encode(Bytes(64, 0))));
    return test_support::writeFeed(
        folder, {releaseItem(folder, "200", "2.0", "good.zip", releaseArchive("200", "2.0")), PlistValue(unsigned_)});
}

class ReleaseUpdatesTest : public ::testing::Test {
protected:
    platform::BundleInfo bundle(const std::string& feedURL, const std::string& key, const std::string& build = "1") {
        return releaseBundle(folder.path(), feedURL, key, build);
    }
    std::string feed() { return releaseFeed(folder.path()); }
    // The alerts a check the user asks for shows in build 100, on a feed of `item` alone.
    std::vector<std::string> userCheckOfBuild100(const PlistValue& item) {
        auto alerts = std::make_shared<RecordingAlerts>();
        const std::string url = test_support::writeFeed(folder.path(), {item});
        const std::shared_ptr<settings::ZelmarVekUpdater> updater = settings::ZelmarVekUpdater::create(
            "co.orvento.ZelmarVek", defaults, [](std::optional<std::string>) {},
            factory(bundle(url, base64Encode(test_support::kEd25519PublicKey), "100"), alerts));
        updater->start();
        updater->checkForUpdates();
        executor.runUntilIdle();
        return alerts->shown;
    }
    platform::UpdaterControllerFactory factory(const platform::BundleInfo& release,
                                               std::shared_ptr<platform::Alerts> alerts) {
        return releaseUpdaterFactory(release, std::move(alerts), clock, executor, executor);
    }

    test_support::TemporaryFolder folder;
    std::shared_ptr<TransientDefaultsBackend> defaults = std::make_shared<TransientDefaultsBackend>();
    std::vector<std::optional<std::string>> badges;
    std::vector<bool> requirements;
    ManualExecutor executor;
    ManualClock clock;
};

TEST_F(ReleaseUpdatesTest, AScheduledCheckOfTheLocalFeedOffersTheSignedItemBadgesTheTileAndKeepsTheDockIcon) {
    const platform::BundleInfo release = bundle(feed(), base64Encode(test_support::kEd25519PublicKey));
    const std::shared_ptr<settings::ZelmarVekUpdater> updater = settings::ZelmarVekUpdater::create(
        "co.orvento.ZelmarVek", defaults, [&](std::optional<std::string> badge) { badges.push_back(badge); },
        factory(release, nullptr));
    const Connection requirementChanges =
        updater->dockIconRequirementChanged().connect([&](bool required) { requirements.push_back(required); });
    updater->setAutomaticallyChecksForUpdates(true);
    updater->start();
    executor.runUntilIdle();

    EXPECT_EQ(badges.front(), "1") << "a scheduled check badges the tile";
    EXPECT_EQ(requirements, (std::vector<bool>{true, false})) << "kept while shown, given back after";
    EXPECT_FALSE(updater->isUpdateAvailable());
    EXPECT_TRUE(updater->canCheckForUpdates());
}

// Only a version newer than the running build is offered, so an old signed archive cannot be replayed;
// a check the user asked for that offers nothing says so in the framework's window, and a scheduled
// one stays silent.
TEST_F(ReleaseUpdatesTest, OnlyANewerVersionIsOfferedAndAUserCheckThatFindsNoneSaysWhy) {
    const std::string good = feed();
    const std::string missing = "file://" + (folder / "missing.plist").string();
    const struct {
        const char* name;
        std::string feedURL;
        std::string build;
        std::string answer;
    } cases[] = {
        {"an older build", good, "100",
         "Zelmar Vek 2.0 is available | Its signed archive is at " + (folder / "good.zip").string() +
             ". Quit Zelmar Vek and replace the application with it."},
        {"the same build", good, "200",
         "You\u2019re up to date! | Zelmar Vek 2.5 is currently the newest version available."},
        {"a newer build", good, "250",
         "You\u2019re up to date! | Zelmar Vek 2.5 is currently the newest version available."},
        {"a feed that cannot be read", missing, "100", "Update Error! | The update information could not be used. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alerts = std::make_shared<RecordingAlerts>();
        badges.clear();
        const std::shared_ptr<settings::ZelmarVekUpdater> updater = settings::ZelmarVekUpdater::create(
            "co.orvento.ZelmarVek", defaults, [&](std::optional<std::string> badge) { badges.push_back(badge); },
            factory(bundle(c.feedURL, base64Encode(test_support::kEd25519PublicKey), c.build), alerts));
        updater->setAutomaticallyChecksForUpdates(true);
        updater->start();
        executor.runUntilIdle();
        const std::size_t scheduled = alerts->shown.size();
        updater->checkForUpdates();
        executor.runUntilIdle();

        ASSERT_EQ(alerts->shown.size(), scheduled + 1);
        EXPECT_TRUE(alerts->shown.back().starts_with(c.answer)) << alerts->shown.back();
        if (c.answer.starts_with("Zelmar Vek 2.0")) {
            EXPECT_EQ(badges.front(), "1") << "the scheduled check found it as well";
        } else {
            EXPECT_EQ(scheduled, 0u) << "a scheduled check that offers nothing shows nothing";
            EXPECT_TRUE(badges.empty());
        }
    }
}

// The signed archive says which version it is: one listed as another is left out, so an older
// release relabelled as newer is never offered. The versions and the path an alert shows are the
// feed's texts, shown on one line, in the order their characters are in, and the version cut short.
TEST_F(ReleaseUpdatesTest, TheAlertShowsOnlyTheVersionTheSignedArchiveIsAndShowsItCleaned) {
    const std::string hostile = "2.0\u202E\n\x1b[31m" + std::string(20'000, '9');
    const std::string hostileName = "re\u202Ecipe\nzip.zip";
    const struct {
        const char* name;
        PlistValue item;
        std::string answer;
    } cases[] = {
        {"an older release listed as newer",
         releaseItem(folder.path(), "300", "3.0", "old.zip", releaseArchive("150", "1.5")),
         "Update Error! | The update information could not be used. item 0: its listed version is not the version "
         "of the bundle in its archive"},
        {"a hostile short version and archive name",
         releaseItem(folder.path(), "300", hostile, hostileName, releaseArchive("300", hostile)),
         "Zelmar Vek 2.0  [31m" + std::string(31, '9') + " is available | Its signed archive is at " +
             (folder / "recipe zip.zip").string() + ". Quit Zelmar Vek and replace the application with it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userCheckOfBuild100(c.item), std::vector<std::string>{c.answer});
    }
}

// Archives the ZIP reading refuses are told in an update's words, and a signed archive of another
// application is left out, since its signature says who made it, not what it holds.
TEST_F(ReleaseUpdatesTest, ArchivesThatAreNoUpdateOfTheProgramAreLeftOutInTheirOwnWords) {
    PaletteTemplateZIP::Limits writing;
    writing.entryBytes = writing.totalBytes;
    const std::uint64_t largest = PaletteTemplateZIP::Limits{}.entryBytes;
    const Bytes oversized =
        PaletteTemplateZIP::makeArchiveData({{test_support::kBundleInfoEntry, test_support::infoPlist("300", "3.0")},
                                             {"ZelmarVek.app/Contents/MacOS/ZelmarVek", Bytes(largest + 1, 0)}},
                                            writing)
            .value();
    PlistDictionary other;
    other.set("CFBundleIdentifier", PlistValue("com.example.Other"));
    other.set("CFBundleVersion", PlistValue("300"));
    const Bytes another =
        PaletteTemplateZIP::makeArchiveData(
            {{test_support::kBundleInfoEntry, *writePlist(PlistValue(std::move(other)), PlistFormat::binary)}})
            .value();
    const struct {
        const char* name;
        PlistValue item;
        std::string reason;
    } cases[] = {
        {"one file over the largest an update holds",
         releaseItem(folder.path(), "300", "3.0", "oversized.zip", oversized),
         "its archive could not be read: it holds more files, or larger ones, than an update may (at most 20000 "
         "files of at most 256 MiB each, 1024 MiB in all)"},
        {"not a ZIP archive", releaseItem(folder.path(), "300", "3.0", "text.zip", bytesFromString("plain text")),
         "its archive could not be read: it is not a sound ZIP archive"},
        {"another application's bundle", releaseItem(folder.path(), "300", "3.0", "another.zip", another),
         "its archive holds another application, not this one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            userCheckOfBuild100(c.item),
            std::vector<std::string>{"Update Error! | The update information could not be used. item 0: " + c.reason});
    }
}

TEST_F(ReleaseUpdatesTest, ABundleWithoutAUsableFeedOrKeyGetsNoFramework) {
    const struct {
        std::string feedURL;
        std::string key;
    } cases[] = {
        {"", base64Encode(test_support::kEd25519PublicKey)},
        {"file:///updates/feed.plist", ""},
        {"file:///updates/feed.plist", "not base64!"},
        {"file:///updates/feed.plist", base64Encode(std::vector<std::uint8_t>(16, 1))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(factory(bundle(c.feedURL, c.key), nullptr)) << c.feedURL << " " << c.key;
    }
    EXPECT_TRUE(factory(bundle("http://updates.example/feed", base64Encode(test_support::kEd25519PublicKey)), nullptr))
        << "the scheme is refused when the feed is read, with its message";
}

// A release build as the program composes it: the updater starts once launched, with automatic
// checks off; the user turns them on later, and the framework's scheduled checks badge the
// program's own tile in the Dock while the update is shown, once at once and then once a day.
class ReleaseUpdatesCompositionTest : public AppCoreTest {
protected:
    void SetUp() override {
        mainBundle =
            releaseBundle(folder.path(), releaseFeed(folder.path()), base64Encode(test_support::kEd25519PublicKey));
        AppCoreTest::SetUp();
        beforeLaunch();
        launch();
    }
    virtual void beforeLaunch() {}
    UserDefaultsBackend userDefaults() { return UserDefaultsBackend(host.preferences->domain(appDomain())); }

    // The badges of the program's tile and the update alerts, in the order the Dock and the alerts
    // received them.
    std::vector<std::string> badgesAndAlerts() const {
        std::vector<std::string> seen;
        for (const platform::sim::Call& call : world->calls().all()) {
            if (call.name() == "Dock.setOwnTileBadgeLabel" || call.name() == "Alerts.runModal") {
                seen.push_back(call.operation + " " + call.arguments.front());
            }
        }
        return seen;
    }
    void pass(Duration by) {
        clock.advance(by, executor);
        executor.runUntilIdle();
    }

    test_support::TemporaryFolder folder;
};

TEST_F(ReleaseUpdatesCompositionTest, ChecksTurnedOnAfterTheStartBadgeTheProgramsTileWhileTheUpdateIsShown) {
    settings::ZelmarVekUpdater& updater = *components().updater;
    ASSERT_TRUE(updater.hasStarted()) << "the program starts its updater once launched";
    pass(kScheduledUpdateCheckInterval * 2);
    EXPECT_TRUE(badgesAndAlerts().empty()) << "automatic checks are off";

    // What the settings window's switch does.
    updater.setAutomaticallyChecksForUpdates(true);
    executor.runUntilIdle();
    // Badged while shown; cleared when the user attends, decides and the session ends.
    const std::vector<std::string> once = {"setOwnTileBadgeLabel 1", "runModal Zelmar Vek 2.0 is available",
                                           "setOwnTileBadgeLabel ", "setOwnTileBadgeLabel ", "setOwnTileBadgeLabel "};
    EXPECT_EQ(badgesAndAlerts(), once);
    EXPECT_EQ(world->dock().statusLabel(world->mainBundle().identifierOrDevelopment()), "")
        << "the badge goes once the user has decided";

    pass(kScheduledUpdateCheckInterval);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(badgesAndAlerts(), twice) << "the next scheduled check";
    const std::optional<PlistValue> kept = userDefaults().object(kAutomaticUpdateChecksKey);
    EXPECT_EQ(kept ? kept->asBool() : std::nullopt, std::optional(true)) << "the user's choice is not kept";
}

// A later start of a release build whose user turned automatic checks on before: they are on from
// the start, and the first scheduled check runs at once.
class ReleaseUpdatesLaterStartTest : public ReleaseUpdatesCompositionTest {
protected:
    void beforeLaunch() override { userDefaults().set(kAutomaticUpdateChecksKey, PlistValue(true)); }
};

TEST_F(ReleaseUpdatesLaterStartTest, AutomaticChecksTurnedOnInAnEarlierRunAreOnAndCheckAtTheStart) {
    settings::ZelmarVekUpdater& updater = *components().updater;
    executor.runUntilIdle();
    EXPECT_TRUE(updater.automaticallyChecksForUpdates()) << "the switch would show them off";
    EXPECT_FALSE(badgesAndAlerts().empty()) << "no check at the start";
    updater.setAutomaticallyChecksForUpdates(false);
    executor.runUntilIdle();
    const std::optional<PlistValue> kept = userDefaults().object(kAutomaticUpdateChecksKey);
    EXPECT_EQ(kept ? kept->asBool() : std::nullopt, std::optional(false));
}

} // namespace
} // namespace zelmar::app
