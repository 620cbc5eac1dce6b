/*
 * A scope sets the current transaction for the length of its body and puts the previous one back
 * afterwards. The tests observe this by reading Transaction::current() inside and after nested
 * bodies, and count completions around a run of the manual executor.
 */
#include "ui/animation/transaction.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmar::ui {
namespace {

class TransactionTest : public ::testing::Test {
protected:
    // Queued work waits here until a test calls runUntilIdle, which makes the moment before
    // delivery observable.
    ManualExecutor main;
};

TEST_F(TransactionTest, ScopesNestAndEndWithTheirBodies) {
    EXPECT_FALSE(Transaction::current().animation);
    withAnimation(Animation::easeInOut(0.35), [] {
        EXPECT_EQ(Transaction::current().animation, Animation::easeInOut(0.35));
        withAnimation(Animation::spring(0.25, 0.85),
                      [] { EXPECT_EQ(Transaction::current().animation, Animation::spring(0.25, 0.85)); });
        // An empty animation overrides the outer one instead of inheriting it.
        withAnimation(std::nullopt, [] { EXPECT_FALSE(Transaction::current().animation); });
        EXPECT_EQ(Transaction::current().animation, Animation::easeInOut(0.35));
    });
    EXPECT_FALSE(Transaction::current().animation);
    // The exception must reach the caller, and the scope must still be undone on the way out, or
    // linear(1) would leak into later code.
    EXPECT_THROW(withAnimation(Animation::linear(1), [] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_FALSE(Transaction::current().animation);
}

TEST_F(TransactionTest, DisabledAnimationsStayDisabledInsideNestedScopes) {
    withTransaction(Transaction::disablingAnimations(), [] {
        withAnimation(Animation::easeIn(1), [] {
            EXPECT_TRUE(Transaction::current().disablesAnimations);
            EXPECT_EQ(Transaction::current().animation, Animation::easeIn(1));
            // The inner animation is still recorded under the disabling flag, so code that must
            // respect the flag has to read effectiveAnimation() and not animation.
            EXPECT_FALSE(Transaction::current().effectiveAnimation());
        });
    });
}

TEST_F(TransactionTest, ACompletionWithoutAnimationsRunsWhenTheTransactionEndsNeverInline) {
    int completions = 0;
    withAnimation(
        Animation::easeIn(1), [] {}, main, [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    main.runUntilIdle();
    EXPECT_EQ(completions, 1);
    // A nested withAnimation without a completion keeps the outer one; one with a completion
    // replaces it for its body.
    int inner = 0;
    withAnimation(
        Animation::easeIn(1),
        [&] {
            const CompletionShare outer = Transaction::current().completion;
            withAnimation(Animation::linear(1), [&] { EXPECT_EQ(Transaction::current().completion, outer); });
            withAnimation(
                Animation::linear(1), [&] { EXPECT_NE(Transaction::current().completion, outer); }, main,
                [&] { ++inner; });
        },
        main, [&] { ++completions; });
    main.runUntilIdle();
    // One completion comes from the first call and one from the outer scope here; the replaced
    // body reports to inner instead.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(inner, 1);
}

} // namespace
} // namespace zelmar::ui
