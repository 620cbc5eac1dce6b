/*
 * Checks a layout refresh that tracks the observed values it reads and runs again when one
 * changes. The fixture's refreshLayout reads the input and counts its runs, while change notices
 * wait in a queue until deliverNotices. This lets a test abandon or pause between a change and its
 * notice.
 */
#include "palette/coordination/layout/observed_layout_refresh.h"

#include "foundation/observation/observed.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {
namespace {

class ObservedLayoutRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObservedLayoutRefresh::Services services;
        services.refreshLayout = [this](bool) {
            // This read is what ties the input to the tracking; without it a change would cause no
            // notice.
            input.get();
            ++refreshes;
        };
        services.isPaused = [this] { return paused; };
        services.scheduleChange = [this](std::function<void()> notice) { notices.push_back(std::move(notice)); };
        refresh = ObservedLayoutRefresh::create(std::move(services));
    }

    // Delivers the queued change notices, as the main executor would.
    void deliverNotices() {
        // The queue is emptied before the first notice runs, so a notice added meanwhile waits for
        // the next call and can't disturb the loop.
        for (const std::function<void()>& notice : std::exchange(notices, {})) {
            notice();
        }
    }

    Observed<int> input{0};
    int refreshes = 0;
    bool paused = false;
    std::vector<std::function<void()>> notices;
    // Declared last, so it is released before the members its services use.
    std::shared_ptr<ObservedLayoutRefresh> refresh;
};

TEST_F(ObservedLayoutRefreshTest, OnceStartedAChangeCostsOneTrackedRefresh) {
    refresh->refresh(true);
    input.set(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(notices.empty()) << "nothing is tracked before the start";

    ASSERT_TRUE(refresh->markStarted());
    EXPECT_FALSE(refresh->markStarted());
    refresh->armIfIdle(true);
    refresh->armIfIdle(true);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(refresh->isArmed());

    input.set(2);
    // The first change used up the tracking, so the second adds no notice. The one refresh that
    // follows reads the latest value.
    input.set(3);
    ASSERT_EQ(notices.size(), 1U);
    deliverNotices();
    EXPECT_EQ(refreshes, 3);
    EXPECT_TRUE(refresh->isArmed());

    // An armed refresh asked for again runs untracked and arms nothing more.
    refresh->refresh(false);
    EXPECT_EQ(refreshes, 4);
    input.set(4);
    EXPECT_EQ(notices.size(), 1U);
}

TEST_F(ObservedLayoutRefreshTest, AnAbandonedTrackingsQueuedNoticeIsDropped) {
    ASSERT_TRUE(refresh->markStarted());
    refresh->armIfIdle(true);
    input.set(1);
    ASSERT_EQ(notices.size(), 1U);
    refresh->abandon();
    EXPECT_EQ(refreshes, 2) << "the abandon refreshes under a new tracking";
    EXPECT_TRUE(refresh->isArmed());
    deliverNotices();
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(refresh->isArmed());
    input.set(2);
    deliverNotices();
    EXPECT_EQ(refreshes, 3) << "the new tracking still fires";
}

TEST_F(ObservedLayoutRefreshTest, APausedRefreshArmsNothingUntilAskedAgain) {
    ASSERT_TRUE(refresh->markStarted());
    refresh->armIfIdle(true);
    input.set(1);
    paused = true;
    // The notice has spent the tracking and the pause blocks the refresh that would renew it, so
    // nothing is armed.
    deliverNotices();
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(refresh->isArmed());
    refresh->refresh(true);
    EXPECT_EQ(refreshes, 1);
    paused = false;
    refresh->refresh(true);
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(refresh->isArmed());
}

} // namespace
} // namespace zelmar
