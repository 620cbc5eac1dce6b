/*
 * Runs operations through a concealment that nothing has bound yet and checks their results, then
 * checks that a launched application has bound its own. In the first part, a coroutine stores the
 * awaited answer in shared storage while a shared counter tells how often the operation ran.
 */
#include "app/core/composition/reservation_dock_menu_concealment.h"

#include "support/app/app_core_fixture.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmar::app {
namespace {

using Result = Expected<void, Error>;

Task<void> collect(Task<Result> task, std::shared_ptr<std::optional<Result>> into) {
    *into = co_await std::move(task);
}

// Both arguments are taken by value, so they live in the coroutine's frame and outlast the lambda
// call that passed them.
Task<Result> answer(std::shared_ptr<int> runs, Result result) {
    ++*runs;
    co_return result;
}

// Anything that asks before the Dock's part binds the reservation is answered by the operation
// itself, run once and unconcealed.
TEST(ReservationDockMenuConcealmentTest, BeforeTheBindAnOperationRunsOnceUnconcealedAndAnswersUnchanged) {
    ManualExecutor executor;
    ReservationDockMenuConcealment concealment;
    ASSERT_FALSE(concealment.isBound());
    const struct {
        const char* name;
        Result result;
    } cases[] = {
        {"success", Result{}},
        {"failure", unexpected(Error::cocoa(CocoaError::featureUnsupported))},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new counter for each case, so the expected 1 counts this case's run alone.
        auto runs = std::make_shared<int>(0);
        auto answered = std::make_shared<std::optional<Result>>();
        const Result expected = test.result;
        spawn(executor, collect(concealment.perform([runs, expected] { return answer(runs, expected); }), answered));
        executor.runUntilIdle();
        EXPECT_EQ(*runs, 1);
        // An operation that never finished leaves the outer optional empty, and value() below
        // would then throw, so the test stops here.
        ASSERT_TRUE(answered->has_value());
        EXPECT_EQ(answered->value().has_value(), expected.has_value());
        if (!expected) {
            EXPECT_TRUE(answered->value().error().is(ErrorDomain::cocoa, CocoaError::featureUnsupported));
        }
    }
}

using ReservationDockMenuConcealmentCompositionTest = AppCoreTest;

TEST_F(ReservationDockMenuConcealmentCompositionTest, TheCompositionBindsTheDocksReservationAndTheStopsRunInsideIt) {
    launch();
    ASSERT_TRUE(components().dock.spaceReservation);
    EXPECT_TRUE(components().running.dockMenuConcealment->isBound());
    EXPECT_TRUE(components().running.backgroundStopCoordinator->hasDockMenuConcealment());
}

} // namespace
} // namespace zelmar::app
