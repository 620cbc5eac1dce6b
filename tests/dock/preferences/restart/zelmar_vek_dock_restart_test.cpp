#include "dock/preferences/restart/zelmar_vek_dock_restart.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const Uuid kBoot = *Uuid::fromString("6F1B2C3D-0000-4000-8000-000000000001");

// A Dock whose replacement the test controls: a signal replaces it only when `replacesOnSignal`.
class RestartTest : public ::testing::Test {
public:
    DockSettingsAccess access() {
        DockSettingsAccess access;
        access.reload = [this]() -> Expected<void, Error> {
            ++signals;
            if (replacesOnSignal) {
                replace();
            }
            return {};
        };
        access.dockProcessIdentifier = [this] { return std::optional<platform::Pid>(identity.processIdentifier); };
        access.dockProcessIdentity = [this] { return std::optional(identity); };
        access.observeDockProcessChanges = [this](std::function<void()> handler) {
            onChange = std::move(handler);
            return std::function<void()>([this] { onChange = nullptr; });
        };
        return access;
    }
    void replace() {
        identity.processIdentifier += 1;
        identity.startMicroseconds += 1;
    }
    void announce() {
        if (onChange) {
            onChange();
        }
    }
    std::shared_ptr<ZelmarVekDockRestart> make() {
        return std::make_shared<ZelmarVekDockRestart>(access(), makeDockReloadScheduler(clock, executor));
    }

    ManualExecutor executor;
    ManualClock clock;
    DockProcessIdentity identity{400, 1700000000, 5, kBoot};
    bool replacesOnSignal = false;
    int signals = 0;
    std::function<void()> onChange;
};

TEST_F(RestartTest, TheReplacementOrTheEightSecondDeadlineEndsTheAttempt) {
    struct Case {
        const char* what;
        std::optional<Duration> replacedAfter;
        std::optional<std::optional<ZelmarVekDockRestart::Failure>> completion;
    };
    const Case cases[] = {
        {"replaced just before the deadline", std::chrono::milliseconds(7999),
         std::optional<ZelmarVekDockRestart::Failure>()},
        {"replaced but never announced: seen at the deadline", std::chrono::seconds(8),
         std::optional<ZelmarVekDockRestart::Failure>()},
        {"never replaced", std::nullopt, ZelmarVekDockRestart::Failure::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto restart = make();
        std::vector<std::optional<Error>> completions;
        const Expected<bool, Error> requested = restart->request(
            identity, [] {}, [&](std::optional<Error> failure) { completions.push_back(failure); });
        ASSERT_TRUE(requested);
        EXPECT_FALSE(*requested);
        EXPECT_TRUE(restart->isInProgress());
        bool waiterFailed = false;
        bool waiterDone = false;
        auto waiter =
            spawn(executor, [](std::shared_ptr<ZelmarVekDockRestart> restart, bool& failed, bool& done) -> Task<void> {
                try {
                    co_await restart->waitForCompletion();
                } catch (const Error&) {
                    failed = true;
                }
                done = true;
            }(restart, waiterFailed, waiterDone));
        executor.runUntilIdle();
        if (c.replacedAfter) {
            clock.advance(*c.replacedAfter);
            replace();
            if (*c.replacedAfter < ZelmarVekDockRestart::kDeadline) {
                announce();
            }
        }
        clock.advance(ZelmarVekDockRestart::kDeadline);
        executor.runUntilIdle();
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions.front().has_value(), c.completion->has_value());
        EXPECT_TRUE(waiterDone);
        EXPECT_EQ(waiterFailed, c.completion->has_value());
        EXPECT_FALSE(restart->isInProgress());
    }
}

TEST_F(RestartTest, NothingToWaitForAnswersTrueWithoutTheCompletion) {
    const auto restart = make();
    bool completed = false;
    bool prepared = false;
    DockProcessIdentity stale = identity;
    stale.startMicroseconds += 7;
    EXPECT_EQ(restart->request(
                  stale, [&] { prepared = true; }, [&](auto) { completed = true; }),
              true)
        << "the Dock was already replaced";
    EXPECT_EQ(signals, 0);
    EXPECT_FALSE(prepared);

    replacesOnSignal = true;
    EXPECT_EQ(restart->request(
                  identity, [&] { prepared = true; }, [&](auto) { completed = true; }),
              true)
        << "replaced before the request returned";
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(prepared);
    clock.advance(std::chrono::seconds(10));
    executor.runUntilIdle();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(restart->isInProgress());
}

TEST_F(RestartTest, ANewRequestCancelsTheOldAttempt) {
    const auto restart = make();
    int firstCompletions = 0;
    ASSERT_EQ(restart->request(
                  identity, [] {}, [&](auto) { ++firstCompletions; }),
              false);
    bool cancelled = false;
    auto waiter = spawn(executor, [](std::shared_ptr<ZelmarVekDockRestart> restart, bool& cancelled) -> Task<void> {
        try {
            co_await restart->waitForCompletion();
        } catch (const CancellationError&) {
            cancelled = true;
        }
    }(restart, cancelled));
    executor.runUntilIdle();
    std::vector<std::optional<Error>> second;
    ASSERT_EQ(restart->request(
                  identity, [] {}, [&](std::optional<Error> failure) { second.push_back(failure); }),
              false);
    executor.runUntilIdle();
    EXPECT_TRUE(cancelled);
    clock.advance(std::chrono::seconds(9));
    executor.runUntilIdle();
    EXPECT_EQ(firstCompletions, 0) << "the old deadline does nothing";
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(second.front());
}

TEST_F(RestartTest, AnIdentityThatCannotBeReadRefusesTheRequest) {
    DockSettingsAccess blind = access();
    blind.dockProcessIdentity = [] { return std::optional<DockProcessIdentity>(); };
    const auto restart = std::make_shared<ZelmarVekDockRestart>(blind, makeDockReloadScheduler(clock, executor));
    const Expected<bool, Error> requested = restart->request(
        identity, [] {}, [](auto) {});
    ASSERT_FALSE(requested);
    EXPECT_EQ(requested.error().description, "The macOS Dock could not be identified for recovery.");
    EXPECT_EQ(signals, 0);
    EXPECT_FALSE(restart->isInProgress());
}

} // namespace
} // namespace zelmar
