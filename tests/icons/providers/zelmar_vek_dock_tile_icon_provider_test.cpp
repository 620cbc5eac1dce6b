/*
 * Checks how the provider turns an application's Dock tile plug-in into icons, with bundles on a
 * real temporary folder and a fake renderer whose sessions the tests drive by hand. Asking for an
 * icon starts a session; its callbacks then deliver tiles, report that there is no custom image,
 * or report the end, and the provider announces what changed. One session serves an application
 * until it is discarded. The clock is set by hand as well, because the answer that a bundle has no
 * plug-in is trusted for a fixed time before its dates are read again.
 */
#include "icons/providers/zelmar_vek_dock_tile_icon_provider.h"

#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_plug_in_locator.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/plist/property_list.h"
#include "platform/linux/linux_file_system.h"
#include "support/docktile/fake_dock_tile_renderer.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

using FakeRenderer = test_support::FakeDockTileRenderer;
using StartedSession = test_support::StartedDockTileSession;

// A payload of the exact size with one value in each byte, so tiles with different values differ
// and any channel of any pixel tells which tile is shown.
DockTileIconUpdate tile(std::uint8_t fill) {
    return DockTileIconUpdate::image(Bytes(kDockTilePayloadSize, fill));
}

class DockTileIconProviderTest : public ::testing::Test {
protected:
    DockTileIconProviderTest() {
        // Resolves links in the temporary folder's own path first, so that the only odd spellings
        // are those a test introduces.
        app_ = fs::weakly_canonical(folder_.path()) / "Tiles.app";
        writeInfo(app_, true);
        // An empty folder is enough: the plug-in only has to be found, as the fake renderer loads
        // no code from it.
        fs::create_directories(app_ / "Contents/PlugIns/Tile.docktileplugin");
        provider_.iconDidChange = [this](const std::optional<ApplicationIconCacheIdentity>& identity) {
            announced_.push_back(identity);
        };
    }
    static void writeInfo(const fs::path& bundle, bool declaresPlugIn) {
        fs::create_directories(bundle / "Contents");
        PlistValue info = PlistValue::dictionary({{"CFBundleIdentifier", "com.example.tiles"}});
        if (declaresPlugIn) {
            info.set("NSDockTilePlugIn", "Tile.docktileplugin");
        }
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
        // helper; the caller goes on.
        ASSERT_TRUE(writePlistFile(bundle / "Contents/Info.plist", info, PlistFormat::xml));
    }
    // The process 42 and ordinal 7 are filled in, yet the expected identity rests on the
    // application's URL alone.
    ApplicationIconRequest request(const std::string& path) const { return {Url::fileURL(path), {}, 42, 7}; }
    ApplicationIconRequest request() const { return request(app_.string()); }
    ApplicationIconCacheIdentity identity() const {
        return ApplicationIconCacheIdentity::application(Url::fileURL(app_.string(), DirectoryHint::isDirectory));
    }
    // Sessions are numbered in the order they started and stay listed after being cancelled, so
    // late callbacks can be sent to them. An index that was not reached throws.
    StartedSession& session(std::size_t index = 0) { return renderer_->started.at(index); }

    // The renderer, file system and clock come before the provider that is built from them, and so
    // are destroyed after it.
    test_support::TemporaryFolder folder_;
    fs::path app_;
    std::shared_ptr<FakeRenderer> renderer_ = std::make_shared<FakeRenderer>();
    std::shared_ptr<const platform::FileSystem> files_ = std::make_shared<platform::linux_host::LinuxFileSystem>();
    ManualClock clock_;
    ZelmarVekDockTileIconProvider provider_{renderer_, files_, clock_};
    std::vector<std::optional<ApplicationIconCacheIdentity>> announced_;
};

TEST_F(DockTileIconProviderTest, TheFirstTileIsAnnouncedAndThenServed) {
    EXPECT_FALSE(provider_.icon(request()));
    // Asking whether the icon is settled joins the running session; the count below stays at one.
    EXPECT_FALSE(provider_.isIconSettled(request()));
    ASSERT_EQ(renderer_->started.size(), 1u);
    EXPECT_EQ(session().applicationURL, Url::fileURL(app_.string()));

    session().iconDidChange(tile(5));
    EXPECT_EQ(announced_, (std::vector<std::optional<ApplicationIconCacheIdentity>>{identity()}));
    const std::optional<ProvidedApplicationIcon> icon = provider_.icon(request());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->cacheIdentity, identity());
    EXPECT_EQ(icon->image.size(), (Size{512, 512}));
    EXPECT_EQ(icon->image.representations().at(0).pixel(0, 0).red, 5);
    EXPECT_TRUE(provider_.isIconSettled(request()));

    // The same tile again changes nothing and is not announced, while a different one is.
    session().iconDidChange(tile(5));
    EXPECT_EQ(announced_.size(), 1u);
    session().iconDidChange(tile(6));
    EXPECT_EQ(announced_.size(), 2u);
    EXPECT_EQ(renderer_->started.size(), 1u);
}

