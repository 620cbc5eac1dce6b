/*
 * Checks when a global pointer subscription is held, which events it asks for and how often it
 * consults its environment. The fixture supplies that environment as closures over plain fields,
 * so a test changes a field, calls update() and then reads subscription(), events() or the update
 * count. A changed field has no effect on the mask until the next update. Window availability
 * comes from a real PaletteWindowStatus built on the fixture's model.
 */
#include "palette/window/controller/pointer_intake/palette_global_pointer_subscription.h"

#include "support/palette/window/palette_window_controller_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelmar::testing {
namespace {

// The bit of events() that the tests examine to tell whether pointer motion is being followed.
constexpr std::uint64_t kMotion = 0x20;
constexpr Rect kInterestRegion{0, 0, 100, 100};
constexpr Point kInside{50, 50};
constexpr Point kOutside{500, 500};

// One subscription on the simulated Mac's global pointer monitor, fed by plain values.
class PaletteGlobalPointerSubscriptionTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        model = makeModel(plainPalette());
        status = std::make_unique<PaletteWindowStatus>(model, presentation_);
    }

    // The closures capture the fixture and the subscription is given *status, so SetUp must have
    // run first and the result must not outlive the test.
    std::unique_ptr<PaletteGlobalPointerSubscription> makeSubscription(std::shared_ptr<GlobalPointerMonitor> with) {
        PaletteGlobalPointerSubscription::Environment environment;
        environment.wantsLocalPointerMonitor = [this] { return wantsLocal && status->isAvailable(); };
        environment.tracksMagnification = [] { return false; };
        environment.isPointerButtonHeld = [] { return false; };
        environment.samplePoint = [this] { return samplePoint; };
        // Fixed outside the interest region, so motion can be switched on only by a point passed
        // to update() or by samplePoint.
        environment.pointerLocation = [] { return kOutside; };
        environment.interestRegions = [this] {
            ++interestRegionQuestions;
            return std::vector<Rect>{kInterestRegion};
        };
        environment.onSample = [](GlobalPointerSample&) {};
        return std::make_unique<PaletteGlobalPointerSubscription>(std::move(with), model->id(), *status,
                                                                  std::move(environment));
    }

    std::unique_ptr<PaletteWindowStatus> status;
    bool wantsLocal = true;
    std::optional<Point> samplePoint;
    int interestRegionQuestions = 0;
};

TEST_F(PaletteGlobalPointerSubscriptionTest, NothingIsSubscribedWithoutAMonitorOrWhileNothingFollowsThePointer) {
    const auto withoutMonitor = makeSubscription(nullptr);
    withoutMonitor->update();
    EXPECT_FALSE(withoutMonitor->subscription().has_value());
    // The attempt is counted even though there was no monitor to subscribe to.
    EXPECT_EQ(withoutMonitor->updates(), 1);

    const auto subscription = makeSubscription(monitor);
    wantsLocal = false;
    subscription->update();
    EXPECT_FALSE(subscription->subscription().has_value());
    wantsLocal = true;
    subscription->update();
    ASSERT_TRUE(subscription->subscription().has_value());
    // The low byte 0xD4 has no 0x20 bit: with no point and no sample, the pointer's location is
    // judged, and kOutside is off the region.
    EXPECT_EQ(subscription->events(), 0x0C0000D4u);
    // wantsLocal is still true here; ordering out makes the status unavailable, which alone ends
    // the subscription and clears the mask.
    status->setTemporarilyOrderedOut(true);
    subscription->update();
    EXPECT_FALSE(subscription->subscription().has_value());
    EXPECT_EQ(subscription->events(), 0u);
}

TEST_F(PaletteGlobalPointerSubscriptionTest, MotionIsFollowedWhereTheJudgedPointLiesInAnInterestRegion) {
    const auto subscription = makeSubscription(monitor);
    subscription->update(kInside);
    EXPECT_NE(subscription->events() & kMotion, 0u);
    subscription->update(kOutside);
    EXPECT_EQ(subscription->events() & kMotion, 0u);
    // Without a point the sample's point is judged, and without a sample the pointer's location.
    samplePoint = kInside;
    subscription->update();
    EXPECT_NE(subscription->events() & kMotion, 0u);
    samplePoint.reset();
    subscription->update();
    EXPECT_EQ(subscription->events() & kMotion, 0u);
}

TEST_F(PaletteGlobalPointerSubscriptionTest, DeferredUpdatesRunOnceAtTheEndOfTheOutermostScopeAtTheLastPoint) {
    const auto subscription = makeSubscription(monitor);
    {
        const auto outer = subscription->deferUpdates();
        {
            const auto inner = subscription->deferUpdates();
            subscription->update(kOutside);
        }
        // Closing the inner scope ran nothing, because the outer one is still open.
        EXPECT_EQ(subscription->updates(), 0);
        // Replaces the kOutside left by the inner scope. Had the first point been kept, the motion
        // bit checked at the end would be missing.
        subscription->update(kInside);
        EXPECT_FALSE(subscription->subscription().has_value());
    }
    EXPECT_EQ(subscription->updates(), 1);
    ASSERT_TRUE(subscription->subscription().has_value());
    EXPECT_NE(subscription->events() & kMotion, 0u);
}

TEST_F(PaletteGlobalPointerSubscriptionTest, InterestRegionsAreAskedForOnceUntilInvalidated) {
    const auto subscription = makeSubscription(monitor);
    subscription->update();
    subscription->update();
    EXPECT_EQ(interestRegionQuestions, 1);
    // Invalidating asks nothing by itself; the count goes from 1 to 2 at the update that follows.
    subscription->invalidateInterestRegions();
    subscription->update();
    EXPECT_EQ(interestRegionQuestions, 2);
    // Unsubscribing forgets them as well.
    subscription->unsubscribe();
    subscription->update();
    EXPECT_EQ(interestRegionQuestions, 3);
}

} // namespace
} // namespace zelmar::testing
