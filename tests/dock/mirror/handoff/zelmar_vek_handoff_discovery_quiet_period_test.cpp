// The quiet period of the Handoff discovery on the manual clock: one second of quiet makes it
// ready, a storm becomes ready at the latest after 30 seconds and admits work once per limit.

#include "dock/mirror/handoff/zelmar_vek_handoff_discovery_quiet_period.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using QuietPeriod = ZelmarVekHandoffDiscoveryQuietPeriod;

class HandoffQuietPeriodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts every timer the period asks for and passes it on to the real schedule, so a test
        // can check how many timers are armed without looking inside.
        period = QuietPeriod::create([this](Duration delay, std::function<void()> action) {
            ++scheduled;
            return QuietPeriod::taskSchedule(clock, executor)(delay, std::move(action));
        });
        lifetime = period->begin([this] { ++readies; });
    }
    void advance(Duration duration) {
        clock.advance(duration);
        executor.runUntilIdle();
    }

    ManualClock clock;
    ManualExecutor executor;
    std::shared_ptr<QuietPeriod> period;
    std::uint64_t lifetime = 0;
    int readies = 0;
    int scheduled = 0;
};

TEST_F(HandoffQuietPeriodTest, OneEventThenSilenceIsReadyAfterOneSecond) {
    period->noteEvent(lifetime);
    EXPECT_FALSE(period->admit()) << "settling refuses work";
    advance(999ms);
    EXPECT_EQ(readies, 0);
    advance(1ms);
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(period->status(), (QuietPeriod::Status{lifetime, 1, false, 1, true}));
    advance(60s);
    EXPECT_EQ(readies, 1) << "the limit was cancelled with the quiet delay";
    EXPECT_EQ(period->admit(), (QuietPeriod::Admission{1, false, false, 1, lifetime}));
}

TEST_F(HandoffQuietPeriodTest, AStormIsReadyAfterTheLimitAndAdmitsOncePerPermit) {
    int admitted = 0;
    // 120 events 500 ms apart never leave a quiet second, so the limit decides. It fires at 30 s,
    // admit() uses the permit and starts the next limit, and that one fires at 60 s. In the other
    // rounds admit() refuses.
    for (int tick = 0; tick < 120; ++tick) {
        period->noteEvent(lifetime);
        advance(500ms);
        if (const auto admission = period->admit()) {
            ++admitted;
            EXPECT_TRUE(admission->hadAdmissionPermit);
        }
    }
    EXPECT_EQ(readies, 2) << "at 30 s and at 60 s";
    EXPECT_EQ(admitted, 2);
    // The last event came at 59.5 s, so its quiet second ends at 60.5 s.
    advance(1s);
    EXPECT_EQ(readies, 3) << "the quiet delay after the last event";
}

TEST_F(HandoffQuietPeriodTest, APermitOutlivesTheBurstAndIsUsedByTheNextAdmission) {
    // 62 events take 31 s without an admission. The limit makes the period ready at 30 s and
    // leaves a permit; the last event, at 30.5 s, is followed by quiet until 31.5 s, which is the
    // second ready.
    for (int tick = 0; tick < 62; ++tick) {
        period->noteEvent(lifetime);
        advance(500ms);
    }
    advance(1s);
    ASSERT_EQ(readies, 2);
    const int before = scheduled;
    period->noteEvent(lifetime);
    EXPECT_EQ(scheduled, before + 1) << "a pending permit arms no limit";
    // The period is settling again, so without the permit this would be refused.
    const auto admission = period->admit();
    ASSERT_TRUE(admission);
    EXPECT_TRUE(admission->hadAdmissionPermit);
    EXPECT_EQ(scheduled, before + 2) << "using the permit arms the next limit";
}

TEST_F(HandoffQuietPeriodTest, EndedLifetimesAndInactivePeriodsIgnoreEventsAndTimers) {
    period->noteEvent(lifetime);
    const std::uint64_t next = period->begin([this] { ++readies; });
    period->noteEvent(lifetime);
    EXPECT_FALSE(period->status().isSettling) << "an event of the earlier lifetime changes nothing";
    period->noteEvent(next);
    period->end();
    // 31 s go past both the quiet second and the 30 second limit, so neither timer armed before
    // end() may call a handler.
    advance(31s);
    EXPECT_EQ(readies, 0);
    const int before = scheduled;
    period->noteEvent(next);
    EXPECT_EQ(scheduled, before);
    // With no lifetime active there is nothing to settle, so work is admitted, and the admission
    // names no lifetime.
    const auto admission = period->admit();
    ASSERT_TRUE(admission);
    EXPECT_EQ(admission->lifetime, std::nullopt);
}

} // namespace
} // namespace zelmar