TEST_F(DockTileIconProviderTest, NoCustomImageSettlesOnceAndIsAnnouncedOnlyWhenItRemovesATile) {
    provider_.icon(request());
    // The first answer is announced although no tile was shown, because it ends the wait; a repeat
    // is silent. The tile then makes two announcements and its removal three.
    session().iconDidChange(DockTileIconUpdate::noCustomImage());
    EXPECT_EQ(announced_.size(), 1u);
    EXPECT_TRUE(provider_.isIconSettled(request()));
    EXPECT_FALSE(provider_.icon(request()));
    session().iconDidChange(DockTileIconUpdate::noCustomImage());
    EXPECT_EQ(announced_.size(), 1u);
    session().iconDidChange(tile(1));
    session().iconDidChange(DockTileIconUpdate::noCustomImage());
    EXPECT_EQ(announced_.size(), 3u);
    EXPECT_FALSE(provider_.icon(request()));
}

TEST_F(DockTileIconProviderTest, SpellingsOfOneBundleShareASessionAndALinkHasItsOwn) {
    provider_.icon(request());
    provider_.icon(request(app_.string() + "/"));
    provider_.icon(request((app_.parent_path() / "." / "Tiles.app").string()));
    EXPECT_EQ(renderer_->started.size(), 1u);
    // The link is not resolved to its target: its path is another application to the provider,
    // with a session of its own.
    fs::create_directory_symlink(app_, folder_ / "Link.app");
    provider_.icon(request((folder_ / "Link.app").string()));
    EXPECT_EQ(renderer_->started.size(), 2u);
    // The bundle is named in the second field only. That starts no session and counts as settled
    // at once.
    EXPECT_FALSE(provider_.icon({std::nullopt, Url::fileURL(app_.string()), 1, 1}));
    EXPECT_TRUE(provider_.isIconSettled({std::nullopt, Url::fileURL(app_.string()), 1, 1}));
}

TEST_F(DockTileIconProviderTest, ASessionThatEndsWithoutATileFailsTheApplicationUntilDiscarded) {
    provider_.icon(request());
    // The end of a session without a tile is remembered as a failure, so asking again starts
    // nothing. Only discarding clears it.
    session().rendererDidStop();
    EXPECT_EQ(announced_, (std::vector<std::optional<ApplicationIconCacheIdentity>>{identity()}));
    EXPECT_FALSE(provider_.icon(request()));
    EXPECT_TRUE(provider_.isIconSettled(request()));
    EXPECT_EQ(renderer_->started.size(), 1u);
    provider_.discardIcon(request());
    provider_.icon(request());
    EXPECT_EQ(renderer_->started.size(), 2u);
}

TEST_F(DockTileIconProviderTest, ASessionThatEndsAfterATileKeepsServingIt) {
    provider_.icon(request());
    session().iconDidChange(tile(9));
    session().rendererDidStop();
    // The one announcement is the tile's. The end of the session changes nothing that is shown, so
    // it adds none and starts no replacement.
    EXPECT_EQ(announced_.size(), 1u);
    ASSERT_TRUE(provider_.icon(request()));
    EXPECT_EQ(renderer_->started.size(), 1u);
}

TEST_F(DockTileIconProviderTest, CallbacksOfADiscardedSessionAreIgnored) {
    provider_.icon(request());
    provider_.discardIcon(request());
    EXPECT_EQ(session(0).session->cancels, 1);
    provider_.icon(request());
    // Session 0 reports late while session 1 is loading for the same application. Taking the stop
    // in would mark the application failed, and taking the tile in would show an outdated picture.
    session(0).rendererDidStop();
    session(0).iconDidChange(tile(1));
    EXPECT_TRUE(announced_.empty());
    EXPECT_FALSE(provider_.isIconSettled(request()));
    session(1).iconDidChange(tile(2));
    EXPECT_EQ(announced_.size(), 1u);

    provider_.discardAllIcons();
    EXPECT_EQ(session(1).session->cancels, 1);
    // The tile from session 1 is gone as well, so this request starts the third session.
    EXPECT_FALSE(provider_.icon(request()));
    EXPECT_EQ(renderer_->started.size(), 3u);
}

// Adds an application without a plug-in and a second provider that counts its lookups. Both
// providers share the renderer, but the inherited one is not asked for anything, so the started
// sessions belong to counted_.
class DockTileIconProviderChangeTest : public DockTileIconProviderTest {
protected:
    DockTileIconProviderChangeTest() { writeInfo(plain_, false); }
    // The plain application gains a plug-in, and its Info.plist a later date.
    void declarePlugIn() {
        fs::create_directories(plain_ / "Contents/Resources/Tile.docktileplugin");
        writeInfo(plain_, true);
        // Moves the date on explicitly, since two writes in quick succession may get the same date
        // on a file system with coarse timestamps, and the change would go unseen.
        fs::last_write_time(plain_ / "Contents/Info.plist",
                            fs::last_write_time(plain_ / "Contents/Info.plist") + std::chrono::seconds(1));
    }

