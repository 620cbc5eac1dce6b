/*
 * Creates and resolves bookmarks through the standard services on a simulated Mac, with a recorder
 * in between that notes the options of each call before passing it on. This checks both the result
 * and the exact options the services choose.
 */
#include "items/bookmarks/bookmark_services.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/world.h"
#include "support/file_fixture.h"
#include "support/sim/empty_world.h"

namespace zelmar {
namespace {

using test_support::FileFixture;

// Passes calls on to the simulated Mac's bookmarks and records the options they carried.
class RecordingBookmarks final : public platform::Bookmarks {
public:
    explicit RecordingBookmarks(std::shared_ptr<platform::Bookmarks> real) : real_(std::move(real)) {}

    Expected<Bytes, Error> create(const Url& url, std::uint64_t options, bool includesRemountURL) override {
        // Noted before the call is passed on, so a creation that fails is recorded too.
        creations.emplace_back(options, includesRemountURL);
        return real_->create(url, options, includesRemountURL);
    }
    Expected<platform::BookmarkResolution, Error> resolve(std::span<const std::uint8_t> data,
                                                          std::uint64_t options) override {
        resolutions.push_back(options);
        return real_->resolve(data, options);
    }
    platform::RecordedVolumeInfo recordedVolumeInfo(std::span<const std::uint8_t> data) const override {
        return real_->recordedVolumeInfo(data);
    }

    std::vector<std::pair<std::uint64_t, bool>> creations;
    std::vector<std::uint64_t> resolutions;

private:
    std::shared_ptr<platform::Bookmarks> real_;
};

class BookmarkServicesTest : public FileFixture {
protected:
    void SetUp() override {
        // The simulated disk lies in the fixture's "mac" folder, which is why the tests write
        // below "mac/". The null check has to stop the setup, as the world is dereferenced next.
        world_ = test_support::makeEmptyWorld(path("mac"), main_, clock_);
        ASSERT_NE(world_, nullptr);
        recording_ = std::make_shared<RecordingBookmarks>(platform::sim::makeHost(*world_).bookmarks);
        services_ = BookmarkServices::standard(recording_, true);
    }

    // The world is given the executor and the clock, so both are declared before it and destroyed
    // after it.
    ManualExecutor main_;
    ManualClock clock_;
    std::unique_ptr<platform::sim::World> world_;
    std::shared_ptr<RecordingBookmarks> recording_;
    BookmarkServices services_;
};

TEST_F(BookmarkServicesTest, PlainBookmarksResolvedWithoutInterfaceOrMounting) {
    write("mac/Users/file.txt", "x");
    const Url file = url("mac/Users/file.txt");
    auto data = services_.create(file);
    ASSERT_TRUE(data) << data.error().debugDescription();
    auto resolved = services_.resolve(*data);
    ASSERT_TRUE(resolved) << resolved.error().debugDescription();
    EXPECT_EQ(resolved->url.path(), file.path());
    EXPECT_FALSE(resolved->isStale);
    EXPECT_EQ(recording_->creations, (std::vector<std::pair<std::uint64_t, bool>>{
                                         {platform::kBookmarkCreationWithoutImplicitSecurityScope, true}}));
    // 768 is 512 + 256, two option bits set together. Comparing the whole list also shows that
    // resolving happened once and carried no further option.
    EXPECT_EQ(recording_->resolutions, std::vector<std::uint64_t>{768});
    EXPECT_TRUE(services_.canAccessPathsWithoutBookmarks);
}

TEST_F(BookmarkServicesTest, DataThatIsNoBookmarkFailsToResolveAndRecordsNothing) {
    const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'b', 'o', 'o', 'k', 'm', 'a', 'r', 'k'};
    EXPECT_FALSE(services_.resolve(garbage));
    // This call has no way to report an error, so unreadable data yields a default value.
    EXPECT_EQ(services_.recordedVolumeInfo(garbage), platform::RecordedVolumeInfo{});
}

} // namespace
} // namespace zelmar