    const fs::path plain_ = fs::weakly_canonical(folder_.path()) / "Plain.app";
    int lookups_ = 0;
    // Wraps the real lookup and only adds the count, so results still depend on what is on disk.
    ZelmarVekDockTileIconProvider counted_{renderer_, files_, clock_, [this](const Url& url) {
                                               ++lookups_;
                                               return locateDockTilePlugIn(url);
                                           }};
};

TEST_F(DockTileIconProviderChangeTest, AnApplicationWithoutAPlugInIsSettledAndLookedAtAgainWhenItChanges) {
    // This call does the lookup, and the icon request after it reuses the answer, which leaves the
    // count at 1.
    EXPECT_TRUE(counted_.isIconSettled(request(plain_.string())));
    EXPECT_FALSE(counted_.icon(request(plain_.string())));
    EXPECT_EQ(lookups_, 1);
    EXPECT_TRUE(renderer_->started.empty());

    declarePlugIn();
    // At exactly this age the dates are read again. They have changed, so the plug-in is looked up
    // a second time and now found.
    clock_.advance(ZelmarVekDockTileIconProvider::kPlugInAnswerCheckedFor);
    counted_.icon(request(plain_.string()));
    EXPECT_EQ(lookups_, 2);
    EXPECT_EQ(renderer_->started.size(), 1u);
}

// A start asks for each icon several times within a few turns; each read of a bundle's dates hands
// the call to another thread and waits for it.
TEST_F(DockTileIconProviderChangeTest, AnAnswerWhoseDatesWereReadLessThanASecondAgoIsServedWithoutReadingThem) {
    EXPECT_FALSE(counted_.icon(request(plain_.string())));
    declarePlugIn();
    // One millisecond short of the limit: the plug-in is already on disk, but the old answer still
    // holds.
    clock_.advance(ZelmarVekDockTileIconProvider::kPlugInAnswerCheckedFor - std::chrono::milliseconds(1));
    EXPECT_TRUE(counted_.isIconSettled(request(plain_.string())));
    EXPECT_FALSE(counted_.icon(request(plain_.string())));
    EXPECT_EQ(lookups_, 1);
    EXPECT_TRUE(renderer_->started.empty());

    // Reaches the limit counted from the first read. The two requests in between did not extend
    // it.
    clock_.advance(std::chrono::milliseconds(1));
    counted_.icon(request(plain_.string()));
    EXPECT_EQ(lookups_, 2);
    EXPECT_EQ(renderer_->started.size(), 1u);
}

TEST_F(DockTileIconProviderTest, ASessionThatCannotStartFailsWithoutAnAnnouncement) {
    renderer_->refuses = true;
    EXPECT_FALSE(provider_.icon(request()));
    EXPECT_TRUE(provider_.isIconSettled(request()));
    EXPECT_TRUE(announced_.empty());
    // The fake lists the refused attempt too, so a count of one shows that the failure is kept and
    // not retried by the second call.
    EXPECT_EQ(renderer_->started.size(), 1u);
}

TEST_F(DockTileIconProviderTest, ReleasingTheProviderCancelsItsSessions) {
    // A provider of its own, because the fixture's is a plain member and cannot be released early.
    auto provider = std::make_unique<ZelmarVekDockTileIconProvider>(renderer_, files_, clock_);
    provider->icon(request());
    provider.reset();
    EXPECT_EQ(session().session->cancels, 1);
    // Nothing is compared here: a callback arriving after the release must simply not reach the
    // destroyed provider.
    session().rendererDidStop();
}

// An application on a file system that hangs (a network or FUSE folder) gets no tile, its ordinary
// icon, once the read deadline passed: neither its dates nor its plug-in are waited for longer.
TEST_F(DockTileIconProviderTest, AnApplicationOnAFileSystemThatHangsHasNoTileAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        // Mounting may be impossible on the machine running the tests; the reason is then reported
        // with the skip.
        GTEST_SKIP() << hanging.failure();
    }
    // A read deadline of 50 milliseconds keeps the wait short. It belongs to the file system
    // passed in, not to the manual clock.
    ZelmarVekDockTileIconProvider provider(
        renderer_, std::make_shared<platform::linux_host::LinuxFileSystem>(std::chrono::milliseconds(50)), clock_);
    const ApplicationIconRequest onHangingFolder = request((hanging.path() / "Tiles.app").string());
    EXPECT_FALSE(provider.icon(onHangingFolder));
    EXPECT_TRUE(provider.isIconSettled(onHangingFolder));
    // Rules out a pass in which the folder was never reached, for instance because of a wrong
    // path.
    EXPECT_TRUE(hanging.asked());
    EXPECT_TRUE(hanging.hangs()) << "the provider waited for the folder until it gave up";
    EXPECT_TRUE(renderer_->started.empty());
}

} // namespace
} // namespace zelmar
